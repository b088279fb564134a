// SPDX-License-Identifier: GPL-3.0-or-later
// Nei's Gst and Lynch & Milligan's estimator.
#include "analysis/diversity/differentiation.h"

#include <cmath>
#include <limits>

namespace velmora::diversity {

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
// Below this Gst is rounding: identical frequencies give +-1e-17.
constexpr double smallestGst = 1e-12;

}  // namespace

NeiDifferentiation neiDifferentiation(const BandCounts& counts, Ploidy ploidy) {
  NeiDifferentiation result;
  double hsSum = 0;
  double htSum = 0;
  for (int32_t l = 0; l < counts.locusCount; ++l) {
    int32_t groups = 0;
    double h = 0, p = 0, q = 0;
    for (std::size_t g = 0; g < counts.groupCount(); ++g) {
      // alleleFrequencies() divides by the number scored, so a group with nobody scored at this
      // locus must be left out; the means below use the remaining groups.
      if (!counts.hasIndividuals(g) || counts.scoredAt(g, l) == 0) continue;
      const AlleleFrequencies f = alleleFrequencies(counts.presentAt(g, l), counts.scoredAt(g, l), ploidy);
      ++groups;
      h += 2.0 * f.p * f.q;
      p += f.p;
      q += f.q;
    }
    // A locus scored in no group is not counted in result.loci either, so it does not pull the
    // means towards 0.
    if (groups == 0) continue;
    ++result.loci;
    hsSum += h / groups;
    // 1 - pbar^2 - qbar^2 is 2 pbar qbar, as pbar + qbar = 1.
    htSum += 2.0 * (p / groups) * (q / groups);
  }
  if (result.loci == 0) return {0, notANumber, notANumber, notANumber, notANumber};
  result.hs = hsSum / result.loci;
  result.ht = htSum / result.loci;
  // Two haploid groups with p = 0.2 and 0.6 at one locus give Hs = (0.32 + 0.48) / 2 = 0.4 and Ht
  // = 2 * 0.4 * 0.6 = 0.48, so Gst = 1/6 and Nm = 2.5.
  result.gst = result.ht > 0 ? (result.ht - result.hs) / result.ht : notANumber;
  // A NaN Gst fails this comparison as well, so Nm becomes NaN with it.
  result.nm = result.gst >= smallestGst ? 0.5 * (1.0 - result.gst) / result.gst : notANumber;
  return result;
}

std::vector<int32_t> lynchMilliganLoci(const BandCounts& counts, int32_t minAbsent) {
  std::vector<int32_t> loci;
  bool anyGroup = false;
  for (std::size_t g = 0; g < counts.groupCount(); ++g) anyGroup = anyGroup || counts.hasIndividuals(g);
  // Without this return every locus would pass the loop below, there being no group to reject it.
  if (!anyGroup) return loci;
  for (int32_t l = 0; l < counts.locusCount; ++l) {
    bool takesPart = true;
    for (std::size_t g = 0; g < counts.groupCount() && takesPart; ++g) {
      if (!counts.hasIndividuals(g)) continue;
      const int32_t scored = counts.scoredAt(g, l);
      // The test for scored > 0 matters when minAbsent is 0, where a locus scored by nobody would
      // otherwise pass as 0 >= 0.
      takesPart = scored > 0 && scored - counts.presentAt(g, l) >= minAbsent;
    }
    if (takesPart) loci.push_back(l);
  }
  return loci;
}

LynchMilliganLocus lynchMilliganLocus(int32_t present, int32_t scored) {
  const int64_t n = scored;
  const int64_t b = present;
  const double nd = static_cast<double>(n);
  LynchMilliganLocus locus;
  // With the band in everyone, q stays 0 and the division by n - b is avoided; h is then 2 Var(q)
  // = 1 / (2N).
  if (b < n) {
    // (1 - x) / (8 N x) = b / (8 N (N - b)) on the counts.
    const double x = static_cast<double>(n - b) / nd;
    // The subtracted term is below 1/8 because n - b >= 1, so the divisor stays above 7/8. For 75
    // of 100, x = 0.25 and q = 0.5 / 0.99625, about 0.5019.
    locus.q = std::sqrt(x) / (1.0 - static_cast<double>(b) / (8.0 * nd * static_cast<double>(n - b)));
  }
  const double variance = static_cast<double>(b) / (4.0 * nd * nd);
  locus.h = 2.0 * locus.q * (1.0 - locus.q) + 2.0 * variance;
  return locus;
}

LynchMilliganSums::LynchMilliganSums(std::size_t groupCount, bool pairwise)
    : m_groupCount(groupCount),
      m_pairwise(pairwise),
      m_withinSum(groupCount, 0.0),
      m_withinLoci(groupCount, 0),
      m_q(groupCount, 0.0),
      m_h(groupCount, 0.0) {
  if (pairwise) {
    // One slot per pair j < k, 6 for 4 groups, in the order addLocus() walks them.
    m_pairSum.assign(groupCount * (groupCount - (groupCount > 0 ? 1 : 0)) / 2, 0.0);
    m_pairLoci.assign(m_pairSum.size(), 0);
  }
}

bool LynchMilliganSums::addLocus(const int32_t* present, const int32_t* scored, std::size_t stride) {
  // All groups are checked before any sum changes, so a refused locus leaves the object as it was.
  if (!m_pairwise) {
    for (std::size_t g = 0; g < m_groupCount; ++g) {
      if (scored[g * stride] == 0) return false;
    }
  }
  double sumQ = 0, sumQ2 = 0, sumH = 0;
  for (std::size_t g = 0; g < m_groupCount; ++g) {
    if (scored[g * stride] == 0) continue;
    const auto [q, h] = lynchMilliganLocus(present[g * stride], scored[g * stride]);
    // These hold the current locus only. A group skipped above keeps the values of an earlier
    // locus, which is why the pair loop tests scored again.
    m_q[g] = q;
    m_h[g] = h;
    m_withinSum[g] += h;
    ++m_withinLoci[g];
    sumQ += q;
    sumQ2 += q * q;
    sumH += h;
  }
  ++m_loci;
  if (!m_pairwise) {
    // Sum over j < k of q_j + q_k - 2 q_j q_k - (H_j + H_k) / 2.
    const double others = static_cast<double>(m_groupCount) - 1.0;
    // Each q_j and H_j occurs in G - 1 pairs, and the sum of 2 q_j q_k over the pairs is (sum q)^2
    // - sum q^2. With q = 0.2 and 0.6 that is 0.64 - 0.40 = 0.24, the same as 2 * 0.2 * 0.6.
    m_between += others * sumQ - (sumQ * sumQ - sumQ2) - 0.5 * others * sumH;
    return true;
  }
  std::size_t pair = 0;
  for (std::size_t j = 0; j < m_groupCount; ++j) {
    // The pair index advances in the loop header, so it stays in step when a pair is skipped.
    for (std::size_t k = j + 1; k < m_groupCount; ++k, ++pair) {
      if (scored[j * stride] == 0 || scored[k * stride] == 0) continue;
      m_pairSum[pair] += m_q[j] + m_q[k] - 2.0 * m_q[j] * m_q[k] - 0.5 * (m_h[j] + m_h[k]);
      ++m_pairLoci[pair];
    }
  }
  return true;
}

LynchMilliganValues LynchMilliganSums::values() const {
  LynchMilliganValues values{notANumber, notANumber, notANumber, notANumber};
  if (m_loci == 0 || m_groupCount == 0) return values;
  double within = 0;
  int64_t groups = 0;
  for (std::size_t g = 0; g < m_groupCount; ++g) {
    if (m_withinLoci[g] == 0) continue;
    // Each group is averaged over its own loci first and then weighs the same as any other,
    // however many loci it was scored at.
    within += m_withinSum[g] / static_cast<double>(m_withinLoci[g]);
    ++groups;
  }
  values.hw = within / static_cast<double>(groups);
  // A single group has no pairs, so only hw is set and the rest stays NaN.
  if (m_groupCount < 2) return values;
  if (m_pairwise) {
    double between = 0;
    int64_t pairs = 0;
    for (std::size_t pair = 0; pair < m_pairSum.size(); ++pair) {
      // Pairs never scored at a common locus have no mean and are left out of the divisor too.
      if (m_pairLoci[pair] == 0) continue;
      between += m_pairSum[pair] / static_cast<double>(m_pairLoci[pair]);
      ++pairs;
    }
    if (pairs == 0) return values;
    values.hb = between / static_cast<double>(pairs);
  } else {
    const double pairs = 0.5 * static_cast<double>(m_groupCount) * static_cast<double>(m_groupCount - 1);
    // The sum covers all loci and all pairs, so dividing by both gives the mean H_jk. Every added
    // locus had all groups scored, so one locus count serves every pair.
    values.hb = m_between / static_cast<double>(m_loci) / pairs;
  }
  values.ht = values.hw + values.hb;
  values.fst = values.ht != 0 ? values.hb / values.ht : notANumber;
  return values;
}

}  // namespace velmora::diversity
