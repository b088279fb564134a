// SPDX-License-Identifier: GPL-3.0-or-later
// A matrix file of a Mantel test (a genetic matrix of the user's own, or the
// matrix a partial test controls for): a square CSV table, comma or
// semicolon, as R's write.csv(as.matrix(d)) writes it.
//
//   "",1,2,3          the first row: a corner cell, then the items
//   1,0,0.12,0.30     then one row per item, in the same order, its label first
//   2,0.12,0,0.25
//   3,0.30,0.25,0
//
// The items are population numbers or, when any label is not a whole number,
// the population names of the labels file; record numbers at the individual
// level. Values take a decimal point. The matrix must be symmetric within
// 1e-9 (relative above 1); a cell may be empty when its mirror holds the
// value, so a lower or upper triangle will do. The diagonal is not read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/mantel/mantel_items.h"
#include "analysis/mantel/pair_matrix.h"

namespace velmora::mantel {

struct MatrixFile {
  std::string path;
  std::vector<std::string> labels;  // the items, in the order of the rows and columns
  std::vector<double> values;       // row-major, labels.size() squared, symmetric; the diagonal 0
};

// Returns the matrix file at `path`. Throws FileError naming the row and
// column of anything malformed: labels empty, repeated or in another order
// down the rows than across, a value that is no number or missing from both
// halves, a matrix that is not symmetric.
MatrixFile readMatrixFile(const std::string& path);
// Returns the matrix file held in `text`; `path` names it in messages.
MatrixFile parseMatrixFile(std::string_view text, const std::string& path);

// Returns the values of every pair of `items`. Throws FileError naming the
// first item without a row and column, or labels that cannot name the
// items; rows for items that take no part are ignored, with a line in `notes`.
PairMatrix pairsOf(const MatrixFile& file, const MantelItems& items, std::vector<std::string>& notes);

}  // namespace velmora::mantel
