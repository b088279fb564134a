// SPDX-License-Identifier: GPL-3.0-or-later
// The adjustment of p-values for multiple tests.
#include "analysis/amova/p_value_adjustment.h"

#include <algorithm>
#include <cmath>

namespace velmora::amova {

std::vector<double> adjustPValues(const std::vector<double>& pValues, PValueAdjustment method) {
  std::vector<double> adjusted = pValues;
  std::vector<std::size_t> family;
  for (std::size_t k = 0; k < pValues.size(); ++k) {
    if (!std::isnan(pValues[k])) family.push_back(k);
  }
  const std::size_t n = family.size();
  // As p.adjust: a family of one keeps its value.
  if (n <= 1 || method == PValueAdjustment::none) return adjusted;
  const double count = static_cast<double>(n);
  if (method == PValueAdjustment::bonferroni) {
    for (std::size_t k : family) adjusted[k] = std::min(1.0, count * pValues[k]);
    return adjusted;
  }
  // Ascending p-values; ties keep their order, as R's order() does (tied
  // values come out equal either way).
  std::vector<std::size_t> order = family;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return pValues[a] < pValues[b]; });
  if (method == PValueAdjustment::holm) {
    double running = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      // (n + 1 - i) p_(i), i from 1, in that product as R forms it.
      running = std::max(running, static_cast<double>(n - i) * pValues[order[i]]);
      adjusted[order[i]] = std::min(1.0, running);
    }
    return adjusted;
  }
  // Benjamini-Hochberg from the largest p-value down: n / i p_(i). R orders
  // decreasingly with ties in their first order, which leaves tied values equal too.
  std::vector<std::size_t> down = family;
  std::stable_sort(down.begin(), down.end(), [&](std::size_t a, std::size_t b) { return pValues[a] > pValues[b]; });
  double running = INFINITY;
  for (std::size_t j = 0; j < n; ++j) {
    const double rank = static_cast<double>(n - j);
    running = std::min(running, count / rank * pValues[down[j]]);
    adjusted[down[j]] = std::min(1.0, running);
  }
  return adjusted;
}

const char* adjustmentWord(PValueAdjustment method) {
  switch (method) {
    case PValueAdjustment::none: return "none";
    case PValueAdjustment::bonferroni: return "bonferroni";
    case PValueAdjustment::holm: return "holm";
    case PValueAdjustment::fdr: return "fdr";
  }
  return "";
}

const char* adjustmentTitle(PValueAdjustment method) {
  switch (method) {
    case PValueAdjustment::none: return "none";
    case PValueAdjustment::bonferroni: return "Bonferroni";
    case PValueAdjustment::holm: return "Holm";
    case PValueAdjustment::fdr: return "Benjamini-Hochberg FDR";
  }
  return "";
}

std::optional<PValueAdjustment> adjustmentNamed(std::string_view word) {
  for (PValueAdjustment method : pValueAdjustments) {
    if (word == adjustmentWord(method)) return method;
  }
  return std::nullopt;
}

}  // namespace velmora::amova
