// SPDX-License-Identifier: GPL-3.0-or-later
// A STRUCTURE file of dominant markers: one or two rows per individual, led by
// an optional row of marker names and an optional recessive-allele row.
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

// Returns whether every cell of `row` could be a dominant marker's recessive allele.
bool looksRecessive(const HeldRow& row) {
  return std::all_of(row.cells.begin(), row.cells.end(),
                     [](const std::string& cell) { return cell == "0" || cell == "1" || cell == "-9"; });
}

[[noreturn]] void failAt(const std::string& path, const HeldRow& row, std::size_t column, const std::string& problem) {
  throw FileError(path, row.row, static_cast<int64_t>(column), problem);
}

// What the rows before the individuals are.
struct Layout {
  std::size_t markers = 0;
  const HeldRow* names = nullptr;
  const HeldRow* recessive = nullptr;
  std::size_t firstIndividual = 0;  // index into the rows read
};

// Returns what a row of `width` values could be, for the message of a layout that fits nothing.
std::string readingsOfWidth(std::size_t width) {
  std::string text = "the names or recessive alleles of " + std::to_string(width) + (width == 1 ? " marker" : " markers");
  if (width >= 3) {
    text += ", or an individual with " + std::to_string(width - 2) + (width == 3 ? " state" : " states");
  }
  return text;
}

[[noreturn]] void failLayout(const std::string& path, const std::vector<HeldRow>& rows) {
  std::string problem = "the first rows fit no STRUCTURE layout:";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::size_t width = rows[i].cells.size();
    problem += std::string(i == 0 ? " " : "; ") + "row " + std::to_string(rows[i].row) + " has " +
               std::to_string(width) + (width == 1 ? " value (" : " values (") + readingsOfWidth(width) + ")";
  }
  problem +=
      ". The individuals' rows hold a label, a population number and M states (M + 2 values), after at most two "
      "rows of M values: the marker names, then the recessive-allele row, or either alone";
  throw FileError(path, 0, 0, problem);
}

// Works out the layout from the widths of the first rows (W = M + 2 for an individual's row):
// W, W, W: no optional row; M, W: the recessive-allele row or the marker names; M, M, W: both.
Layout layoutOf(const std::string& path, const std::vector<HeldRow>& rows) {
  if (rows.empty()) {
    throw FileError(path, 0, 0,
                      "the file is empty; it must hold the individuals' rows (a label, a population number and the "
                      "states), after the marker names and the recessive-allele row where it has them");
  }
  const std::size_t first = rows[0].cells.size();
  const auto width = [&](std::size_t i) { return i < rows.size() ? rows[i].cells.size() : 0; };
  Layout layout;
  if (rows.size() >= 2 && width(1) == first + 2) {
    layout.markers = first;
    (looksRecessive(rows[0]) ? layout.recessive : layout.names) = &rows[0];
    layout.firstIndividual = 1;
  } else if (rows.size() >= 3 && width(1) == first && width(2) == first + 2) {
    layout.markers = first;
    layout.names = &rows[0];
    layout.recessive = &rows[1];
    layout.firstIndividual = 2;
  } else if (first >= 3 && (rows.size() < 2 || width(1) == first) && (rows.size() < 3 || width(2) == first)) {
    layout.markers = first - 2;
  } else if (rows.size() == 1) {
    failAt(path, rows[0], 0, "the file ends after its first row; the individuals' rows must follow");
  } else if (rows.size() == 2 && width(1) == first) {
    failAt(path, rows[1], 0, "the file ends after the recessive-allele row; the individuals' rows must follow");
  } else {
    failLayout(path, rows);
  }
  return layout;
}

}  // namespace

MarkerTable importStructure(TextSource& source) {
  DelimitedReader reader(source, Separator::blanks);
  MarkerTable table;
  table.path = source.path();
  const std::string& path = source.path();

  std::vector<HeldRow> firstRows;
  for (HeldRow held; firstRows.size() < 3 && nextRow(reader, held);) firstRows.push_back(std::move(held));
  const Layout layout = layoutOf(path, firstRows);
  const std::size_t markers = layout.markers;
  if (markers > static_cast<std::size_t>(maxMarkers)) {
    failAt(path, firstRows[0], 0, "more than 32767 markers; a data set holds at most 32767");
  }
  if (layout.names) {
    for (const std::string& name : layout.names->cells) table.markerNames.push_back(name);
  }
  if (layout.recessive) {
    for (std::size_t c = 0; c < markers; ++c) {
      int64_t allele = 0;
      if (!detail::parseWhole(layout.recessive->cells[c], allele)) {
        failAt(path, *layout.recessive, c + 1,
               quotedForMessage(layout.recessive->cells[c]) +
                   " is not a whole number (the recessive-allele row holds one per marker)");
      }
    }
  }
  table.markerCount = static_cast<int32_t>(markers);

  // The rows already read come first, then the rest of the file.
  std::size_t heldNext = layout.firstIndividual;
  const auto nextIndividualRow = [&](HeldRow& row) {
    if (heldNext < firstRows.size()) {
      row = std::move(firstRows[heldNext++]);
      return true;
    }
    return nextRow(reader, row);
  };

  const std::string rowForm = " values; an individual's rows hold its label, its population number and " +
                              std::to_string(markers) + " states";
  const std::string sameLabel = "; two consecutive rows with one label are the two rows of one individual";
  std::map<int64_t, int32_t> populationOfNumber;
  HeldRow upper;
  HeldRow lower;
  nextIndividualRow(upper);
  std::vector<int8_t> states(markers);
  for (;;) {
    if (table.individuals.size() >= static_cast<std::size_t>(maxIndividuals)) {
      failAt(path, upper, 0, "more than 32767 individuals; a data set holds at most 32767");
    }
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
    bool more = nextIndividualRow(lower);
    // A second row under the same label is the individual's second copy (PLOIDY=2);
    // a new label starts the next individual (one row each).
    if (more && !lower.cells.empty() && lower.cells[0] == upper.cells[0]) {
      if (lower.cells.size() != markers + 2) failAt(path, lower, 0, "the row has " + std::to_string(lower.cells.size()) + rowForm);
      if (lower.cells[1] != upper.cells[1]) {
        failAt(path, lower, 2, "the population " + quotedForMessage(lower.cells[1]) + " differs from " +
                                   quotedForMessage(upper.cells[1]) + " of the row above" + sameLabel);
      }
      // The second row repeats the first, or is -9 throughout.
      const bool allMissing = std::all_of(lower.cells.begin() + 2, lower.cells.end(),
                                          [](const std::string& cell) { return cell == "-9"; });
      if (!allMissing) {
        for (std::size_t k = 0; k < markers; ++k) {
          if (lower.cells[2 + k] != upper.cells[2 + k]) {
            failAt(path, lower, 3 + k,
                   quotedForMessage(lower.cells[2 + k]) + " where the row above has " +
                       quotedForMessage(upper.cells[2 + k]) + "; the second row of an individual repeats the first or is "
                       "-9 throughout" + sameLabel);
          }
        }
      }
      more = nextIndividualRow(lower);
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
    if (!more) break;
    std::swap(upper, lower);
  }
  return table;
}

}  // namespace velmora::formats
