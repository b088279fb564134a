// SPDX-License-Identifier: GPL-3.0-or-later
// Differentiation among groups from their band counts.
//
// Nei (1973), as the classic population-genetics programs report it for
// dominant markers: at each locus, over the groups scored there,
// Hs = mean of h = 1 - p^2 - q^2 and Ht = 1 - pbar^2 - qbar^2 (pbar the
// unweighted mean of p); Hs and Ht are means over the loci scored in some
// group; Gst = (Ht - Hs) / Ht (NaN when Ht = 0), Nm = 0.5 (1 - Gst) / Gst
// (NaN when Gst < 1e-12, where identical frequencies leave only rounding).
//
// Lynch & Milligan (1994), as AFLP-SURV computes it, with x the share of a
// group without the band at a locus and N its individuals scored there:
// q = sqrt(x) / (1 - (1 - x) / (8 N x)) (0 when x = 0), Var(q) = (1 - x) / (4 N),
// H_j = 2 q (1 - q) + 2 Var(q), H_jk = q_j + q_k - 2 q_j q_k - (H_j + H_k) / 2,
// each averaged over the loci; H_W = mean of H_j over the groups, H_B = mean of
// H_jk over the pairs j < k, H_T = H_W + H_B, Fst = H_B / H_T. Only loci where
// every group with individuals has at least K individuals scored without the
// band (and one scored at all) take part. The estimator assumes diploids in
// Hardy-Weinberg equilibrium whatever the ploidy of the other tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "analysis/diversity/allele_frequencies.h"

namespace velmora::diversity {

struct NeiDifferentiation {
  int32_t loci = 0;  // loci scored in some group with individuals
  double hs = 0;
  double ht = 0;
  double gst = 0;
  double nm = 0;
};

// Returns Nei's (1973) figures of the groups with individuals of `counts`.
NeiDifferentiation neiDifferentiation(const BandCounts& counts, Ploidy ploidy);

// Returns the loci (0-based, ascending) of Lynch & Milligan's estimator:
// those where every group with individuals has at least `minAbsent`
// individuals scored without the band and at least one scored.
std::vector<int32_t> lynchMilliganLoci(const BandCounts& counts, int32_t minAbsent);

// One group at one locus: the estimated null-allele frequency and H_j.
struct LynchMilliganLocus {
  double q = 0;
  double h = 0;
};

// Returns q and H_j of `present` of `scored` individuals (scored >= 1).
LynchMilliganLocus lynchMilliganLocus(int32_t present, int32_t scored);

struct LynchMilliganValues {
  double hw = 0;
  double hb = 0;
  double ht = 0;
  double fst = 0;
};

// Lynch & Milligan's sums, fed one locus at a time with every group's counts.
//
// With every group scored at every locus the between-group sum of a locus
// follows from sums over the groups (O(groups) a locus); otherwise each pair
// is averaged over the loci both are scored at (O(pairs) a locus), which the
// caller asks for by `pairwise` when addLocus() has refused a locus.
class LynchMilliganSums {
 public:
  LynchMilliganSums(std::size_t groupCount, bool pairwise);

  // Adds the locus whose counts of group g are present[g * stride] and
  // scored[g * stride]. Returns false, adding nothing, when a group has no
  // individual scored there and the sums are not pairwise.
  bool addLocus(const int32_t* present, const int32_t* scored, std::size_t stride);

  // Returns the statistics of the loci added (NaN where undefined).
  LynchMilliganValues values() const;

 private:
  std::size_t m_groupCount;
  bool m_pairwise;
  int64_t m_loci = 0;
  double m_between = 0;  // not pairwise: the sum over loci of the sums over pairs
  std::vector<double> m_withinSum;
  std::vector<int64_t> m_withinLoci;
  std::vector<double> m_pairSum;  // pairwise: per pair j < k, row by row
  std::vector<int64_t> m_pairLoci;
  std::vector<double> m_q, m_h;  // one locus, per group
};

}  // namespace velmora::diversity
