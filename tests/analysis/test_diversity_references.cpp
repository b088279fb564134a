// SPDX-License-Identifier: GPL-3.0-or-later
// The diversity tables of data/diversity/reference.dat against R:
// adegenet's dist.genpop (Nei 1972) and Hs (h), vegan's diversity and
// rarefy (the MLG table), computed once by
// data/expected/analysis/make_diversity_expected.R into diversity_expected.tsv.
// R's figures carry about 1e-8 of rounding (the counts as.genpop truncates,
// rarefy's lchoose), so they agree to that.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/jobs/diversity_job.h"

namespace velmora::diversity {
namespace {

// The check multiplies this by the larger of 1 and the reference, so it is an absolute bound for
// figures up to 1 and a relative one above: a reference of 50 may be missed by 1e-6.
constexpr double tolerance = 2e-8;

struct Reference {
  // What `first` and `second` hold depends on the quantity: two populations for nei_1972, a
  // population or "total" and the rarefied size for emlg and emlg_se.
  std::string quantity, ploidy, first, second;
  double value;
};

std::vector<Reference> readReferences() {
  std::ifstream in(std::string(VELMORA_AMOVA_EXPECTED_DIR) + "/diversity_expected.tsv");
  std::vector<Reference> references;
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::stringstream stream(line);
    for (std::string field; std::getline(stream, field, '\t');) fields.push_back(field);
    // A row that does not split into exactly five fields is dropped without a word, so the test
    // has to check how many rows it got. An unreadable file gives an empty list in the same way.
    if (fields.size() == 5) references.push_back({fields[0], fields[1], fields[2], fields[3], std::stod(fields[4])});
  }
  return references;
}

DiversityReport analyse(Ploidy ploidy) {
  jobs::DiversityRequest request;
  request.source.dataFilePath = std::string(VELMORA_SOURCE_DIR) + "/tests/data/diversity/reference.dat";
  request.settings.ploidy = ploidy;
  // The figures compared are distances and diversity values, not p-values, so no permutations are
  // asked for.
  request.settings.permutations = 0;
  return jobs::runDiversityJob(request, AnalysisControl{}).report;
}

// Returns the index of population `number` in the report.
std::size_t indexOf(const DiversityReport& report, const std::string& number) {
  for (std::size_t g = 0; g < report.counts.groupCount(); ++g) {
    // Numbers are compared as text because the references keep them so; "01" would not find
    // population 1.
    if (std::to_string(report.counts.groups[g]) == number) return g;
  }
  ADD_FAILURE() << "no population " << number;
  return 0;
}

TEST(RReferences, NeiDistancesHeterozygosityAndMlgDiversity) {
  const std::vector<Reference> references = readReferences();
  ASSERT_GT(references.size(), 50u);
  const DiversityReport diploid = analyse(Ploidy::diploid);
  const DiversityReport haploid = analyse(Ploidy::haploid);
  std::map<std::string, int> checked;
  for (const Reference& r : references) {
    SCOPED_TRACE(r.quantity + " " + r.ploidy + " " + r.first + " " + r.second);
    const DiversityReport& report = r.ploidy == "haploid" ? haploid : diploid;
    // NaN is near no number, so a quantity or a pair that is not found below fails the comparison
    // instead of passing unnoticed.
    double actual = std::nan("");
    if (r.quantity == "nei_1972") {
      const std::size_t a = indexOf(report, r.first);
      const std::size_t b = indexOf(report, r.second);
      for (const NeiDistance& d : report.distances) {
        // The pair must stand in the reference file in the report's own order; a reversed pair
        // stays NaN and fails.
        if (d.first == a && d.second == b) actual = d.distance1972;
      }
    } else if (r.quantity == "h") {
      actual = report.diversity.rows[indexOf(report, r.first)].heterozygosity.mean;
    } else {
      const CloneRow& row =
          r.first == "total" ? report.clones.total : report.clones.rows[indexOf(report, r.first)];
      if (r.quantity == "emlg" || r.quantity == "emlg_se") {
        EXPECT_EQ(std::to_string(report.clones.rarefiedTo), r.second);
      }
      if (r.quantity == "shannon") actual = row.shannon;
      if (r.quantity == "simpson") actual = row.simpson;
      if (r.quantity == "invsimpson") actual = row.stoddartTaylor;
      if (r.quantity == "emlg") actual = row.expectedGenotypes;
      if (r.quantity == "emlg_se") actual = row.expectedSe;
    }
    EXPECT_NEAR(actual, r.value, tolerance * std::max(1.0, std::fabs(r.value)));
    ++checked[r.quantity];
  }
  // A table that lost all rows of one quantity would otherwise pass; a quantity not met above
  // counts as 0 here.
  for (const char* quantity : {"nei_1972", "h", "shannon", "simpson", "invsimpson", "emlg", "emlg_se"}) {
    EXPECT_GT(checked[quantity], 0) << quantity;
  }
}

}  // namespace
}  // namespace velmora::diversity
