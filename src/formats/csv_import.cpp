// SPDX-License-Identifier: GPL-3.0-or-later
// A CSV or TSV table with a header: individual, population[, region], markers.
#include <algorithm>
#include <map>

#include "formats/import_support.h"
#include "formats/importers.h"

namespace velmora::formats {

namespace {

// Returns whether `cell` is a state of the CSV form, stored in `state`.
bool parseState(std::string_view cell, int8_t& state) {
  if (cell == "1") {
    state = statePresent;
  } else if (cell == "0") {
    state = stateAbsent;
  } else if (cell.empty() || cell == "NA" || cell == "-1" || cell == "?") {
    state = stateMissing;
  } else {
    return false;
  }
  return true;
}

// Texts numbered in the order they first appear.
class Interned {
 public:
  // Returns the number of `text`, adding it when new.
  uint32_t add(std::string_view text) {
    auto it = m_numbers.find(text);
    if (it != m_numbers.end()) return it->second;
    const auto number = static_cast<uint32_t>(m_texts.size());
    m_texts.emplace_back(text);
    m_numbers.emplace(m_texts.back(), number);
    return number;
  }
  std::size_t size() const { return m_texts.size(); }
  const std::string& text(uint32_t number) const { return m_texts[number]; }

 private:
  std::map<std::string, uint32_t, std::less<>> m_numbers;
  std::vector<std::string> m_texts;
};

struct PendingIndividual {
  std::string name;
  uint32_t population = 0;  // interned name
  uint32_t third = 0;       // interned third cell
  int64_t row = 0;
};

}  // namespace

bool namesRegionColumn(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower == "region";
}

MarkerTable importCsv(TextSource& source) {
  DelimitedReader reader(source, Separator::detect);
  MarkerTable table;
  table.path = source.path();
  do {
    if (!reader.next()) {
      throw FileError(reader.path(), 0, 0, "the file is empty; it must start with a header such as ind,pop,m1,m2,...");
    }
  } while (reader.blank());
  const std::size_t columns = reader.usedSize();
  if (columns < 3) {
    reader.fail(0, "the header has " + std::to_string(columns) +
                       (columns == 1 ? " column" : " columns") +
                       "; it needs the individual, the population (and the region) and at least one marker, "
                       "separated by commas, tabs or semicolons");
  }
  if (columns - 2 > static_cast<std::size_t>(maxMarkers) + 1) {
    reader.fail(0, "the header has more than 32767 marker columns; a data set holds at most 32767 markers");
  }
  std::vector<std::string> header;
  for (std::size_t c = 0; c < columns; ++c) header.emplace_back(reader.cell(c));
  const int64_t headerRow = reader.row();

  // The third column is a region or a marker; which is known only once every
  // row is read, so its cells are kept apart (as few distinct texts) and the
  // states go into rows with a slot for it in front.
  const std::size_t width = columns - 2;
  Interned populationNames;
  Interned thirds;
  std::vector<PendingIndividual> pending;
  std::size_t nonStates = 0;  // cells of the third column that are not states
  int64_t firstNonStateRow = 0;
  while (reader.next()) {
    if (reader.blank()) continue;
    if (pending.size() >= static_cast<std::size_t>(maxIndividuals)) {
      reader.fail(0, "more than 32767 individuals; a data set holds at most 32767");
    }
    if (reader.usedSize() > columns) {
      reader.fail(reader.usedSize(), quotedForMessage(reader.cell(reader.usedSize() - 1)) +
                                         " stands beyond the " + std::to_string(columns) + " columns of the header");
    }
    if (reader.size() < columns) {
      reader.fail(reader.size() + 1, "the row ends after " + std::to_string(reader.size()) +
                                         (reader.size() == 1 ? " cell" : " cells") + "; the header has " +
                                         std::to_string(columns) + " columns");
    }
    const std::string_view population = reader.cell(1);
    if (population.empty()) reader.fail(2, "the individual has no population");
    PendingIndividual individual{std::string(reader.cell(0)), populationNames.add(population), 0, reader.row()};
    if (populationNames.size() > detail::maxDistinctPopulations) {
      reader.fail(2, "more than 10000 populations; no data set holds that many");
    }
    int8_t state = stateMissing;
    const std::string_view third = reader.cell(2);
    if (!parseState(third, state) && nonStates++ == 0) firstNonStateRow = reader.row();
    individual.third = thirds.add(third);
    if (thirds.size() > detail::maxDistinctRegions + 6) reader.fail(3, "more than 255 regions; no data set holds that many");
    table.states.push_back(state);
    for (std::size_t c = 3; c < columns; ++c) {
      if (!parseState(reader.cell(c), state)) {
        reader.fail(c + 1, quotedForMessage(reader.cell(c)) + " is not a state (1 present, 0 absent; NA, -1, ? or "
                                                               "an empty cell missing)");
      }
      table.states.push_back(state);
    }
    pending.push_back(std::move(individual));
  }
  if (pending.empty()) throw FileError(reader.path(), headerRow, 0, "the header is followed by no individuals");

  // Regions by their header, or by cells most of which are no states; a few
  // odd cells in a column of states are more likely a typing error in the
  // first marker than a region column, and are reported as such.
  const bool regionColumn = namesRegionColumn(header[2]) || (columns > 3 && nonStates * 2 > pending.size());
  if (!regionColumn && nonStates > 0) {
    const PendingIndividual& odd = *std::find_if(pending.begin(), pending.end(), [&](const PendingIndividual& p) {
      return p.row == firstNonStateRow;
    });
    throw FileError(reader.path(), firstNonStateRow, 3,
                      quotedForMessage(thirds.text(odd.third)) + " is not a state (1 present, 0 absent; NA, -1, ? or an "
                      "empty cell missing); a third column of regions needs the header \"region\" when most of its "
                      "cells look like states");
  }
  const std::size_t firstMarker = regionColumn ? 3 : 2;
  if (regionColumn && columns < 4) {
    throw FileError(reader.path(), headerRow, 0,
                      "the third column holds regions, so the header needs a fourth column for a marker");
  }
  table.markerCount = static_cast<int32_t>(columns - firstMarker);
  if (table.markerCount > maxMarkers) {
    throw FileError(reader.path(), headerRow, 0, "the header has more than 32767 marker columns");
  }
  for (std::size_t c = firstMarker; c < columns; ++c) table.markerNames.push_back(header[c]);
  if (regionColumn) {
    // Drop the slot of the third column from every row, in place.
    std::size_t to = 0;
    for (std::size_t i = 0; i < pending.size(); ++i) {
      const std::size_t from = i * width + 1;
      std::copy(table.states.begin() + static_cast<std::ptrdiff_t>(from),
                table.states.begin() + static_cast<std::ptrdiff_t>(from + width - 1),
                table.states.begin() + static_cast<std::ptrdiff_t>(to));
      to += width - 1;
    }
    table.states.resize(to);
    table.states.shrink_to_fit();
  }

  std::vector<int32_t> regionOfThird(thirds.size(), -1);
  std::map<std::pair<int32_t, uint32_t>, int32_t> populationOfKey;
  for (const PendingIndividual& individual : pending) {
    int32_t region = -1;
    if (regionColumn) {
      int32_t& known = regionOfThird[individual.third];
      if (known < 0) {
        const std::string& name = thirds.text(individual.third);
        if (name.empty()) throw FileError(reader.path(), individual.row, 3, "the individual has no region");
        known = static_cast<int32_t>(table.regions.size());
        table.regions.push_back({name, {individual.row, 3}});
      }
      region = known;
    }
    auto [it, inserted] = populationOfKey.emplace(std::make_pair(region, individual.population),
                                                  static_cast<int32_t>(table.populations.size()));
    if (inserted) table.populations.push_back({populationNames.text(individual.population), region, {individual.row, 2}});
    table.individuals.push_back({individual.name, it->second, {individual.row, 1}});
  }
  return table;
}

}  // namespace velmora::formats
