// SPDX-License-Identifier: GPL-3.0-or-later
// The diversity and differentiation tables against a table worked by hand:
// three populations of 5, 4 and 6 individuals at five loci
// (data/diversity/hand_worked.dat), every figure worked from the formulas
// in 50-digit decimal arithmetic (the rarefaction in exact fractions) and
// written here; then missing states, thresholds on counts, empty
// populations, grouping by region and the permutation test's independence
// of the thread count.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/diversity/allele_frequencies.h"
#include "analysis/diversity/diversity_csv.h"
#include "analysis/jobs/diversity_job.h"
#include "support/test_support.h"

namespace velmora::diversity {
namespace {

using testing::TemporaryDirectory;

const std::string dataDir = std::string(VELMORA_SOURCE_DIR) + "/tests/data/diversity/";
constexpr double tolerance = 1e-12;
const double na = std::nan("");

// Expects `actual` within `tolerance` (relative; absolute near 0) of `expected`; NaN only for NaN.
void expectClose(double actual, double expected, const char* what) {
  // NaN compares unequal to everything, itself included, so it needs a branch of its own. A NaN
  // result where a number is expected still fails in the comparison below.
  if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(actual)) << what << ": " << actual << ", expected NA";
    return;
  }
  // The factor is at least 1, so an expected 9.78 allows an error of 9.78e-12, while every
  // expected value below 1 in size allows 1e-12.
  EXPECT_NEAR(actual, expected, tolerance * std::max(1.0, std::fabs(expected))) << what;
}

// Runs the whole job from the data file, as a caller would, so the tables checked below include
// the reading and the missing-data filter. Tests that need a stop or progress build their own
// request, because the control made here has neither.
jobs::DiversityResults analyse(const std::string& path, DiversitySettings settings, bool twoLevel = true,
                               MissingDataChoice missing = {}, int threads = 0) {
  jobs::DiversityRequest request;
  request.source.dataFilePath = path;
  request.source.twoLevelAnalysis = twoLevel;
  request.source.missingData = missing;
  request.settings = settings;
  AnalysisControl control;
  control.threadCount = threads;
  return jobs::runDiversityJob(request, control);
}

// No permutations unless asked for, since most tables here do not depend on them.
DiversitySettings settingsFor(Ploidy ploidy, int64_t permutations = 0) {
  DiversitySettings settings;
  settings.ploidy = ploidy;
  settings.permutations = permutations;
  return settings;
}

// The columns of a row are bands, bands of at least 5%, private bands, and locally common bands at
// 25% and 50%. The band at locus 3 occurs in population 3 alone, so it is private there. One group
// of three is 33% of the groups, which is over the 25% limit and within the 50% one, hence 0 and
// then 1 in the last two columns.
TEST(HandWorkedTable, BandPatterns) {
  const jobs::DiversityResults results = analyse(dataDir + "hand_worked.dat", settingsFor(Ploidy::diploid));
  // Band counts per locus: population 1: 3 1 0 5 0; 2: 3 4 0 3 1; 3: 1 1 5 1 4.
  const std::vector<std::vector<int32_t>> expected = {{3, 3, 0, 0, 0}, {4, 4, 0, 0, 0}, {5, 5, 1, 0, 1}};
  ASSERT_EQ(results.report.bands.size(), 3u);
  for (std::size_t g = 0; g < 3; ++g) {
    SCOPED_TRACE(g + 1);
    const BandsRow& row = results.report.bands[g];
    EXPECT_EQ((std::vector<int32_t>{row.bands, row.bandsFivePercent, row.privateBands, row.locallyCommon25,
                                    row.locallyCommon50}),
              expected[g]);
  }
}

// The values stand in pairs of a mean over the loci and its standard error, in the order the cases
// list them. A new field must go into the same place in every case, because they are filled by
// position.
struct DiversityCase {
  Ploidy ploidy;
  std::size_t group;  // 3: the mean row
  double naMean, naSe, ne, neSe, i, iSe, h, hSe, uh, uhSe, percent;
};

// In population 1 the five loci have 2, 2, 0, 1 and 0 alleles: two where the band varies, one
// where everybody has it, none where nobody has. The mean is 1, the variance 4/4 and the standard
// error 1/sqrt(5) = 0.447. Two of the five loci vary, which gives 40 percent.
TEST(HandWorkedTable, DiversityUnderBothPloidies) {
  const std::vector<DiversityCase> cases = {
      {Ploidy::diploid, 0, 1, 0.44721359549995794, 1.2203344948807720, 0.16828070324394936, 0.19895875652570916,
       0.13195405545461802, 0.13075308921343670, 0.091193865856890540, 0.14528121023715189, 0.10132651761876727, 40},
      {Ploidy::diploid, 1, 1.4, 0.4, 1.4604338958503924, 0.22708033071487630, 0.35603347374101203,
       0.15528084264005820, 0.24641016151377546, 0.11186101617792134, 0.28161161315860052, 0.12784116134619581, 60},
      {Ploidy::diploid, 2, 2, 0, 1.4911204058453144, 0.18493086936256083, 0.44897633925702430, 0.093776799554588045,
       0.28968453887172774, 0.079985271546049239, 0.31601949695097572, 0.087256659868417352, 100},
      {Ploidy::diploid, 3, 1.4666666666666667, 0.29059326290271157, 1.3906295988588263, 0.085607110886672934,
       0.33465618984124849, 0.072961037819055221, 0.22228259653297997, 0.047439104708205855, 0.24763744011557604,
       0.052133079591116318, 66.666666666666667},
      {Ploidy::haploid, 0, 1, 0.44721359549995794, 1.2787330316742081, 0.18507617058699318, 0.23468281810948886,
       0.14628177669047041, 0.16, 0.10119288512538814, 0.2, 0.12649110640673517, 40},
      {Ploidy::haploid, 1, 1.4, 0.4, 1.36, 0.14696938456699069, 0.33740108677128501, 0.13774341687502661, 0.225,
       0.091855865354369179, 0.3, 0.12247448713915890, 60},
      {Ploidy::haploid, 2, 2, 0, 1.4676923076923077, 0.083076923076923077, 0.48775180075200631, 0.037190591885701626,
       0.31111111111111111, 0.033333333333333333, 0.37333333333333333, 0.04, 100},
      {Ploidy::haploid, 3, 1.4666666666666667, 0.29059326290271157, 1.3688084464555053, 0.054725355321035332,
       0.35327856854426006, 0.073484801862965891, 0.23203703703703704, 0.043763690783586475, 0.29111111111111111,
       0.050234020246476957, 66.666666666666667},
  };
  for (const DiversityCase& c : cases) {
    SCOPED_TRACE((c.ploidy == Ploidy::diploid ? "diploid, row " : "haploid, row ") + std::to_string(c.group + 1));
    const jobs::DiversityResults results = analyse(dataDir + "hand_worked.dat", settingsFor(c.ploidy));
    const DiversityTable& table = results.report.diversity;
    // The mean row is taken over the three population rows, not over the 15 single values. For the
    // alleles, the means 1, 1.4 and 2 average 1.4667, and their spread gives the standard error
    // 0.2906.
    const DiversityRow& row = c.group < 3 ? table.rows[c.group] : table.mean;
    expectClose(row.alleles.mean, c.naMean, "Na");
    expectClose(row.alleles.se, c.naSe, "Na SE");
    expectClose(row.effectiveAlleles.mean, c.ne, "Ne");
    expectClose(row.effectiveAlleles.se, c.neSe, "Ne SE");
    expectClose(row.shannon.mean, c.i, "I");
    expectClose(row.shannon.se, c.iSe, "I SE");
    expectClose(row.heterozygosity.mean, c.h, "h");
    expectClose(row.heterozygosity.se, c.hSe, "h SE");
    expectClose(row.unbiased.mean, c.uh, "uh");
    expectClose(row.unbiased.se, c.uhSe, "uh SE");
    expectClose(row.percentPolymorphic, c.percent, "percent polymorphic");
    // Only the mean row is checked for these two: (5 + 4 + 6) / 3 individuals and 5 loci.
    if (c.group == 3) {
      expectClose(row.individuals, 5.0, "mean individuals");
      expectClose(row.loci, 5.0, "mean loci");
    }
  }
}

// For diploids a missing band means two null alleles, so q = sqrt(1 - b) and p = 1 - q. A band
// frequency of 0.6 gives q = sqrt(0.4) = 0.632. For haploids the band frequency is p itself.
TEST(HandWorkedTable, AlleleFrequenciesOfTheLociTable) {
  struct Case {
    Ploidy ploidy;
    // Group and locus count from 0 here, while the trace prints them from 1.
    std::size_t group;
    int32_t locus;
    double b, p, q;
  };
  const std::vector<Case> cases = {
      {Ploidy::diploid, 0, 0, 0.6, 0.36754446796632413, 0.63245553203367587},
      {Ploidy::diploid, 0, 1, 0.2, 0.10557280900008412, 0.89442719099991588},
      {Ploidy::diploid, 1, 4, 0.25, 0.13397459621556135, 0.86602540378443865},
      {Ploidy::diploid, 2, 2, 5.0 / 6, 0.59175170953613698, 0.40824829046386302},
      {Ploidy::diploid, 2, 4, 4.0 / 6, 0.42264973081037424, 0.57735026918962576},
      {Ploidy::diploid, 1, 1, 1, 1, 0},
      {Ploidy::haploid, 2, 0, 1.0 / 6, 1.0 / 6, 5.0 / 6},
      {Ploidy::haploid, 1, 0, 0.75, 0.75, 0.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("group " + std::to_string(c.group + 1) + ", locus " + std::to_string(c.locus + 1));
    const jobs::DiversityResults results = analyse(dataDir + "hand_worked.dat", settingsFor(c.ploidy));
    // The row is worked out again from the counts kept in the report, so one analysis can serve
    // any group and locus.
    const LocusRow row = locusRow(results.report.counts, c.group, c.locus, c.ploidy);
    expectClose(row.frequencies.bandFrequency, c.b, "b");
    expectClose(row.frequencies.p, c.p, "p");
    expectClose(row.frequencies.q, c.q, "q");
  }
}

// Gst is (Ht - Hs) / Ht and Nm is (1 - Gst) / (2 Gst). For diploids, (0.4060 - 0.2223) / 0.4060 =
// 0.4525 and 0.5475 / 0.9051 = 0.605. Hs equals the h of the mean row in the diversity table
// above. The 1972 distance is -ln I, so I = 0.7343 gives 0.3088, while the 1978 distance is lower
// in every case here because it corrects for the sample sizes.
TEST(HandWorkedTable, NeiDifferentiationAndDistances) {
  struct Case {
    Ploidy ploidy;
    double hs, ht, gst, nm;
    double identity[3], d1972[3], d1978[3];  // pairs (1,2), (1,3), (2,3)
  };
  const std::vector<Case> cases = {
      {Ploidy::diploid,
       0.22228259653297997,
       0.40603212549197934,
       0.45254923791154333,
       0.60485215334233210,
       {0.73431261525923548, 0.63830040335155220, 0.56093760852971759},
       {0.30882043469225335, 0.44894625480499969, 0.57814559438629511},
       {0.27647413934983767, 0.42162901834119820, 0.53533676560315554}},
      {Ploidy::haploid,
       0.23203703703703704,
       0.45660493827160494,
       0.49182100851696634,
       0.51663001649257834,
       {0.80560631582573277, 0.47324743384465699, 0.38776823484423574},
       {0.21616009770567035, 0.74813691131700573, 0.94734745070890282},
       {0.14087366846598319, 0.67640921596175056, 0.84912349028339249}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ploidy == Ploidy::diploid ? "diploid" : "haploid");
    const DiversityReport report = analyse(dataDir + "hand_worked.dat", settingsFor(c.ploidy)).report;
    expectClose(report.nei.hs, c.hs, "Hs");
    expectClose(report.nei.ht, c.ht, "Ht");
    expectClose(report.nei.gst, c.gst, "Gst");
    expectClose(report.nei.nm, c.nm, "Nm");
    ASSERT_EQ(report.distances.size(), 3u);
    // The pairs come with the first group outermost, and the three arrays of each case follow this
    // order.
    const std::pair<std::size_t, std::size_t> order[] = {{0, 1}, {0, 2}, {1, 2}};
    for (std::size_t k = 0; k < 3; ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(report.distances[k].first, order[k].first);
      EXPECT_EQ(report.distances[k].second, order[k].second);
      expectClose(report.distances[k].identity, c.identity[k], "I");
      expectClose(report.distances[k].distance1972, c.d1972[k], "D 1972");
      expectClose(report.distances[k].distance1978, c.d1978[k], "D 1978");
    }
  }
}

TEST(HandWorkedTable, LynchMilligan) {
  // q and H_j of each population at loci 1, 3 and 5, the loci with at least
  // one individual without the band everywhere.
  struct Case {
    int32_t present, scored;
    double q, h;
  };
  // With x the share without the band, q is sqrt(x) / (1 - V / (8 x x)), where V = x (1 - x) / N,
  // and H_j is 2q(1 - q) + (1 - x) / (2N). For 3 of 5, x = 0.4 and V = 0.048, so q = 0.6325 /
  // 0.9625 = 0.6571 and H_j = 0.4506 + 0.06 = 0.5106. Three populations at three loci make nine
  // pairs of counts, but 0 of 5 occurs at both loci 3 and 5.
  const std::vector<Case> loci = {
      {3, 5, 0.65709665665836454, 0.51064128093352786}, {0, 5, 1, 0},
      {3, 4, 0.55172413793103448, 0.58839922711058264}, {0, 4, 1, 0},
      {1, 4, 0.87514146066638011, 0.24978776897818958}, {1, 6, 0.91669047281199350, 0.16662698862432351},
      {5, 6, 0.45571902191314941, 0.56552283440378816}, {4, 6, 0.60245245480656602, 0.53456254456377265},
  };
  for (const Case& c : loci) {
    SCOPED_TRACE(std::to_string(c.present) + " of " + std::to_string(c.scored));
    const LynchMilliganLocus locus = lynchMilliganLocus(c.present, c.scored);
    expectClose(locus.q, c.q, "q");
    expectClose(locus.h, c.h, "H_j");
  }
  DiversitySettings settings = settingsFor(Ploidy::diploid);
  // A locus takes part only if each population has at least this many individuals without the
  // band. Locus 2 drops out because all 4 of population 2 have it, and locus 4 because all 5 of
  // population 1 do. The list holds loci counted from 0.
  settings.lmMinAbsent = 1;
  const LynchMilligan lm = analyse(dataDir + "hand_worked.dat", settings).report.lynchMilligan;
  EXPECT_EQ(lm.loci, (std::vector<int32_t>{0, 2, 4}));
  // H_T is the sum of H_W and H_B, and Fst is H_B / H_T: 0.0809 / 0.3715 = 0.2178.
  expectClose(lm.values.hw, 0.29061562717935382, "H_W");
  expectClose(lm.values.hb, 0.080920046606746532, "H_B");
  expectClose(lm.values.ht, 0.37153567378610035, "H_T");
  expectClose(lm.values.fst, 0.21779886109492041, "Fst");
  // The estimator ignores the ploidy of the other tables.
  settings.ploidy = Ploidy::haploid;
  expectClose(analyse(dataDir + "hand_worked.dat", settings).report.lynchMilligan.values.fst, 0.21779886109492041,
              "haploid Fst");

  // The fewest individuals without the band are 1 at locus 1, 1 at locus 3 and 2 at locus 5. A
  // limit of 2 therefore leaves locus 5 alone, and a limit of 3 leaves nothing.
  settings.lmMinAbsent = 2;
  EXPECT_EQ(analyse(dataDir + "hand_worked.dat", settings).report.lynchMilligan.loci, std::vector<int32_t>{4});
  settings.lmMinAbsent = 3;
  settings.permutations = 99;
  const jobs::DiversityResults none = analyse(dataDir + "hand_worked.dat", settings);
  EXPECT_TRUE(none.report.lynchMilligan.loci.empty());
  EXPECT_TRUE(std::isnan(none.report.lynchMilligan.values.fst));
  // 99 permutations were asked for, but without a locus there is no Fst to test, so none is run
  // and the count reported is 0. The text then points to the setting that would let loci in.
  EXPECT_EQ(none.report.lynchMilligan.test.permutations, 0);
  EXPECT_NE(none.text.find("a smaller K (--lm-min-absent)"), std::string::npos) << none.text;
  const std::string csv = formatDiversityCsv(none.report, DiversityTableKind::differentiation);
  EXPECT_NE(csv.find("\nlm_loci,0\nlm_hw,NA\nlm_hb,NA\nlm_ht,NA\nlm_fst,NA\nlm_fst_p,NA\npermutations,0\n"),
            std::string::npos)
      << csv;
}

// The five individuals of population 1 have genotypes held by 3, 1 and 1 of them, with squares
// adding up to 11. So G = 25/11 = 2.27, lambda = 1 - 11/25 = 0.56, and the corrected lambda is
// 0.56 x 5/4 = 0.7. E5 is (G - 1) / (exp(H) - 1) = 1.2727 / 1.5864 = 0.802.
TEST(HandWorkedTable, MultilocusGenotypes) {
  struct Case {
    std::size_t group;  // 3: the total row
    int64_t individuals;
    int32_t mlg;
    double emlg, se, shannon, g, simpson, corrected, evenness;
  };
  const std::vector<Case> cases = {
      {0, 5, 3, 3, 0, 0.95027053923323456, 2.2727272727272727, 0.56, 0.7, 0.80226917534027212},
      {1, 4, 3, 3, 0, 1.0397207708399180, 2.6666666666666667, 0.625, 0.83333333333333333, 0.91153026779671193},
      {2, 6, 6, 6, 0, 1.7917594692280550, 6, 0.83333333333333333, 1, 1},
      {3, 15, 12, 8.5494505494505495, 0.79320427682748936, 2.3959081192939288, 9.7826086956521739,
       0.89777777777777778, 0.96190476190476190, 0.88018292366390729},
  };
  const CloneTable table = analyse(dataDir + "hand_worked.dat", settingsFor(Ploidy::diploid)).report.clones;
  // The populations have fewer than 10 individuals, so each is taken whole: its expected number of
  // genotypes is the number it has, with standard error 0. Only the total, 15 individuals, is
  // really drawn down to 10, from 12 genotypes to an expected 8.55.
  EXPECT_EQ(table.rarefiedTo, 10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group + 1);
    // The total row treats all individuals as one group. No genotype is shared between
    // populations, so its 12 are the sum of 3, 3 and 6.
    const CloneRow& row = c.group < 3 ? table.rows[c.group] : table.total;
    EXPECT_EQ(row.individuals, c.individuals);
    EXPECT_EQ(row.genotypes, c.mlg);
    expectClose(row.expectedGenotypes, c.emlg, "eMLG");
    expectClose(row.expectedSe, c.se, "eMLG SE");
    expectClose(row.shannon, c.shannon, "H");
    expectClose(row.stoddartTaylor, c.g, "G");
    expectClose(row.simpson, c.simpson, "lambda");
    expectClose(row.simpsonCorrected, c.corrected, "corrected lambda");
    expectClose(row.evenness, c.evenness, "E5");
  }
}

TEST(Rarefaction, SmallCasesAgainstExactFractions) {
  // E = sum 1 - C(N - N_i, n)/C(N, n) and Heck's variance, in fractions.
  struct Case {
    std::vector<int64_t> counts;
    int64_t n;
    double expected, se;
  };
  // In the second case the draws of two from {a, a, b} are aa, ab and ab, with 1, 2 and 2
  // genotypes. The mean is 5/3 and the variance 3 - 25/9 = 2/9. In the third, of the 210 draws of
  // four, 5 miss the genotype held by three others' share...
  const std::vector<Case> cases = {
      {{1, 1, 1, 1}, 2, 2, 0},                                  // every draw finds two
      {{2, 1}, 2, 5.0 / 3, std::sqrt(2.0 / 9)},                 // {aa}: 1 of 3 draws
      {{5, 3, 1, 1}, 4, 2.6095238095238096, 0.6545843915215079},
      {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 12, 12, 0},  // all of them
      {{40, 30, 20, 10}, 10, 3.547134835253419, 0.5520858238276654},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.counts.size());
    const Rarefaction r = rarefy(c.counts, c.n);
    expectClose(r.expected, c.expected, "E");
    expectClose(r.se, c.se, "SE");
  }
}

// The limits 0.05 and 0.95 are both inside the polymorphic range. Neither has an exact binary
// form, so a test on computed frequencies could fall on either side at 38 of 40.
TEST(Thresholds, AreDecidedOnCounts) {
  struct Case {
    int32_t present, scored;
    PolymorphismRule rule;
    Ploidy ploidy;
    bool polymorphic;
  };
  const auto five = PolymorphismRule::fivePercent;
  // The diploid limits lie elsewhere in the band counts, as p = 1 - sqrt(1 - b). With 39 of 400, 1
  // - b = 0.9025 = 0.95 squared and p is exactly 0.05; with 399 of 400, 1 - b = 0.0025 and p is
  // exactly 0.95. At 1597 of 1600 p is about 0.957, just outside, and at 38 of 400 about 0.049.
  const std::vector<Case> cases = {
      {38, 40, five, Ploidy::haploid, true},   // 0.95 exactly
      {39, 40, five, Ploidy::haploid, false},
      {2, 40, five, Ploidy::haploid, true},    // 0.05 exactly
      {1, 40, five, Ploidy::haploid, false},
      {39, 400, five, Ploidy::diploid, true},  // b = 0.0975: p = 0.05
      {38, 400, five, Ploidy::diploid, false},
      {399, 400, five, Ploidy::diploid, true},  // b = 0.9975: p = 0.95
      {1597, 1600, five, Ploidy::diploid, false},
      {1, 40, PolymorphismRule::anyVariation, Ploidy::diploid, true},
      {40, 40, PolymorphismRule::anyVariation, Ploidy::diploid, false},
      {0, 40, PolymorphismRule::anyVariation, Ploidy::haploid, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.present) + " of " + std::to_string(c.scored));
    EXPECT_EQ(isPolymorphic(c.present, c.scored, c.rule, c.ploidy), c.polymorphic);
  }
  // 2 of 40 and 1 of 20 are exactly 5% and count as reaching it.
  EXPECT_TRUE(atLeastFivePercent(2, 40));
  EXPECT_FALSE(atLeastFivePercent(1, 40));
  EXPECT_TRUE(atLeastFivePercent(1, 20));
  EXPECT_FALSE(atLeastFivePercent(0, 1));
}

// An individual with a missing state at a locus must count there as if its record were absent.
// Each locus of the set with gaps is compared with a file holding that locus alone, without the
// records missing at it.
TEST(MissingStates, EqualTheRecordsDeletedAtTheirLocus) {
  MissingDataChoice missing;
  missing.code = 9;
  // Keeps every locus in, however many states it lacks, so that the four loci can be matched with
  // the four files.
  missing.maxMissingPerMarker = 100;
  for (Ploidy ploidy : {Ploidy::diploid, Ploidy::haploid}) {
    SCOPED_TRACE(ploidy == Ploidy::diploid ? "diploid" : "haploid");
    const DiversityReport withGaps = analyse(dataDir + "missing.dat", settingsFor(ploidy), true, missing).report;
    ASSERT_EQ(withGaps.counts.locusCount, 4);
    double hSum[3] = {0, 0, 0};
    for (int32_t l = 0; l < 4; ++l) {
      SCOPED_TRACE("locus " + std::to_string(l + 1));
      const DiversityReport deleted =
          analyse(dataDir + "missing_locus_" + std::to_string(l + 1) + ".dat", settingsFor(ploidy)).report;
      ASSERT_EQ(deleted.counts.groupCount(), 3u);
      for (std::size_t g = 0; g < 3; ++g) {
        const LocusRow a = locusRow(withGaps.counts, g, l, ploidy);
        // The file has a single locus, so its index is 0 whatever locus of the full set it stands
        // for.
        const LocusRow b = locusRow(deleted.counts, g, 0, ploidy);
        // Compared exactly and not within the tolerance: both sides start from the same
        // whole-number counts, so any difference means the counts differ.
        EXPECT_EQ(a.scored, b.scored);
        EXPECT_EQ(a.frequencies.p, b.frequencies.p);
        EXPECT_EQ(a.frequencies.q, b.frequencies.q);
        EXPECT_EQ(a.diversity.heterozygosity, b.diversity.heterozygosity);
        EXPECT_EQ(a.diversity.shannon, b.diversity.shannon);
        EXPECT_EQ(a.diversity.effectiveAlleles, b.diversity.effectiveAlleles);
        // Two NaN values never compare equal, so whether the value exists is compared first and
        // the value only where there is one.
        EXPECT_EQ(std::isnan(a.diversity.unbiased), std::isnan(b.diversity.unbiased));
        if (!std::isnan(b.diversity.unbiased)) {
          EXPECT_EQ(a.diversity.unbiased, b.diversity.unbiased);
        }
        hSum[g] += b.diversity.heterozygosity;
        EXPECT_EQ(withGaps.bands[g].bands > 0, true);
      }
    }
    // h exists at all four loci, so the mean of a row must be the sum over the single-locus files
    // divided by 4.
    for (std::size_t g = 0; g < 3; ++g) expectClose(withGaps.diversity.rows[g].heterozygosity.mean, hSum[g] / 4, "h");
    // Population 2 has one individual scored at locus 2: haploid uh leaves that locus out.
    EXPECT_EQ(withGaps.diversity.rows[1].unbiasedLoci, ploidy == Ploidy::haploid ? 3 : 4);
  }
}

TEST(MissingStates, DistancesUseTheLociScoredInBoth) {
  // Population 2 has one haploid individual scored at locus 2: Nei 1978 is NA for its pairs.
  MissingDataChoice missing;
  missing.code = 9;
  missing.maxMissingPerMarker = 100;
  const DiversityReport haploid = analyse(dataDir + "missing.dat", settingsFor(Ploidy::haploid), true, missing).report;
  ASSERT_EQ(haploid.distances.size(), 3u);
  // Pair 0 is populations 1 and 2, pair 1 is populations 1 and 3. Only the first involves
  // population 2, and only its 1978 distance needs the sample size correction that one haploid
  // individual cannot give.
  EXPECT_EQ(haploid.distances[0].gap1978, DistanceGap::singleIndividual);
  EXPECT_TRUE(std::isnan(haploid.distances[0].distance1978));
  EXPECT_FALSE(std::isnan(haploid.distances[0].distance1972));
  EXPECT_EQ(haploid.distances[1].gap1978, DistanceGap::none);
  const jobs::DiversityResults diploid = analyse(dataDir + "missing.dat", settingsFor(Ploidy::diploid), true, missing);
  // A diploid individual carries two alleles, enough for the correction, so the same data leave no
  // gap.
  EXPECT_EQ(diploid.report.distances[0].gap1978, DistanceGap::none);
  EXPECT_NE(diploid.text.find("The missing-data filter kept 4 of 4 loci and 11 of 11 individuals"),
            std::string::npos)
      << diploid.text;
}

TEST(EmptyPopulations, ShowNoIndividualsAndTakeNoPart) {
  TemporaryDirectory directory;
  const std::string path = directory.file("gap.dat");
  // Population 2 has no individuals.
  testing::writeFile(path, "6 3\n1 0\n1 1 0 1\n1 1 1 0\n1 0 0 1\n3 0 1 1\n3 0 1 0\n3 1 1 1\n");
  const jobs::DiversityResults results = analyse(path, settingsFor(Ploidy::diploid, 99));
  const DiversityReport& report = results.report;
  // The number without records keeps its place as a group, so group indexes still follow the
  // population numbers.
  ASSERT_EQ(report.counts.groupCount(), 3u);
  // The empty field after the number is the name, which this data set does not have.
  EXPECT_EQ(formatDiversityCsv(report, DiversityTableKind::bands).substr(0, 200).find("\n2,,0,NA,NA,NA,NA,NA\n") !=
                std::string::npos,
            true);
  // Only the pair of populations 1 and 3 is left, at indexes 0 and 2.
  ASSERT_EQ(report.distances.size(), 1u);
  EXPECT_EQ(report.distances[0].first, 0u);
  EXPECT_EQ(report.distances[0].second, 2u);
  EXPECT_EQ(report.lynchMilligan.groupsWithIndividuals, 2);
  EXPECT_TRUE(std::isnan(report.diversity.rows[1].heterozygosity.mean));
  // The mean is taken over the populations that have individuals: (3 + 3) / 2 = 3, where dividing
  // by all three groups would give 2.
  expectClose(report.diversity.mean.individuals, 3, "mean individuals");
  EXPECT_TRUE(std::isnan(report.clones.rows[1].shannon));
  EXPECT_EQ(report.clones.total.individuals, 6);
  const std::string diversityCsv = formatDiversityCsv(report, DiversityTableKind::diversity);
  EXPECT_NE(diversityCsv.find("\n2,,0,NA,NA,NA,NA,NA,NA,NA,NA,NA,NA,NA,NA\n"), std::string::npos) << diversityCsv;
  ASSERT_FALSE(results.notes.empty());
  EXPECT_NE(results.notes.back().find("population 2 has no individuals"), std::string::npos) << results.notes.back();
  EXPECT_NE(results.text.find("NA: no individuals"), std::string::npos);
}

// Dropping the population column turns the three-level example into a two-level set of regions.
// Grouping the original by region must then give every table of the new set, permutation results
// included.
TEST(Grouping, ByRegionEqualsTheRegionsAsPopulations) {
  const std::string three = testing::readFile(std::string(VELMORA_SOURCE_DIR) + "/examples/three_level.dat");
  // The same records with the region as the population: "r,p,states" becomes "r,states".
  std::string two;
  std::size_t line = 0;
  // The step is taken at the end of the body, past the line feed just found. A last line without
  // one ends at the end of the text.
  for (std::size_t at = 0; at < three.size();) {
    std::size_t end = three.find('\n', at);
    if (end == std::string::npos) end = three.size();
    std::string text = three.substr(at, end - at);
    // The first two lines are the header and hold no records, so they are copied unchanged.
    if (line >= 2 && !text.empty()) {
      const std::size_t first = text.find(',');
      const std::size_t second = text.find(',', first + 1);
      // The second part starts at the second comma, so "1,2,0,1" becomes "1" and ",0,1", that is
      // "1,0,1".
      text = text.substr(0, first) + text.substr(second);
    }
    two += text + "\n";
    at = end + 1;
    ++line;
  }
  TemporaryDirectory directory;
  testing::writeFile(directory.file("regions.dat"), two);
  DiversitySettings byRegion = settingsFor(Ploidy::diploid, 199);
  byRegion.groupBy = GroupBy::region;
  byRegion.lmMinAbsent = 1;
  const DiversityReport regions = analyse(std::string(VELMORA_SOURCE_DIR) + "/examples/three_level.dat", byRegion,
                                          false).report;
  // A copy, so that seed, permutations and the Lynch-Milligan limit are the same and only the
  // grouping differs.
  DiversitySettings asPopulations = byRegion;
  asPopulations.groupBy = GroupBy::population;
  const DiversityReport populations = analyse(directory.file("regions.dat"), asPopulations).report;
  ASSERT_EQ(regions.counts.groupCount(), 2u);
  for (DiversityTableKind kind : diversityTableKinds) {
    SCOPED_TRACE(diversityTableName(kind));
    std::string csv = formatDiversityCsv(regions, kind);
    // The tables name the kind of group in their text, which is the one difference allowed. The
    // loop ends because the word put in does not contain the word looked for.
    for (std::size_t at; (at = csv.find("region")) != std::string::npos;) csv.replace(at, 6, "population");
    EXPECT_EQ(csv, formatDiversityCsv(populations, kind));
  }
}

// The permutations are divided among the threads, so the draws of each one must not depend on
// which thread runs it. The single-threaded run is the reference for 2 and 8 threads.
TEST(FstPermutations, GiveTheSamePOnAnyNumberOfThreads) {
  MissingDataChoice missing;
  missing.code = 9;
  missing.maxMissingPerMarker = 100;
  struct Case {
    const char* file;
    MissingDataChoice missing;
  };
  // The second set leaves population 2 with one individual scored at a
  // locus, so many permutations leave it with none there.
  for (const Case& c : {Case{"reference.dat", {}}, Case{"missing.dat", missing}}) {
    SCOPED_TRACE(c.file);
    DiversitySettings settings = settingsFor(Ploidy::diploid, 499);
    settings.seed = 12345;
    // With a limit of 0 no locus is left out for having too few individuals without the band.
    settings.lmMinAbsent = 0;
    const LynchMilligan one = analyse(dataDir + c.file, settings, true, c.missing, 1).report.lynchMilligan;
    // Makes sure the test was really run, since two runs without permutations would agree as well.
    ASSERT_EQ(one.test.permutations, 499);
    EXPECT_GT(one.test.pValue, 0.0);
    EXPECT_LE(one.test.pValue, 1.0);
    for (int threads : {2, 8}) {
      SCOPED_TRACE(threads);
      const LynchMilligan other = analyse(dataDir + c.file, settings, true, c.missing, threads).report.lynchMilligan;
      // The count of permutations that reach the observed Fst is a whole number, so a single
      // permutation drawn differently can show here.
      EXPECT_EQ(other.test.atLeastObserved, one.test.atLeastObserved);
      EXPECT_EQ(other.values.fst, one.values.fst);
    }
  }
}

TEST(FstPermutations, FindDifferentiationAndItsAbsence) {
  TemporaryDirectory directory;
  // Two populations fixed for opposite bands at every locus: no permutation reaches Fst.
  std::string apart = "20 4\n1 0\n";
  for (int i = 0; i < 10; ++i) apart += "1 1 1 0 0\n";
  for (int i = 0; i < 10; ++i) apart += "2 0 0 1 1\n";
  testing::writeFile(directory.file("apart.dat"), apart);
  DiversitySettings settings = settingsFor(Ploidy::diploid, 199);
  // Needed here: at each locus one of the populations has the band in all ten individuals, so a
  // limit of 1 would leave no locus to test.
  settings.lmMinAbsent = 0;
  const LynchMilligan lm = analyse(directory.file("apart.dat"), settings).report.lynchMilligan;
  EXPECT_EQ(lm.test.atLeastObserved, 0);
  // The observed data count as one arrangement of their own, so with none of 199 permutations
  // reaching it p is (0 + 1) / (199 + 1), the smallest value possible.
  expectClose(lm.test.pValue, 1.0 / 200, "p");
  // Identical populations: every permutation is the observed data, all ties.
  std::string same = "8 2\n1 0\n";
  // Each population has the first band in 2 of 4 individuals and the second in none. No division
  // of these records is more even, so a shuffle can only match it or move the populations apart.
  for (int p = 1; p <= 2; ++p) same += std::to_string(p) + " 1 0\n" + std::to_string(p) + " 1 0\n" +
                                       std::to_string(p) + " 0 0\n" + std::to_string(p) + " 0 0\n";
  testing::writeFile(directory.file("same.dat"), same);
  const LynchMilligan tied = analyse(directory.file("same.dat"), settings).report.lynchMilligan;
  EXPECT_GT(tied.test.pValue, 0.05);
}

// Covers what the permutation test above does not: the whole printed text and every table, byte
// for byte.
TEST(DiversityJob, TextAndTablesDoNotDependOnTheThreadCount) {
  DiversitySettings settings = settingsFor(Ploidy::diploid, 299);
  settings.lmMinAbsent = 1;
  const jobs::DiversityResults one = analyse(dataDir + "reference.dat", settings, true, {}, 1);
  const jobs::DiversityResults many = analyse(dataDir + "reference.dat", settings, true, {}, 7);
  EXPECT_EQ(one.text, many.text);
  for (DiversityTableKind kind : diversityTableKinds) {
    SCOPED_TRACE(diversityTableName(kind));
    EXPECT_EQ(formatDiversityCsv(one.report, kind), formatDiversityCsv(many.report, kind));
  }
}

TEST(DiversityJob, RefusesRegionsOfTwoLevelsAndStopsWhenAsked) {
  DiversitySettings byRegion = settingsFor(Ploidy::diploid);
  byRegion.groupBy = GroupBy::region;
  // The file is read as two-level data, which has populations but no regions to group by.
  EXPECT_THROW(analyse(dataDir + "hand_worked.dat", byRegion), AnalysisRefused);

  jobs::DiversityRequest request;
  request.source.dataFilePath = dataDir + "reference.dat";
  // So many that plenty are still to do when the stop arrives.
  request.settings.permutations = 100000;
  std::stop_source stop;
  AnalysisControl control;
  control.stop = stop.get_token();
  // Asked to stop once the permutations have begun.
  control.progress = [&](const std::string& stage, int64_t, int64_t) {
    // The stage is recognised by its exact name. If that name changed, no stop would be requested,
    // the job would run to its end and the expected exception would not come.
    if (stage == "Fst permutations") stop.request_stop();
  };
  // The permutation stage is reached only if some locus passes this limit, and the stop depends on
  // reaching it.
  request.settings.lmMinAbsent = 1;
  EXPECT_THROW(jobs::runDiversityJob(request, control), AnalysisCancelled);
}

}  // namespace
}  // namespace velmora::diversity
