// SPDX-License-Identifier: GPL-3.0-or-later
// MLG diversity and Hurlbert's rarefaction.
#include "analysis/diversity/clone_diversity.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace velmora::diversity {

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
// Lower bound of the common sample size in cloneTable(). If the smallest group has 4 individuals
// the table is still rarefied to 10, and that group reports its plain MLG count.
constexpr int64_t smallestRarefaction = 10;

}  // namespace

Rarefaction rarefy(const std::vector<int64_t>& counts, int64_t n) {
  int64_t total = 0;
  for (int64_t c : counts) total += c;
  // Drawing everyone misses nothing. The early return also guarantees N > n below, which the
  // logarithms need.
  if (total <= n) return {static_cast<double>(counts.size()), 0.0};
  // r(a) = C(N - a, n) / C(N, n), the chance that n drawn individuals miss an
  // MLG of a; kept as log r(a) = sum_k<a log1p(-n / (N - k)), exact for r near 1.
  std::map<int64_t, int64_t> classes;  // count -> MLGs with that count
  // MLGs with equal counts have equal chances, so the work below grows with the number of distinct
  // counts, not of MLGs. The ascending order of the map matters for the running sum.
  for (int64_t c : counts) ++classes[c];
  const double N = static_cast<double>(total);
  const double drawn = static_cast<double>(n);
  const int64_t reachable = total - n;  // r(a) = 0 above
  std::map<int64_t, double> logMiss;
  {
    double log = 0;
    int64_t a = 0;
    for (const auto& [count, multiplicity] : classes) {
      // Counts ascend, so all later ones are unreachable too. They get no entry in logMiss, which
      // miss() reads as 0 and hit() as 1. Stopping here also keeps N - a above n, so log1p stays
      // finite.
      if (count > reachable) break;
      // The sum and a carry over from one class to the next, so each factor is added once. For N =
      // 20, n = 10 and a count of 2, r = (1 - 10/20)(1 - 10/19) = 9/38, about 0.237.
      for (; a < count; ++a) log += std::log1p(-drawn / (N - static_cast<double>(a)));
      logMiss[count] = log;
    }
  }
  auto miss = [&](int64_t a) {
    const auto found = logMiss.find(a);
    return found == logMiss.end() ? 0.0 : std::exp(found->second);
  };
  auto hit = [&](int64_t a) {  // 1 - r(a) without its cancellation
    const auto found = logMiss.find(a);
    return found == logMiss.end() ? 1.0 : -std::expm1(found->second);
  };
  Rarefaction result;
  double variance = 0;
  for (const auto& [a, m] : classes) {
    result.expected += static_cast<double>(m) * hit(a);
    // Whether an MLG is drawn is a yes-or-no variable, with variance r(1 - r).
    variance += static_cast<double>(m) * miss(a) * hit(a);
  }
  // Heck et al.'s covariances: r(a + b) - r(a) r(b) = r(a) r(b) expm1(delta),
  // delta = sum_k<min(a,b) log1p(-a' n / ((N - a' - k)(N - n - k))), a' = max(a, b).
  double covariance = 0;
  for (auto i = classes.begin(); i != classes.end(); ++i) {
    for (auto j = i; j != classes.end(); ++j) {
      const int64_t small = i->first;
      const int64_t big = j->first;
      // Unordered pairs of MLGs: m(m - 1) / 2 within a class, so 3 MLGs of one count make 3 pairs
      // and a lone MLG none; the plain product between two classes.
      const double pairs = i == j ? 0.5 * static_cast<double>(i->second) * static_cast<double>(i->second - 1)
                                  : static_cast<double>(i->second) * static_cast<double>(j->second);
      if (pairs == 0) continue;
      const double product = miss(small) * miss(big);
      if (product == 0) continue;
      // When the two counts together exceed what can be left undrawn, both MLGs cannot be missed
      // at once: r(a + b) = 0 and the covariance is just -r(a) r(b).
      double term = -product;
      if (small + big <= reachable) {
        double delta = 0;
        // Running over the smaller count takes the fewest steps. Since small + big <= N - n, the
        // two factors of the denominator exceed n and big, so the log1p argument stays above -1.
        for (int64_t k = 0; k < small; ++k) {
          const double kd = static_cast<double>(k);
          delta += std::log1p(-static_cast<double>(big) * drawn /
                              ((N - static_cast<double>(big) - kd) * (N - drawn - kd)));
        }
        term = product * std::expm1(delta);
      }
      covariance += pairs * term;
    }
  }
  variance += 2.0 * covariance;
  // Rounding can leave a tiny negative variance, which would turn the square root into NaN.
  result.se = std::sqrt(std::max(variance, 0.0));
  return result;
}

CloneRow cloneRow(const std::vector<int64_t>& counts, int64_t n) {
  CloneRow row;
  for (int64_t c : counts) row.individuals += c;
  row.genotypes = static_cast<int32_t>(counts.size());
  // An empty group keeps its zero counts and gets NaN elsewhere, before anything is divided by N.
  if (row.individuals == 0) {
    row.expectedGenotypes = row.expectedSe = row.shannon = row.stoddartTaylor = row.simpson = row.simpsonCorrected =
        row.evenness = notANumber;
    return row;
  }
  const double N = static_cast<double>(row.individuals);
  int64_t squares = 0;
  double shannon = 0;
  for (int64_t c : counts) {
    squares += c * c;
    const double p = static_cast<double>(c) / N;
    shannon -= p * std::log(p);
  }
  // Subtracting in integers gives exactly 0 for a group with a single MLG.
  const double unlike = static_cast<double>(row.individuals * row.individuals - squares);  // exact
  row.shannon = shannon;
  row.stoddartTaylor = N * N / static_cast<double>(squares);
  row.simpson = unlike / (N * N);
  row.simpsonCorrected = row.individuals > 1 ? unlike / (N * (N - 1.0)) : notANumber;
  // Two equally common MLGs have G = 2 and e^H = 2, hence evenness 1. A single MLG would give 0 /
  // 0.
  row.evenness = row.genotypes > 1 ? (row.stoddartTaylor - 1.0) / std::expm1(shannon) : notANumber;
  const Rarefaction rarefied = rarefy(counts, n);
  row.expectedGenotypes = rarefied.expected;
  row.expectedSe = rarefied.se;
  return row;
}

CloneTable cloneTable(const std::vector<Group>& groups, const AnalysisControl& control) {
  CloneTable table;
  int64_t smallest = 0;
  for (const Group& group : groups) {
    // Zero stands for no group found yet; empty groups are passed over, or they would set the
    // minimum.
    if (group.individuals > 0 && (smallest == 0 || group.individuals < smallest)) smallest = group.individuals;
  }
  table.rarefiedTo = std::max(smallest, smallestRarefaction);
  table.rows.resize(groups.size());
  ProgressMeter meter(control, "MLG diversity", static_cast<int64_t>(groups.size()) + 1);
  std::vector<int64_t> together;  // per fingerprint, from 1
  for (const Group& group : groups) {
    for (const FingerprintCount& entry : group.fingerprints) {
      // Grows to the highest fingerprint number seen. The sums must be finished before runTasks(),
      // as the last task reads them.
      if (static_cast<std::size_t>(entry.fingerprint) >= together.size()) together.resize(entry.fingerprint + 1, 0);
      together[static_cast<std::size_t>(entry.fingerprint)] += entry.count;
    }
  }
  runTasks(
      control, static_cast<int64_t>(groups.size()) + 1,
      [&](int64_t task, int) {
        std::vector<int64_t> counts;
        // The extra task after the groups makes the total row; the others each fill only their own
        // row.
        if (task == static_cast<int64_t>(groups.size())) {
          for (int64_t c : together) {
            // Numbers carried by nobody are dropped, since a zero count would make p ln p NaN in
            // cloneRow().
            if (c > 0) counts.push_back(c);
          }
          table.total = cloneRow(counts, table.rarefiedTo);
        } else {
          for (const FingerprintCount& entry : groups[static_cast<std::size_t>(task)].fingerprints) {
            counts.push_back(entry.count);
          }
          table.rows[static_cast<std::size_t>(task)] = cloneRow(counts, table.rarefiedTo);
        }
        meter.add(1);
      },
      &meter);
  return table;
}

}  // namespace velmora::diversity
