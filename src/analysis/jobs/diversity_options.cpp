// SPDX-License-Identifier: GPL-3.0-or-later
// The option rules of the diversity analysis.
#include "analysis/jobs/diversity_options.h"

#include "analysis/jobs/option_rules.h"
#include "prep/data_set.h"

namespace velmora::jobs {

// Turns the text of the diversity options into enum values, a bounded count or a table kind. Words
// are compared exactly, so case and surrounding spaces matter. Each reader assigns its output only
// once the text has been accepted, which is how a refusal leaves an earlier setting in force. The
// readers share no state and can be called in any order.
std::string readGroupBy(const std::string& text, diversity::GroupBy& value) {
  if (text == "population") {
    value = diversity::GroupBy::population;
  } else if (text == "region") {
    value = diversity::GroupBy::region;
  } else {
    return "--by takes population or region, not '" + text + "'";
  }
  return {};
}

std::string readPloidy(const std::string& text, diversity::Ploidy& value) {
  if (text == "diploid") {
    value = diversity::Ploidy::diploid;
  } else if (text == "haploid") {
    value = diversity::Ploidy::haploid;
  } else {
    return "--ploidy takes diploid or haploid, not '" + text + "'";
  }
  return {};
}

std::string readPolymorphism(const std::string& text, diversity::PolymorphismRule& value) {
  if (text == "all") {
    value = diversity::PolymorphismRule::anyVariation;
  } else if (text == "5") {
    // The 5 is matched as a word, not parsed as a number, so "05" and "5%" are refused.
    value = diversity::PolymorphismRule::fivePercent;
  } else {
    return "--polymorphic takes all or 5, not '" + text + "'";
  }
  return {};
}

std::string readLmMinAbsent(const std::string& text, int32_t& value) {
  if (parseNumber<int32_t>(text, 0, maxIndividuals, value)) return {};
  return "--lm-min-absent takes a whole number from 0 to " + std::to_string(maxIndividuals) + ", not '" + text + "'";
}

// The refusal is built from diversityCsvKinds, so a kind added to that array is listed without a
// change here.
std::string readDiversityTable(const std::string& text, std::optional<diversity::DiversityTableKind>& value) {
  if (const auto kind = diversity::diversityTableNamed(text)) {
    value = kind;
    return {};
  }
  std::string list;
  const std::size_t count = std::size(diversity::diversityCsvKinds);
  for (std::size_t k = 0; k < count; ++k) {
    // The conditional is evaluated before the +=, giving the separator that goes in front of name
    // k: with three names, ", " before the second and " or " before the last, as in "a, b or c".
    if (k > 0) list += k + 1 == count ? " or " : ", ";
    list += diversity::diversityTableName(diversity::diversityCsvKinds[k]);
  }
  return "--csv takes " + list + ", not '" + text + "'";
}

}  // namespace velmora::jobs
