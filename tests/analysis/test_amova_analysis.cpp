// SPDX-License-Identifier: GPL-3.0-or-later
// The AMOVA table against the figures of R's ade4 (expected/ade4_expected.tsv,
// made by expected/make_expected.R), and the cases without degrees of freedom.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/amova/amova_analysis.h"
#include "runfiles/run_file_readers.h"
#include "analysis/amova/amova_report.h"
#include "analysis/report_text.h"
#include "support/amova_test_support.h"

namespace velmora::amova {
namespace {

// Computes AMOVA tables and holds them against reference figures, against themselves on other
// thread counts, and against small designs worked out by hand. Each table takes the same path: the
// design gives a layout, the design and distances give cross sums, the layout turns these into
// sums of squares, and amovaTable joins them with the layout's coefficients. tableOf does this for
// data sets on disk, while the small cases build design and distances in memory. The last two
// tests cover only how numbers and tables are written as text.
const std::string dataDir = VELMORA_AMOVA_DATA_DIR;
const std::string expectedDir = VELMORA_AMOVA_EXPECTED_DIR;

struct ExpectedSet {
  std::map<std::string, std::vector<double>> rows;  // source -> df, ssd, msd, sigma2, percent
  std::map<std::string, double> statistics;
};

// Returns the figures of ade4 by data set.
std::map<std::string, ExpectedSet> readExpected() {
  // A file that cannot be opened leaves the map empty and raises nothing here; the caller's check
  // on the number of sets reports it.
  std::ifstream in(expectedDir + "/ade4_expected.tsv");
  std::map<std::string, ExpectedSet> sets;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::stringstream stream(line);
    for (std::string field; std::getline(stream, field, '\t');) fields.push_back(field);
    // The number of fields tells the kind of line: three are set, statistic and value; seven are
    // set, source and the five figures of a row. Lines of another length are passed over.
    if (fields.size() == 3) {
      sets[fields[0]].statistics[fields[1]] = std::stod(fields[2]);
    } else if (fields.size() == 7) {
      std::vector<double>& row = sets[fields[0]].rows[fields[1]];
      // Figures are appended in file order, and the comparison reads them by position, df at 0 to
      // percent at 4, so the columns must not be reordered.
      for (std::size_t i = 2; i < 7; ++i) row.push_back(std::stod(fields[i]));
    }
  }
  return sets;
}

// Returns the table of data set `name` computed with `threads` threads.
AmovaTable tableOf(const std::string& name, unsigned threads) {
  const std::string dir = dataDir + "/" + name;
  const AmovaInput input = loadAmovaInput(dir + "/dist", dir + "/groups", dir + "/pop", threads);
  // One layout serves both the coefficients and the sums of squares, which must describe the same
  // grouping of individuals.
  const AmovaLayout layout = layoutOf(input.design);
  return amovaTable(amovaCoefficients(layout), sumsOfSquares(crossSums(input.design, input.distances, threads), layout));
}

// Expects `actual` to equal `expected` to 1e-9 relative.
void expectClose(double actual, double expected, const std::string& what) {
  // The floor of 1e-3 keeps the tolerance at 1e-12 or more, so an expected 0 can still be met; an
  // expected 200 allows 2e-7. A NaN fails, since comparisons with it are false.
  EXPECT_LE(std::fabs(actual - expected), 1e-9 * std::max(std::fabs(expected), 1e-3)) << what << ": " << actual
                                                                                        << " vs ade4 " << expected;
}

TEST(AmovaTable, EqualsAde4OnEveryDataSet) {
  const std::map<std::string, ExpectedSet> expected = readExpected();
  // Without this stop an empty map would skip the loop and the test would pass having compared
  // nothing.
  ASSERT_EQ(expected.size(), 6u) << "expected/ade4_expected.tsv not read";
  for (const auto& [name, figures] : expected) {
    SCOPED_TRACE(name);
    const AmovaTable table = tableOf(name, 4);
    // The pointers lead into the table above, which outlives them. The names are lookup keys and
    // must match the sources in the expected file letter for letter.
    std::vector<std::pair<std::string, const AmovaRow*>> rows;
    if (table.threeLevel) {
      rows = {{"Among regions", &table.amongRegions},
              {"Among populations within regions", &table.amongPopulations},
              {"Within populations", &table.withinPopulations},
              {"Total", &table.total}};
    } else {
      rows = {{"Among populations", &table.amongPopulations},
              {"Within populations", &table.withinPopulations},
              {"Total", &table.total}};
    }
    // Equal counts, together with the lookup by at(), which throws on an unknown name, ensure that
    // no reference row goes uncompared.
    ASSERT_EQ(rows.size(), figures.rows.size());
    for (const auto& [source, row] : rows) {
      SCOPED_TRACE(source);
      const std::vector<double>& want = figures.rows.at(source);
      EXPECT_EQ(static_cast<double>(row->df), want[0]);
      expectClose(row->ssd, want[1], "ssd");
      expectClose(row->msd, want[2], "msd");
      expectClose(row->sigma2, want[3], "sigma2");
      expectClose(row->percent, want[4], "percent");
    }
    expectClose(table.phiST, figures.statistics.at("Phi_ST"), "Phi_ST");
    if (table.threeLevel) {
      expectClose(table.phiSC, figures.statistics.at("Phi_SC"), "Phi_SC");
      expectClose(table.phiCT, figures.statistics.at("Phi_CT"), "Phi_CT");
    } else {
      // With a single region Phi_SC and Phi_CT do not exist, so the reference may hold Phi_ST
      // alone.
      EXPECT_EQ(figures.statistics.size(), 1u);
    }
  }
}

TEST(AmovaTable, SameFiguresWhateverTheThreadCount) {
  for (const char* name : {"larger", "huff"}) {
    SCOPED_TRACE(name);
    const AmovaTable one = tableOf(name, 1);
    for (unsigned threads : {2u, 7u, 16u}) {
      const AmovaTable many = tableOf(name, threads);
      // Equality is exact on purpose: floating-point sums change with the order of addition, so
      // the work must be added up in a way that does not depend on the thread count.
      EXPECT_EQ(many.total.ssd, one.total.ssd);
      EXPECT_EQ(many.withinPopulations.ssd, one.withinPopulations.ssd);
      EXPECT_EQ(many.amongPopulations.ssd, one.amongPopulations.ssd);
      EXPECT_EQ(many.phiST, one.phiST);
    }
  }
}

struct DegenerateCase {
  const char* name;
  std::vector<std::vector<double>> distances;
  // Nested as region, population, then the number of individuals with each fingerprint: {{{2, 1,
  // 1}}} is one region with one population of four individuals.
  std::vector<std::vector<std::vector<int64_t>>> regions;
  bool phiSTDefined;
  // Looked at only when the table has three levels.
  bool phiSCDefined;
  bool withinDefined;
};

TEST(AmovaTable, QuantitiesWithoutDegreesOfFreedomAreUndefined) {
  const std::vector<std::vector<double>> three = {{0, 2, 5}, {2, 0, 3}, {5, 3, 0}};
  const std::vector<std::vector<double>> zero = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  // Each row removes something a ratio needs. One population leaves 0 degrees of freedom among
  // populations. Three individuals in three populations leave 3 - 3 = 0 within, so that variance
  // is undefined too. Zero distances leave degrees of freedom but no variance, which makes Phi_ST
  // 0 / 0. Two regions of one population each leave 2 - 2 = 0 among populations within regions.
  const std::vector<DegenerateCase> cases = {
      {"one population", three, {{{2, 1, 1}}}, false, false, true},
      {"one individual per population", three, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, false, false, false},
      {"all distances zero", zero, {{{2, 1, 0}, {0, 1, 2}}}, false, false, true},
      {"one population per region", three, {{{2, 1, 0}}, {{0, 1, 2}}}, false, false, true},
  };
  for (const DegenerateCase& c : cases) {
    SCOPED_TRACE(c.name);
    const AmovaDesign design = testing::designOf(3, c.regions);
    const DistanceTriangle distances = testing::triangleOf(c.distances);
    const AmovaLayout layout = layoutOf(design);
    const AmovaTable table = amovaTable(amovaCoefficients(layout), sumsOfSquares(crossSums(design, distances, 2), layout));
    EXPECT_EQ(!std::isnan(table.phiST), c.phiSTDefined) << table.phiST;
    if (table.threeLevel) {
      EXPECT_EQ(!std::isnan(table.phiSC), c.phiSCDefined) << table.phiSC;
    }
    EXPECT_EQ(!std::isnan(table.withinPopulations.sigma2), c.withinDefined);
    // An undefined ratio has to come out as NaN; a division by zero must not slip through as
    // infinity.
    EXPECT_FALSE(std::isinf(table.phiST));
  }
}

TEST(AmovaTable, TwoPopulationsApartByHand) {
  // Population 1: A A, population 2: B B, d(A, B) = 4. SSD_total = 32 / 8 = 4,
  // nothing within; n = (4 - 8/4) / 1 = 2, sigma2_a = 4 / 2 = 2, Phi_ST = 1.
  const AmovaDesign design = testing::designOf(2, {{{2, 0}, {0, 2}}});
  const DistanceTriangle distances = testing::triangleOf({{0, 4}, {4, 0}});
  const AmovaLayout layout = layoutOf(design);
  const AmovaTable table = amovaTable(amovaCoefficients(layout), sumsOfSquares(crossSums(design, distances, 1), layout));
  EXPECT_FALSE(table.threeLevel);
  // The 32 counts ordered pairs: 2 x 2 unlike pairs, taken both ways, make 8 at distance 4. The
  // divisor 8 is twice the four individuals.
  EXPECT_DOUBLE_EQ(table.total.ssd, 4.0);
  EXPECT_DOUBLE_EQ(table.amongPopulations.ssd, 4.0);
  EXPECT_DOUBLE_EQ(table.withinPopulations.ssd, 0.0);
  EXPECT_EQ(table.amongPopulations.df, 1);
  // Four individuals less two populations.
  EXPECT_EQ(table.withinPopulations.df, 2);
  EXPECT_DOUBLE_EQ(table.amongPopulations.sigma2, 2.0);
  EXPECT_DOUBLE_EQ(table.phiST, 1.0);
  EXPECT_DOUBLE_EQ(table.amongPopulations.percent, 100.0);
}

TEST(AmovaReport, CsvNumbersAreTheShortestTextThatReadsBack) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {0.0026, "0.0026"},
      {0.003, "0.003"},
      {1.0 / 3.0, "0.3333333333333333"},
      {100, "100"},
      {-0.125, "-0.125"},
      {-0.0, "0"},
      {1e-20, "1e-20"},
      {std::nan(""), "NA"},
      {INFINITY, "NA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(csvNumber(c.value), c.text);
    // NaN and infinity are written as NA, which cannot be read back as a number. Negative zero
    // passes although its text is "0", because the two zeros compare equal.
    if (std::isfinite(c.value)) {
      EXPECT_EQ(std::stod(csvNumber(c.value)), c.value);
    }
  }
}

TEST(AmovaReport, TheTableFitsEightyColumns) {
  // A three-level table with small values, and one with sums of squares in
  // the millions (large data sets): a column too wide gets fewer decimals.
  for (double scale : {1.0, 2.5e6}) {
    SCOPED_TRACE(scale);
    AmovaReport report;
    report.distancePath = "d.dis";
    report.table.threeLevel = true;
    // At the larger scale the sum of squares becomes 30625000, while the percentage stays
    // unscaled, as a share does not grow with the data. Its many decimals make sure the report has
    // to round.
    AmovaRow row{32766, 12.25 * scale, 4.5 * scale, 0.968750 * scale, 29.523809523809518};
    report.table.amongRegions = row;
    report.table.amongPopulations = row;
    report.table.withinPopulations = row;
    report.table.total = row;
    // No row or heading is singled out: every line of the report must fit, and exactly 80
    // characters still do.
    std::istringstream lines(formatReport(report));
    std::string line;
    while (std::getline(lines, line)) EXPECT_LE(line.size(), 80u) << line;
  }
}

}  // namespace
}  // namespace velmora::amova
