// SPDX-License-Identifier: GPL-3.0-or-later
// The diversity of multilocus genotypes (MLGs) within groups.
//
// The MLGs are the fingerprints (a state not scored is a state of its own,
// as in a run). With p_i the share of MLG i among the N individuals of a
// group: H = -sum p_i ln p_i (Shannon), G = 1 / sum p_i^2 (Stoddart &
// Taylor), lambda = 1 - sum p_i^2 (Simpson), N / (N - 1) lambda (NaN for
// N = 1), E5 = (G - 1) / (e^H - 1) (NaN with one MLG). eMLG is the number
// of MLGs expected in n individuals drawn without replacement (Hurlbert
// 1971), with its standard error (Heck et al. 1975); a group of n or fewer
// individuals reports its MLG count with SE 0.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/diversity/allele_frequencies.h"
#include "base/analysis_control.h"

namespace velmora::diversity {

struct CloneRow {
  int64_t individuals = 0;
  int32_t genotypes = 0;  // MLG
  double expectedGenotypes = 0;  // eMLG
  double expectedSe = 0;
  double shannon = 0;
  double stoddartTaylor = 0;
  double simpson = 0;
  double simpsonCorrected = 0;
  double evenness = 0;
};

struct CloneTable {
  int64_t rarefiedTo = 0;     // n: the smallest group with individuals, at least 10
  std::vector<CloneRow> rows;  // per group
  CloneRow total;              // every individual of the groups together
};

// Returns the row of a group whose MLGs have the counts `counts` (each >= 1), rarefied to `n`.
CloneRow cloneRow(const std::vector<int64_t>& counts, int64_t n);

// Returns the expected number of MLGs among `n` of the individuals, and its
// standard error, for MLG counts `counts`.
struct Rarefaction {
  double expected = 0;
  double se = 0;
};
Rarefaction rarefy(const std::vector<int64_t>& counts, int64_t n);

// Returns the table of `groups`, one task per group on the worker group.
CloneTable cloneTable(const std::vector<Group>& groups, const AnalysisControl& control);

}  // namespace velmora::diversity
