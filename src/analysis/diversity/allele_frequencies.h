// SPDX-License-Identifier: GPL-3.0-or-later
// The groups of individuals an analysis of diversity compares (populations
// or regions), their band counts at every locus and the allele frequencies
// that follow.
//
// A group is a list of (fingerprint, count): the counts per locus come from
// each distinct fingerprint once, weighted by how many members carry it, and
// never from a copy of every individual. A state not scored counts at its
// locus neither as a band nor as scored, so N, the individuals scored, is a
// number per group and locus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/diversity/diversity_settings.h"
#include "base/analysis_control.h"
#include "prep/data_set.h"
#include "prep/fingerprints.h"
#include "runfiles/labels.h"

namespace velmora::diversity {

struct Group {
  int32_t number = 0;  // the running population number, or the region number
  std::string name;    // from the labels file; "" without one
  int64_t individuals = 0;
  std::vector<FingerprintCount> fingerprints;  // ascending fingerprint number
};

// Returns the groups of `dataSet`: populations 1..populationTotal, or with
// GroupBy::region the regions 1..R, each with the fingerprints of its
// members, named by `labels` (may be null). A group may have no individuals.
std::vector<Group> groupIndividuals(const DataSet& dataSet, const FingerprintTable& fingerprints, GroupBy groupBy,
                                    const Labels* labels);

// Band counts of groups at every locus.
struct BandCounts {
  std::vector<int32_t> groups;       // the groups' numbers
  std::vector<int64_t> individuals;  // per group
  int32_t locusCount = 0;
  std::vector<int32_t> scored;   // groups x loci, group-major: individuals scored
  std::vector<int32_t> present;  // groups x loci: of those, the individuals with the band

  std::size_t groupCount() const { return groups.size(); }
  int32_t scoredAt(std::size_t group, int32_t locus) const {
    return scored[group * static_cast<std::size_t>(locusCount) + static_cast<std::size_t>(locus)];
  }
  int32_t presentAt(std::size_t group, int32_t locus) const {
    return present[group * static_cast<std::size_t>(locusCount) + static_cast<std::size_t>(locus)];
  }
  // Returns whether group `group` has individuals (only such groups take part in means, pairs and counts).
  bool hasIndividuals(std::size_t group) const { return individuals[group] > 0; }
};

// Returns the band counts of `groups` over the markers of `fingerprints`,
// one task per group on the worker group. Throws AnalysisCancelled.
BandCounts countBands(const FingerprintTable& fingerprints, const std::vector<Group>& groups,
                      const AnalysisControl& control);

struct AlleleFrequencies {
  double bandFrequency = 0;  // b, the share of the scored individuals with the band
  double p = 0;              // the frequency of the band allele
  double q = 0;              // the frequency of the null allele
};

// Returns the frequencies of `present` of `scored` individuals (scored >= 1) under `ploidy`.
AlleleFrequencies alleleFrequencies(int32_t present, int32_t scored, Ploidy ploidy);

// The single-locus quantities of a group.
struct LocusDiversity {
  double effectiveAlleles = 0;  // Ne = 1 / (p^2 + q^2)
  double shannon = 0;           // I = -(p ln p + q ln q)
  double heterozygosity = 0;    // h = 1 - p^2 - q^2
  double unbiased = 0;          // uh; NaN for one haploid individual
};

// Returns the quantities of `present` of `scored` individuals (scored >= 1) under `ploidy`.
LocusDiversity locusDiversity(int32_t present, int32_t scored, Ploidy ploidy);

// Returns whether `present` of `scored` is a polymorphic locus under `rule`
// and `ploidy`, decided on the counts (38 of 40 is 0.95 exactly).
bool isPolymorphic(int32_t present, int32_t scored, PolymorphismRule rule, Ploidy ploidy);

// Returns whether b = present / scored is at least 0.05, decided on the counts.
inline bool atLeastFivePercent(int32_t present, int32_t scored) {
  return present > 0 && 20 * static_cast<int64_t>(present) >= scored;
}

}  // namespace velmora::diversity
