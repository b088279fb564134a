// A STRUCTURE file of dominant markers (RECESSIVEALLELES=1, ONEROWPERIND=0, PLOIDY=2).
#include <algorithm>
#include <map>

#include "formats/import_support.h"
#include "formats/importers.h"

namespace velmora::formats {

namespace {

// One row of the file, kept while the layout of the first rows is worked out.
struct HeldRow {
  int64_t row = 0;
  std::vector<std::string> cells;
};

// Reads the next row that is not blank into `held`; returns false at the end.
bool nextRow(DelimitedReader& reader, HeldRow& held) {
  do {
    if (!reader.next()) return false;
  } while (reader.blank());
  held.row = reader.row();
  held.cells.clear();
  for (std::size_t c = 0; c < reader.size(); ++c) held.cells.emplace_back(reader.cell(c));
  return true;
}

// Returns whether `cell` is a STRUCTURE state, stored in `state`.
bool parseState(std::string_view cell, int8_t& state) {
  if (cell == "1") {
    state = statePresent;
  } else if (cell == "0") {
    state = stateAbsent;
  } else if (cell == "-9") {
    state = stateMissing;
  } else {
    return false;
  }
  return true;
}

[[noreturn]] void failAt(const std::string& path, const HeldRow& row, std::size_t column, const std::string& problem) {
  throw FormatError(path, row.row, static_cast<int64_t>(column), problem);
}

}  // namespace

MarkerTable importStructure(TextSource& source) {
  DelimitedReader reader(source, Separator::blanks);
  MarkerTable table;
  table.path = source.path();
  const std::string& path = source.path();

  // The first rows tell the layout: M marker names and M recessive alleles,
  // then rows of M + 2; or the M recessive alleles alone, then rows of M + 2.
  HeldRow first;
  HeldRow second;
  HeldRow third;
  if (!nextRow(reader, first)) {
    throw FormatError(path, 0, 0, "the file is empty; it must start with the recessive-allele row");
  }
  if (!nextRow(reader, second)) {
    failAt(path, first, 0, "the file ends after its first row; the individuals' rows must follow");
  }
  const std::size_t markers = first.cells.size();
  const HeldRow* recessive = &first;
  HeldRow* firstIndividual = &second;
  bool haveThird = false;
  if (second.cells.size() == markers) {
    haveThird = nextRow(reader, third);
    if (!haveThird) failAt(path, second, 0, "the file ends after the recessive-allele row; the individuals' rows must follow");
    recessive = &second;
    firstIndividual = &third;
    for (const std::string& name : first.cells) table.markerNames.push_back(name);
  }
  if (firstIndividual->cells.size() != markers + 2) {
    failAt(path, *firstIndividual, 0,
           "the row has " + std::to_string(firstIndividual->cells.size()) + " values, but after " +
               (haveThird ? "the " + std::to_string(markers) + " marker names and the recessive-allele row"
                          : "the recessive-allele row of " + std::to_string(markers) + " numbers") +
               " an individual's row holds its label, its population number and " + std::to_string(markers) +
               " states");
  }
  if (markers > static_cast<std::size_t>(maxMarkers)) {
    failAt(path, *recessive, 0, "more than 32767 markers; a data set holds at most 32767");
  }
  for (std::size_t c = 0; c < markers; ++c) {
    int64_t allele = 0;
    if (!detail::parseWhole(recessive->cells[c], allele)) {
      failAt(path, *recessive, c + 1,
             quotedForMessage(recessive->cells[c]) + " is not a whole number (the recessive-allele row holds one per marker)");
    }
  }
  table.markerCount = static_cast<int32_t>(markers);

  std::map<int64_t, int32_t> populationOfNumber;
  HeldRow upper = std::move(*firstIndividual);
  HeldRow lower;
  std::vector<int8_t> states(markers);
  for (;;) {
    if (table.individuals.size() >= static_cast<std::size_t>(maxIndividuals)) {
      failAt(path, upper, 0, "more than 32767 individuals; a data set holds at most 32767");
    }
    const std::string rowForm = " values; an individual's rows hold its label, its population number and " +
                                std::to_string(markers) + " states";
    if (upper.cells.size() != markers + 2) failAt(path, upper, 0, "the row has " + std::to_string(upper.cells.size()) + rowForm);
    int64_t number = 0;
    if (!detail::parseWhole(upper.cells[1], number)) {
      failAt(path, upper, 2, quotedForMessage(upper.cells[1]) + " is not a population number (a whole number)");
    }
    for (std::size_t k = 0; k < markers; ++k) {
      if (!parseState(upper.cells[2 + k], states[k])) {
        failAt(path, upper, 3 + k, quotedForMessage(upper.cells[2 + k]) + " is not a state (1 present, 0 absent, -9 missing)");
      }
    }
    if (!nextRow(reader, lower)) {
      throw FormatError(path, reader.row() + 1, 0,
                        "the file ends after the first row of " + quotedForMessage(upper.cells[0]) +
                            "; each individual has two rows");
    }
    if (lower.cells.size() != markers + 2) failAt(path, lower, 0, "the row has " + std::to_string(lower.cells.size()) + rowForm);
    if (lower.cells[0] != upper.cells[0]) {
      failAt(path, lower, 1, "the label " + quotedForMessage(lower.cells[0]) + " differs from " +
                                 quotedForMessage(upper.cells[0]) + " of the row above; each individual has two rows");
    }
    if (lower.cells[1] != upper.cells[1]) {
      failAt(path, lower, 2, "the population " + quotedForMessage(lower.cells[1]) + " differs from " +
                                 quotedForMessage(upper.cells[1]) + " of the individual's first row");
    }
    // The second row repeats the first, or is -9 throughout.
    const bool allMissing = std::all_of(lower.cells.begin() + 2, lower.cells.end(),
                                        [](const std::string& cell) { return cell == "-9"; });
    if (!allMissing) {
      for (std::size_t k = 0; k < markers; ++k) {
        if (lower.cells[2 + k] != upper.cells[2 + k]) {
          failAt(path, lower, 3 + k,
                 quotedForMessage(lower.cells[2 + k]) + " where the first row has " + quotedForMessage(upper.cells[2 + k]) +
                     "; the second row of an individual repeats the first or is -9 throughout");
        }
      }
    }
    auto [it, inserted] = populationOfNumber.emplace(number, static_cast<int32_t>(table.populations.size()));
    if (inserted) {
      if (table.populations.size() >= detail::maxDistinctPopulations) {
        failAt(path, upper, 2, "more than 10000 populations; no data set holds that many");
      }
      table.populations.push_back({std::to_string(number), -1, {upper.row, 2}});
    }
    table.individuals.push_back({upper.cells[0], it->second, {upper.row, 1}});
    table.states.insert(table.states.end(), states.begin(), states.end());
    if (!nextRow(reader, upper)) break;
  }
  return table;
}

}  // namespace velmora::formats
