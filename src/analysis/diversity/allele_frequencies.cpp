// SPDX-License-Identifier: GPL-3.0-or-later
// Groups, band counts and allele frequencies.
#include "analysis/diversity/allele_frequencies.h"

#include <bit>
#include <cmath>
#include <map>

namespace velmora::diversity {

namespace {

// Returns the fingerprint lists `a` and `b` merged, counts of one fingerprint added.
std::vector<FingerprintCount> merged(const std::vector<FingerprintCount>& a, const std::vector<FingerprintCount>& b) {
  // A two-pointer merge that relies on both lists being in ascending fingerprint order. The result
  // is ascending too, with each fingerprint once, so it can go straight into another merge: {2:1,
  // 5:3} and {5:2, 7:1} give {2:1, 5:5, 7:1}.
  std::vector<FingerprintCount> out;
  out.reserve(a.size() + b.size());
  std::size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    // The end-of-list tests come first in both conditions, so an exhausted list is never indexed
    // while the other one is drained.
    if (j == b.size() || (i < a.size() && a[i].fingerprint < b[j].fingerprint)) {
      out.push_back(a[i++]);
    } else if (i == a.size() || b[j].fingerprint < a[i].fingerprint) {
      out.push_back(b[j++]);
    } else {
      out.push_back({a[i].fingerprint, a[i].count + b[j].count});
      ++i;
      ++j;
    }
  }
  return out;
}

// Adds `weight` to counts[k] for every bit k set in the `words` words of `bits`.
void addBits(const uint64_t* bits, int32_t words, int32_t weight, int32_t* counts) {
  for (int32_t w = 0; w < words; ++w) {
    uint64_t word = bits[w];
    while (word != 0) {
      // Bit k sits in word k / 64 at position k % 64, lowest bit first. With w = 1, a word with
      // bits 2 and 4 set raises counts[66] and counts[68].
      counts[w * 64 + std::countr_zero(word)] += weight;
      // Clears the lowest set bit, so the loop runs once per band present rather than 64 times per
      // word.
      word &= word - 1;
    }
  }
}

}  // namespace

std::vector<Group> groupIndividuals(const DataSet& dataSet, const FingerprintTable& fingerprints, GroupBy groupBy,
                                    const Labels* labels) {
  const PopulationLayout& layout = dataSet.layout;
  std::vector<Group> groups;
  if (groupBy == GroupBy::population) {
    groups.resize(static_cast<std::size_t>(layout.populationTotal()));
    for (std::size_t k = 0; k < groups.size(); ++k) {
      Group& group = groups[k];
      group.number = static_cast<int32_t>(k + 1);
      // countsByPopulation is indexed by the population number itself, which starts at 1 here. A
      // population beyond its end keeps an empty list and so 0 individuals.
      if (k + 1 < fingerprints.countsByPopulation.size()) group.fingerprints = fingerprints.countsByPopulation[k + 1];
      if (labels) {
        if (const std::string* name = labels->populationName(group.number)) group.name = *name;
      }
    }
  } else {
    std::map<int32_t, std::string> regionNames;
    if (labels) {
      // Several records may name the same region; emplace keeps the name of the first one.
      for (const LabelRecord& record : labels->records()) regionNames.emplace(record.region, record.regionName);
    }
    groups.resize(static_cast<std::size_t>(layout.regionCount()));
    for (std::size_t r = 0; r < groups.size(); ++r) {
      Group& group = groups[r];
      group.number = static_cast<int32_t>(r + 1);
      for (int32_t p = 1; p <= layout.populationsInRegion(group.number); ++p) {
        const auto number = static_cast<std::size_t>(layout.populationNumber(group.number, p));
        if (number < fingerprints.countsByPopulation.size()) {
          // Folding the populations in one at a time keeps the list ascending, and a fingerprint
          // found in several populations of the region ends up as one entry with the summed count.
          group.fingerprints = merged(group.fingerprints, fingerprints.countsByPopulation[number]);
        }
      }
      if (const auto found = regionNames.find(group.number); found != regionNames.end()) group.name = found->second;
    }
  }
  // The group size is taken from the fingerprint counts, so it agrees with the weights that
  // countBands() adds up later.
  for (Group& group : groups) {
    for (const FingerprintCount& entry : group.fingerprints) group.individuals += entry.count;
  }
  return groups;
}

BandCounts countBands(const FingerprintTable& fingerprints, const std::vector<Group>& groups,
                      const AnalysisControl& control) {
  BandCounts counts;
  const MarkerRows& rows = fingerprints.rows;
  counts.locusCount = rows.markerCount;
  const auto loci = static_cast<std::size_t>(rows.markerCount);
  for (const Group& group : groups) {
    counts.groups.push_back(group.number);
    counts.individuals.push_back(group.individuals);
  }
  // Both tables get their full size before the tasks start, because each task takes raw pointers
  // into them. A task writes only the row of its own group, so the tasks need no lock.
  counts.scored.assign(groups.size() * loci, 0);
  counts.present.assign(groups.size() * loci, 0);
  ProgressMeter meter(control, "counting bands", static_cast<int64_t>(groups.size()));
  runTasks(
      control, static_cast<int64_t>(groups.size()),
      [&](int64_t task, int) {
        const auto g = static_cast<std::size_t>(task);
        int32_t* present = counts.present.data() + g * loci;
        int32_t* scored = counts.scored.data() + g * loci;
        for (const FingerprintCount& entry : groups[g].fingerprints) {
          // A fingerprint carried by 7 members adds 7 at each of its bands in one pass over its
          // words.
          addBits(rows.row(entry.fingerprint), rows.wordsPerRow, entry.count, present);
          if (rows.hasMissing()) addBits(rows.scoredRow(entry.fingerprint), rows.wordsPerRow, entry.count, scored);
        }
        // Without missing states every member is scored at every locus, so the row is filled with
        // the group size instead of being counted bit by bit.
        if (!rows.hasMissing()) {
          for (std::size_t l = 0; l < loci; ++l) scored[l] = static_cast<int32_t>(groups[g].individuals);
        }
        meter.add(1);
      },
      &meter);
  return counts;
}

AlleleFrequencies alleleFrequencies(int32_t present, int32_t scored, Ploidy ploidy) {
  AlleleFrequencies f;
  f.bandFrequency = static_cast<double>(present) / scored;
  const double absent = static_cast<double>(scored - present) / scored;  // x, exact from the counts
  if (ploidy == Ploidy::haploid) {
    f.p = f.bandFrequency;
    f.q = absent;
  } else {
    // A diploid lacks a dominant band only with two null alleles, so under Hardy-Weinberg
    // proportions x = q^2. For 36 of 100 with the band, x = 0.64, q = 0.8 and p = 0.36 / 1.8 =
    // 0.2.
    f.q = std::sqrt(absent);
    // 1 - sqrt(x) without the cancellation of a subtraction: b / (1 + sqrt(x)).
    f.p = f.bandFrequency / (1.0 + f.q);
  }
  return f;
}

LocusDiversity locusDiversity(int32_t present, int32_t scored, Ploidy ploidy) {
  const AlleleFrequencies f = alleleFrequencies(present, scored, ploidy);
  LocusDiversity d;
  // As p + q = 1, this lies between 0.5 and 1 up to rounding, so the division below cannot meet a
  // zero and the effective number of alleles runs from 1 to 2.
  const double homozygosity = f.p * f.p + f.q * f.q;
  d.effectiveAlleles = 1.0 / homozygosity;
  // 0 ln 0 = 0; adding 0.0 makes the -0 of 1 ln 1 a plain 0.
  auto term = [](double x) { return x > 0 ? -x * std::log(x) + 0.0 : 0.0; };
  d.shannon = term(f.p) + term(f.q);
  // 2pq is 1 - p^2 - q^2 without its cancellation when p or q is small.
  d.heterozygosity = 2.0 * f.p * f.q;
  const double n = scored;
  if (ploidy == Ploidy::haploid) {
    // The correction is n / (n - 1) for n gene copies, which has no value for a single haploid.
    d.unbiased = scored > 1 ? n / (n - 1.0) * d.heterozygosity : std::nan("");
  } else {
    // Diploids carry 2n gene copies, so the factor stays finite even for one individual, where it
    // is 2.
    d.unbiased = 2.0 * n / (2.0 * n - 1.0) * d.heterozygosity;
  }
  return d;
}

bool isPolymorphic(int32_t present, int32_t scored, PolymorphismRule rule, Ploidy ploidy) {
  // Widened to 64 bits because the products below would overflow 32 bits: 400 * 6,000,000 is
  // already 2.4e9.
  const int64_t b = present;
  const int64_t n = scored;
  if (rule == PolymorphismRule::anyVariation) return b > 0 && b < n;
  // Whole-number products keep both bounds inclusive without rounding: 2 of 40 passes as 40 >= 40,
  // 1 of 40 fails as 20 < 40.
  if (ploidy == Ploidy::haploid) return 20 * b >= n && 20 * b <= 19 * n;  // 0.05 <= b <= 0.95
  // p = 1 - sqrt(1 - b) from 0.05 to 0.95 is b from 0.0975 to 0.9975.
  return 400 * b >= 39 * n && 400 * b <= 399 * n;
}

}  // namespace velmora::diversity
