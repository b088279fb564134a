// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/mantel/matrix_file.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "analysis/mantel/cell_values.h"
#include "analysis/report_text.h"
#include "base/delimited_reader.h"
#include "base/file_error.h"
#include "base/text_source.h"

namespace velmora::mantel {

namespace {

constexpr double symmetryTolerance = 1e-9;
// NaN marks a cell that has been given no value, so that the mirror pass in parseFrom can tell it
// from a real 0.
const double empty = std::numeric_limits<double>::quiet_NaN();

// Reads in two passes: the rows are first copied as they stand into an n x n table, then each cell
// above the diagonal is settled against its mirror. The symmetry check has to wait for the second
// pass, because the mirror of a cell in the upper half stands in a row not yet read.
MatrixFile parseFrom(TextSource& source) {
  MatrixFile file;
  file.path = source.path();
  DelimitedReader reader(source, Separator::detect);
  bool header = false;
  while (!header && reader.next()) header = !reader.blank();
  if (!header) throw FileError(file.path, 0, 0, "the file is empty; it needs a row of labels and a row per item");
  std::map<std::string, std::size_t> placeOf;
  // Counting starts at 1 to pass over the corner cell, whose content is not looked at.
  for (std::size_t c = 1; c < reader.usedSize(); ++c) {
    const std::string label(reader.cell(c));
    if (label.empty()) reader.fail(c + 1, "the label is empty; the first row names every item of the matrix");
    // The map serves only to find repeats: emplace refuses a label it already holds.
    if (!placeOf.emplace(label, c).second) reader.fail(c + 1, "the label " + quotedForMessage(label) + " stands twice");
    file.labels.push_back(label);
  }
  const std::size_t n = file.labels.size();
  if (n == 0) reader.fail(0, "the first row names no items; it must list the items after a corner cell");
  file.values.assign(n * n, empty);
  // Blank rows are skipped, so a matrix row's place in the file cannot be worked out from its
  // index; it is kept for the messages of the symmetry pass.
  std::vector<int64_t> rowOf(n, 0);  // the file's row of each matrix row
  std::size_t r = 0;
  while (reader.next()) {
    if (reader.blank()) continue;
    // This must come before the label check, which would otherwise read labels[n], past the end.
    if (r == n) reader.fail(0, "the matrix has more rows than the " + std::to_string(n) + " items of its first row");
    // Values are stored by position alone, so a row in another order would land under the wrong
    // item. Label r stands in column r + 2, counting from 1 and after the corner: the third item,
    // r = 2, is in column 4.
    if (reader.cell(0) != file.labels[r]) {
      reader.fail(1, "the row is labelled " + quotedForMessage(reader.cell(0)) + " where " +
                         quotedForMessage(file.labels[r]) + " stands in column " + std::to_string(r + 2) +
                         "; the rows must list the items in the order of the first row");
    }
    // A full row has n + 1 cells, its label and n values.
    if (reader.usedSize() > n + 1) {
      reader.fail(reader.usedSize(), "the row holds more values than the " + std::to_string(n) + " items");
    }
    rowOf[r] = reader.row();
    for (std::size_t c = 0; c < n; ++c) {
      // Whatever the diagonal holds, even text, is passed over; the second pass sets it to 0.
      if (c == r) continue;
      const std::string_view cell = reader.cell(c + 1);
      // An empty cell keeps its NaN, which the mirror may fill later.
      if (cell.empty()) continue;
      double value = 0.0;
      if (!readDecimal(cell, value)) {
        const bool missing = cell == "NA" || cell == "NaN" || cell == "nan";
        reader.fail(c + 2, missing ? "the value is missing (" + std::string(cell) + "); every pair needs one"
                                   : "the value " + quotedForMessage(cell) +
                                         " is not a number (decimals take a point: 0.25)");
      }
      file.values[r * n + c] = value;
    }
    ++r;
  }
  // Nothing in the table is used before all n rows are there, so a truncated file is reported as
  // such rather than as missing pairs.
  if (r < n) {
    throw FileError(file.path, 0, 0, "the matrix ends after " + std::to_string(r) + " rows; its first row names " +
                                           std::to_string(n) + " items");
  }
  for (std::size_t i = 0; i < n; ++i) {
    file.values[i * n + i] = 0.0;
    for (std::size_t j = i + 1; j < n; ++j) {
      // These are references into the table, so filling one half from the other below changes the
      // stored matrix.
      double& upper = file.values[i * n + j];
      double& lower = file.values[j * n + i];
      // The message points at the lower cell, row j and column i + 2, and names the upper one as
      // its mirror. For items 0 and 2 that is column 2 in the row of item 2, and column 4 in the
      // row of item 0.
      if (std::isnan(upper) && std::isnan(lower)) {
        throw FileError(file.path, rowOf[j], static_cast<int64_t>(i) + 2,
                          "there is no value for " + quotedForMessage(file.labels[j]) + " and " +
                              quotedForMessage(file.labels[i]) + " here nor at row " + std::to_string(rowOf[i]) +
                              ", column " + std::to_string(j + 2));
      }
      // Both halves must hold numbers before the comparison below: a difference with NaN is NaN,
      // which is never greater than the tolerance, so a gap would pass as symmetric.
      if (std::isnan(upper)) upper = lower;
      if (std::isnan(lower)) lower = upper;
      // The floor of 1 makes the tolerance absolute for small values. At 2000 and 2000.000001 the
      // difference of 1e-6 is within 1e-9 x 2000 = 2e-6 and passes; the same difference between
      // values near 0.5 fails. Halves that differ within the tolerance are both kept, not
      // averaged.
      const double scale = std::max({1.0, std::fabs(upper), std::fabs(lower)});
      if (std::fabs(upper - lower) > symmetryTolerance * scale) {
        throw FileError(file.path, rowOf[j], static_cast<int64_t>(i) + 2,
                          "the matrix is not symmetric: " + amova::csvNumber(lower) + " here, " + amova::csvNumber(upper) + " at row " +
                              std::to_string(rowOf[i]) + ", column " + std::to_string(j + 2));
      }
    }
  }
  return file;
}

}  // namespace

MatrixFile readMatrixFile(const std::string& path) {
  TextSource source = TextSource::openFile(path);
  return parseFrom(source);
}

MatrixFile parseMatrixFile(std::string_view text, const std::string& path) {
  TextSource source = TextSource::fromText(text, path);
  return parseFrom(source);
}

// Goes from labels to numbers, from numbers to places in the file, and then collects the pairs in
// the order of `items`, which need not be that of the file.
PairMatrix pairsOf(const MatrixFile& file, const MantelItems& items, std::vector<std::string>& notes) {
  const std::size_t n = file.labels.size();
  // Each label's population or record number.
  std::vector<int32_t> numberOf(n, 0);
  // One label that is not a number makes all of them names: with 1, 2 and North, the label 1 is
  // looked up as a name too. The number read here is thrown away; the loop below reads it again to
  // keep it.
  const bool numbered = std::all_of(file.labels.begin(), file.labels.end(), [](const std::string& label) {
    int32_t number = 0;
    return readItemNumber(label, largestItemNumber, number);
  });
  if (numbered) {
    for (std::size_t k = 0; k < n; ++k) readItemNumber(file.labels[k], largestItemNumber, numberOf[k]);
  } else if (items.level == Level::individual) {
    throw FileError(file.path, 1, 0,
                      "the labels of a matrix of individuals are their record numbers, and some are not numbers");
  } else if (items.populationNames.empty()) {
    throw FileError(file.path, 1, 0,
                      "the labels name populations, and no labels file names the populations; give it with "
                      "--labels, or label the matrix with the populations' numbers");
  } else {
    // The names are turned round to lead to numbers. Each name holds a list because two
    // populations may share it, which is an error only if the matrix uses that name.
    std::map<std::string, std::vector<int32_t>> numbersOf;
    for (const auto& [number, name] : items.populationNames) numbersOf[name].push_back(number);
    for (std::size_t k = 0; k < n; ++k) {
      const auto found = numbersOf.find(file.labels[k]);
      // The label's number stays 0, which keeps it out of placeOf below, and it is counted among
      // the unused rows.
      if (found == numbersOf.end()) continue;  // no population of that name: not used
      if (found->second.size() > 1) {
        throw FileError(file.path, 1, static_cast<int64_t>(k) + 2,
                          "the labels file gives the name " + quotedForMessage(file.labels[k]) + " to populations " +
                              std::to_string(found->second[0]) + " and " + std::to_string(found->second[1]) +
                              "; label the matrix with the populations' numbers");
      }
      numberOf[k] = found->second.front();
    }
  }
  std::map<int32_t, std::size_t> placeOf;
  for (std::size_t k = 0; k < n; ++k) {
    if (numberOf[k] > 0) placeOf[numberOf[k]] = k;
  }
  // place[k] is the row and column in the file of item k of the test.
  std::vector<std::size_t> place(items.size());
  std::vector<bool> used(n, false);
  for (std::size_t k = 0; k < items.size(); ++k) {
    const auto found = placeOf.find(items.items[k].number);
    if (found == placeOf.end()) {
      throw FileError(file.path, 0, 0, "there is no row and column for " + describeItem(items, k) + "; every " +
                                             itemNoun(items.level, false) + " of the test needs one");
    }
    place[k] = found->second;
    used[found->second] = true;
  }
  const auto unused = static_cast<std::size_t>(std::count(used.begin(), used.end(), false));
  if (unused > 0) {
    notes.push_back("Note: " + file.path + ": " + std::to_string(unused) + " " +
                    itemNoun(items.level, unused != 1) +
                    (unused == 1 ? " that takes no part in the test is" : " that take no part in the test are") +
                    " ignored.");
  }
  std::vector<double> values;
  values.reserve(PairMatrix::pairCountOf(items.size()));
  // Walks the pairs (0,1), (0,2), ..., (1,2), ... that PairMatrix expects. With three items at
  // file places 2, 0 and 1, it reads cells (2,0), (2,1) and (0,1); the first two lie in the lower
  // half, which is why both halves had to be filled.
  for (std::size_t i = 0; i < items.size(); ++i) {
    const double* row = file.values.data() + place[i] * n;
    for (std::size_t j = i + 1; j < items.size(); ++j) values.push_back(row[place[j]]);
  }
  return PairMatrix(items.size(), std::move(values));
}

}  // namespace velmora::mantel
