// SPDX-License-Identifier: GPL-3.0-or-later
// The printed forms of pairwise Phi_PT for a journal: p-values adjusted as
// R's p.adjust adjusts them (expected/p_adjust_expected.tsv, made by
// expected/make_p_adjust_expected.R), the populations' names as heads and
// in the CSV, the pairs with too few arrangements for their permutations,
// signless zeros and every NA explained.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/amova/p_value_adjustment.h"
#include "analysis/amova/pairwise_report.h"
#include "analysis/report_text.h"

namespace velmora::amova {
namespace {

// Returns the lines of `text`.
std::vector<std::string> linesOf(const std::string& text) {
  // std::getline drops the line ends and gives no extra entry after a final one, so a table's size
  // here is its number of lines. Blank lines inside the text stay as empty strings and count when
  // a test steps from one line to another.
  std::vector<std::string> lines;
  std::stringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// NaN stands for R's NA in memory. Other text goes to strtod, which gives 0 where it finds no
// number, so an empty field would read as 0 and not as NaN.
double numberOrNan(const std::string& text) { return text == "NA" ? NAN : std::strtod(text.c_str(), nullptr); }

// An adjusted p-value depends on how many p-values stand beside it and on their ranks, so the rows
// are first gathered into families and each family is adjusted in one call. The comparison is by
// EXPECT_EQ without a tolerance, so even a change in the order of the multiplications can fail it.
TEST(PValueAdjustment, EqualsRsPAdjustToTheLastBit) {
  std::ifstream in(std::string(VELMORA_AMOVA_EXPECTED_DIR) + "/p_adjust_expected.tsv");
  ASSERT_TRUE(in) << "p_adjust_expected.tsv";
  // vector -> method -> (p, adjusted) in order.
  std::map<std::string, std::map<std::string, std::pair<std::vector<double>, std::vector<double>>>> families;
  for (std::string line; std::getline(in, line);) {
    // Lines starting with '#' and empty lines carry no data.
    if (line.empty() || line[0] == '#') continue;
    std::stringstream fields(line);
    std::string vector, method, place, p, adjusted;
    std::getline(fields, vector, '\t');
    std::getline(fields, method, '\t');
    // The place is read only to step over its column. The order of the rows alone decides the
    // index of a p-value.
    std::getline(fields, place, '\t');
    std::getline(fields, p, '\t');
    std::getline(fields, adjusted, '\t');
    // The first row of a vector and method creates its entry. Both pushes below happen for the
    // same row, so index k means the same p-value in the two lists.
    auto& family = families[vector][method];
    family.first.push_back(numberOrNan(p));
    family.second.push_back(numberOrNan(adjusted));
  }
  // Guards against a truncated or empty file, with which the loops below would compare nothing and
  // pass.
  ASSERT_EQ(families.size(), 4u);
  for (const auto& [vector, methods] : families) {
    ASSERT_EQ(methods.size(), 4u);
    for (const auto& [word, family] : methods) {
      SCOPED_TRACE(vector + ", " + word);
      // The file's method words go through the parser of names as well, and a word it doesn't know
      // ends the test before the optional is read.
      const std::optional<PValueAdjustment> method = adjustmentNamed(word);
      ASSERT_TRUE(method.has_value());
      const std::vector<double> adjusted = adjustPValues(family.first, *method);
      ASSERT_EQ(adjusted.size(), family.second.size());
      for (std::size_t k = 0; k < adjusted.size(); ++k) {
        SCOPED_TRACE(k + 1);
        // NaN is unequal to itself, so EXPECT_EQ would fail even where both sides are NA.
        if (std::isnan(family.second[k])) {
          EXPECT_TRUE(std::isnan(adjusted[k]));
        } else {
          EXPECT_EQ(adjusted[k], family.second[k]);
        }
      }
    }
  }
}

// The count is C(first + second, first), halved when the sizes are equal: 2 and 2 individuals give
// C(4, 2) = 6, halved to 3, while 1 and 9 give 10. Anything above the limit comes back as limit +
// 1. That tells a caller "more than enough" without computing the number itself, which for 500 and
// 700 individuals is far beyond int64_t.
TEST(PairwisePhi, DistinctArrangementsOfAPair) {
  struct Case {
    int64_t first, second, limit, arrangements;
  } cases[] = {
      {3, 4, 999, 35},      // C(7, 3)
      {4, 3, 999, 35},
      {4, 4, 999, 35},      // C(8, 4) / 2: swapping the groups gives the same Phi_PT
      {3, 5, 999, 56},
      {2, 2, 999, 3},
      {1, 9, 999, 10},
      {3, 4, 35, 35},       // as many as the limit
      {3, 4, 34, 35},       // more than the limit: limit + 1
      {10, 10, 999, 1000},  // 92378
      {500, 700, 100000000, 100000001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + " and " + std::to_string(c.second));
    EXPECT_EQ(distinctArrangements(c.first, c.second, c.limit), c.arrangements);
  }
}

// The sign goes only when the printed digits are all zero: -0.00003 rounds to zero at four
// decimals and loses it, -0.00007 rounds to -0.0001 and keeps it. With "%9.4f" the text must still
// fill nine columns after the minus is gone, or the table's columns would shift.
TEST(ReportText, ZerosCarryNoSign) {
  struct Case {
    const char* format;
    double value;
    const char* text;
  } cases[] = {
      {"%.4f", -0.00003, "0.0000"}, {"%9.4f", -0.00003, "   0.0000"}, {"%.4f", -0.0, "0.0000"},
      {"%.4f", -0.5, "-0.5000"},    {"%.4f", -0.00007, "-0.0001"},     {"%.3g", -1e-5, "-1e-05"},
      {"%.2f", 0.001, "0.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(formatNumberOr(c.format, c.value, "NA"), c.text);
  }
  // The CSV has its own number format, so negative zero is checked there too.
  EXPECT_EQ(csvNumber(-0.0), "0");
}

// A p-value has the decimals its smallest value 1 / (1 + permutations)
// needs, within the bounds; the pairwise matrix prints them so.
TEST(ReportText, PValuesHaveTheDecimalsOfTheSmallestOne) {
  // The smallest p-value of 999 permutations is 1/1000, which three decimals show; with 1000 it is
  // 1/1001, just below 0.001, and needs a fourth. With 99 permutations two decimals would do for
  // 1/100, but three is the lower bound. The upper bound is maxDecimals: 1000000 permutations get
  // 6 decimals under a bound of 6 and 7 under a bound of 8.
  struct Case {
    int64_t permutations;
    int maxDecimals;
    int decimals;
  } cases[] = {
      {0, 6, 3},          {1, 6, 3},          {99, 6, 3},          {999, 6, 3},        {1000, 6, 4},
      {9999, 6, 4},       {10000, 6, 5},      {99999, 6, 5},       {100000, 6, 6},     {999999, 6, 6},
      {1000000, 6, 6},    {100000000, 6, 6},  {1000000, 8, 7},     {9999999, 8, 7},    {10000000, 8, 8},
      {100000000, 8, 8},  {99999, 3, 3},      {99999, 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.permutations) + " permutations, at most " + std::to_string(c.maxDecimals));
    EXPECT_EQ(pValueDecimals(c.permutations, c.maxDecimals), c.decimals);
    // pValueFormat is called without a bound, and its result is that of a bound of 6, so only
    // those cases can be compared with it.
    if (c.maxDecimals == 6) {
      EXPECT_EQ(pValueFormat(c.permutations), "%." + std::to_string(c.decimals) + "f");
    }
  }
  EXPECT_EQ(decimalsFormat(2), "%.2f");
}

// Only exactly 1 takes the singular; 0 and -1 take the plural. The plural is passed in, not built
// from the singular, as "locus" and "loci" need. The count of 9000000000 doesn't fit in 32 bits
// and would be printed wrongly if narrowed on the way.
TEST(ReportText, ACountTakesTheNounOfThatMany) {
  struct Case {
    int64_t count;
    const char* one;
    const char* many;
    const char* text;
  } cases[] = {
      {0, "pair", "pairs", "0 pairs"},         {1, "pair", "pairs", "1 pair"},
      {2, "pair", "pairs", "2 pairs"},         {-1, "pair", "pairs", "-1 pairs"},
      {1, "locus", "loci", "1 locus"},         {3, "locus", "loci", "3 loci"},
      {1, "missing state", "missing states", "1 missing state"},
      {9000000000, "permutation", "permutations", "9000000000 permutations"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(counted(c.count, c.one, c.many), c.text);
  }
}

// Four populations: 1 and 2 large, 3 too small for its permutations, 4
// without degrees of freedom within (one individual), so its pairs are not tested.
PairwiseReport fourPopulations(const PopulationNames& names, PValueAdjustment adjustment) {
  PairwiseReport report;
  report.distancePath = "dist";
  report.fingerprintCount = 9;
  // The sum of the population sizes used in the pairs below: 10 + 10 + 3 + 1.
  report.individualCount = 24;
  report.permutations = 99;
  report.seed = 1;
  report.populationNames = names;
  report.adjustment = adjustment;
  report.result.populations = {1, 2, 3, 4};
  // A NaN p-value also sets the pair's permutations to 0, so an untested pair is consistent in
  // both fields. Such pairs don't enter the adjustment: the reports speak of 3 pairs tested, not
  // 6.
  auto pair = [](int32_t first, int32_t second, int64_t sizeA, int64_t sizeB, double phi, double p) {
    PairOutcome outcome;
    outcome.first = first;
    outcome.second = second;
    outcome.firstSize = sizeA;
    outcome.secondSize = sizeB;
    outcome.phiPT = phi;
    outcome.test.pValue = p;
    outcome.test.permutations = std::isnan(p) ? 0 : 99;
    return outcome;
  };
  // The pairs run along the rows of the upper triangle, and the tests rely on these places: index
  // 0 is (1,2), index 1 is (1,3). Pair (3,4) has only C(4, 1) = 4 arrangements, fewer than the 99
  // permutations, but as it isn't tested the report must not list it among the pairs with too few.
  report.result.pairs = {pair(1, 2, 10, 10, 0.25, 0.01), pair(1, 3, 10, 3, -0.00002, 0.02),
                         pair(1, 4, 10, 1, NAN, NAN),     pair(2, 3, 10, 3, 0.1, 0.5),
                         pair(2, 4, 10, 1, NAN, NAN),     pair(3, 4, 3, 1, NAN, NAN)};
  return report;
}

// The tested p-values are 0.01, 0.02 and 0.5. Bonferroni multiplies by 3: 0.03 and 0.06. Holm
// multiplies the smallest by 3 and the next by 2: 0.03 and 0.04. Benjamini-Hochberg multiplies by
// 3/1 and 3/2: 0.03 and 0.03. Dividing by all six pairs' count instead of the three tested would
// change each of these rows.
TEST(PairwiseReport, TheUpperTriangleShowsTheAdjustedPValuesAndSaysSo) {
  struct Case {
    PValueAdjustment adjustment;
    const char* sentence;
    const char* firstRow;  // row 1: the diagonal, then the p-values of (1,2), (1,3), (1,4)
  } cases[] = {
      {PValueAdjustment::none, "The p-values are not adjusted for multiple tests.",
       "       1        -    0.010    0.020       NA"},
      {PValueAdjustment::bonferroni, "The p-values are adjusted for the 3 pairs tested (Bonferroni).",
       "       1        -    0.030    0.060       NA"},
      {PValueAdjustment::holm, "The p-values are adjusted for the 3 pairs tested (Holm).",
       "       1        -    0.030    0.040       NA"},
      {PValueAdjustment::fdr, "The p-values are adjusted for the 3 pairs tested (Benjamini-Hochberg FDR).",
       "       1        -    0.030    0.030       NA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(adjustmentWord(c.adjustment));
    const PairwiseReport report = fourPopulations({}, c.adjustment);
    const std::string text = formatPairwiseReport(report);
    EXPECT_NE(text.find("Phi_PT below the diagonal, p-values above (99 permutations per pair, seed 1)\n" +
                        std::string(c.sentence) + "\n"),
              std::string::npos)
        << text;
    // The line ends on both sides make this a match of the whole row, so a stray column or
    // trailing blank fails it.
    EXPECT_NE(text.find(std::string("\n") + c.firstRow + "\n"), std::string::npos) << text;
    // -0.00002 prints without its sign.
    EXPECT_NE(text.find("\n       3   0.0000   0.1000        -       NA\n"), std::string::npos) << text;
    // p_adjusted after p_value; with none the two are equal.
    const std::vector<std::string> csv = linesOf(formatPairwiseCsv(report));
    // The head line and one line for each of the six pairs, the untested ones included.
    ASSERT_EQ(csv.size(), 7u);
    EXPECT_EQ(csv[0], "population_1,name_1,population_2,name_2,phi_pt,p_value,p_adjusted,permutations");
    // The adjusted values stand in the order of report.result.pairs, so adjusted[0] belongs to
    // pair (1,2) and to csv[1], one further on because of the head line.
    const std::vector<double> adjusted = adjustedPValues(report);
    EXPECT_EQ(csv[1], "1,,2,,0.25,0.01," + csvNumber(adjusted[0]) + ",99");
    // An untested pair keeps its row, with NA in the three figures and 0 permutations.
    EXPECT_EQ(csv[3], "1,,4,,NA,NA,NA,0");
    if (c.adjustment == PValueAdjustment::none) {
      EXPECT_EQ(adjusted[1], 0.02);
    }
  }
}

// The same NA has two possible reasons, and the note must follow the report's state: first pairs
// without degrees of freedom in a report with 99 permutations, then a report in which no
// permutations were asked for.
TEST(PairwiseReport, EveryNaIsExplainedBeneathItsTable) {
  PairwiseReport report = fourPopulations({}, PValueAdjustment::holm);
  std::string text = formatPairwiseReport(report);
  // The text searched for starts with the last cell of the matrix, the diagonal's "-", which pins
  // the note directly beneath the table.
  EXPECT_NE(text.find("       -\n\nNA: undefined (no degrees of freedom within the two populations), so not tested.\n"),
            std::string::npos)
      << text;
  report.permutations = 0;
  // Clears the outcomes as well as the report's own count, since a pair that still had 99
  // permutations would contradict a report with 0. The p-value is then set to NaN explicitly,
  // while phiPT stays, so the lower triangle still has its figures.
  for (PairOutcome& pair : report.result.pairs) pair.test = {};
  for (PairOutcome& pair : report.result.pairs) pair.test.pValue = NAN;
  text = formatPairwiseReport(report);
  EXPECT_NE(text.find("Phi_PT below the diagonal (no permutations, so no p-values)\n"), std::string::npos) << text;
  EXPECT_NE(text.find("NA above the diagonal: no permutations were asked for, so no p-values.\n"), std::string::npos)
      << text;
  // The report still carries the Holm setting, but without p-values it must not speak of an
  // adjustment.
  EXPECT_EQ(text.find("adjusted"), std::string::npos) << text;
}

TEST(PairwiseReport, PairsWithFewerArrangementsThanPermutationsSaySo) {
  // Only population 3 has a name, so the note below has to mix a number and a name: "1 and Ridge".
  const PairwiseReport report = fourPopulations({{3, "Ridge"}}, PValueAdjustment::holm);
  // 10 and 3 individuals: C(13, 3) = 286 arrangements, more than 99; 3 and 10 of pair (2,3) alike;
  // then 99 permutations of 3 and 4 individuals would have 35.
  EXPECT_EQ(formatPairwiseReport(report).find("arrangements"), std::string::npos);
  PairwiseReport small = report;
  // Index 1 is pair (1,3). Sizes 4 and 3 bring it down to 35 arrangements, below the 99
  // permutations, while its p-value stays in place, so it still counts as tested.
  small.result.pairs[1].firstSize = 4;
  small.result.pairs[1].secondSize = 3;
  const std::string text = formatPairwiseReport(small);
  // The smallest possible p-value is 1/35 = 0.028571..., printed as 0.02857.
  EXPECT_NE(text.find("Fewer distinct arrangements of their individuals than the 99 permutations:\n"
                      "  1 and Ridge: 35 arrangements, smallest p-value possible 0.02857\n"),
            std::string::npos)
      << text;
  // Long names keep the text within 80 columns.
  small.populationNames = {{1, "Upper Lake Geneva, north shore"}, {3, "Ridge"}};
  // On one line this entry would take 94 columns, so the names end with their colon and the
  // figures move to an indented line of their own.
  EXPECT_NE(formatPairwiseReport(small).find("\n  Upper Lake Geneva, north shore and Ridge:\n"
                                             "      35 arrangements, smallest p-value possible 0.02857\n"),
            std::string::npos)
      << formatPairwiseReport(small);
  // The short name returns because sideLines puts the names into its sentence too. It gives one
  // line for the one pair concerned, without wrapping it.
  small.populationNames = {{3, "Ridge"}};
  const std::vector<std::string> side = sideLines(small);
  ASSERT_EQ(side.size(), 1u);
  EXPECT_EQ(side[0],
            "Note: 1 and Ridge have 35 distinct arrangements of their individuals, fewer than the 99 permutations; "
            "the smallest p-value possible is 0.02857.");
}

// A head has at most 8 characters in a column of 9. "Lac Léman" fits once its blank is gone, with
// é counted as one character although it takes two bytes in UTF-8. "North slope" is still too long
// without its blank, so it is cut to "North s.", and "Creek, lower" loses the comma and blank
// before its point. Both Lake Geneva names would be cut to the same text, so the population's
// number goes in front.
TEST(PairwiseReport, NamesAreTheHeadsShortenedToFitWithAKey) {
  struct Case {
    const char* name;
    PopulationNames names;
    std::string heads;                // the line of the column heads
    // Numbers stand right-aligned in the row heads, names left-aligned, each followed by the blank
    // that separates the columns.
    std::string rowHead;              // the start of row 2
    std::vector<std::string> key;     // the key's entries, in order; none when nothing is shortened
  } cases[] = {
      {"numbers without names", {}, "                1        2        3        4", "       2 ", {}},
      {"names that fit", {{1, "Bern"}, {2, "Thun"}, {3, "Sion"}, {4, "Chur"}},
       "             Bern     Thun     Sion     Chur", "Thun     ", {}},
      {"a name missing: its number", {{1, "Bern"}, {2, "Thun"}, {4, "Chur"}},
       "             Bern     Thun        3     Chur", "Thun     ", {}},
      {"long names without their blanks, else cut", {{1, "North slope"}, {2, "Creek, lower"}, {3, "Lac Léman"}, {4, "Chur"}},
       "         North s.   Creek. LacLéman     Chur", "Creek.   ",
       {"  North s.  1 North slope", "  Creek.    2 Creek, lower", "  LacLéman  3 Lac Léman"}},
      {"the number at a name's end kept", {{1, "Mt. Vernon_1"}, {2, "Mt. Vernon_12"}, {3, "Athena_10"}, {4, "Chur"}},
       "         MtVern.1 MtVer.12 Athena10     Chur", "MtVer.12 ",
       {"  MtVern.1  1 Mt. Vernon_1", "  MtVer.12  2 Mt. Vernon_12", "  Athena10  3 Athena_10"}},
      {"heads that would read alike take the number",
       {{1, "Lake Geneva east"}, {2, "Lake Geneva west"}, {3, "Lake"}, {4, "Lake"}},
       "         1 Lake G 2 Lake G   3 Lake   4 Lake", "2 Lake G ",
       {"  1 Lake G  1 Lake Geneva east", "  2 Lake G  2 Lake Geneva west", "  3 Lake    3 Lake", "  4 Lake    4 Lake"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = formatPairwiseReport(fourPopulations(c.names, PValueAdjustment::holm));
    const std::vector<std::string> lines = linesOf(text);
    const auto heads = std::find(lines.begin(), lines.end(), c.heads);
    ASSERT_NE(heads, lines.end()) << text;
    // Row 1 follows the column heads and row 2 comes after it, so heads + 2 is the row of
    // population 2. The bound is checked before that iterator is read.
    ASSERT_LT(heads + 2, lines.end());
    EXPECT_EQ((heads + 2)->substr(0, c.rowHead.size()), c.rowHead) << text;
    const auto key = std::find(lines.begin(), lines.end(), "Heads shortened to fit the columns:");
    if (c.key.empty()) {
      // With nothing shortened the key's title must be absent too, not just its entries.
      EXPECT_EQ(key, lines.end()) << text;
      continue;
    }
    ASSERT_NE(key, lines.end()) << text;
    // The entries follow the title directly, one to a line. "Chur" has none because its head is
    // the name itself, whereas "Lake" has one because its head became "3 Lake".
    EXPECT_EQ(std::vector<std::string>(key + 1, key + 1 + static_cast<std::ptrdiff_t>(c.key.size())), c.key);
  }
}

// A comma or a quotation mark in a name puts the cell in quotation marks, and marks inside it are
// doubled, as CSV readers expect. The names stand here in full: "Oak Hill, upper" is not shortened
// as it would be in the matrix.
TEST(PairwiseReport, TheCsvHasNameColumnsQuotedWhereNeeded) {
  const PairwiseReport report = fourPopulations({{1, "Oak Hill, upper"}, {2, "Say \"two\""}}, PValueAdjustment::none);
  const std::vector<std::string> csv = linesOf(formatPairwiseCsv(report));
  ASSERT_EQ(csv.size(), 7u);
  EXPECT_EQ(csv[1], "1,\"Oak Hill, upper\",2,\"Say \"\"two\"\"\",0.25,0.01,0.01,99");
  // -0.00002 is a number like any other here; a population without a name has an empty cell.
  EXPECT_EQ(csv[2], "1,\"Oak Hill, upper\",3,,-2e-05,0.02,0.02,99");
}

}  // namespace
}  // namespace velmora::amova
