// SPDX-License-Identifier: GPL-3.0-or-later
// The parser and the help of velmora-diversity.
#include "cli/diversity/diversity_command_line.h"

#include "analysis/jobs/diversity_options.h"
#include "analysis/jobs/option_rules.h"
#include "cli/common/option_scan.h"
#include "prep/missing_data.h"

namespace velmora::cli {

namespace {

// Turns the arguments of velmora-diversity into a request for the analysis, and holds the help
// text that describes them. Values are judged one at a time during the scan and written straight
// into the request; rules that link two options wait until the scan is over, so the options may
// come in any order. The first problem found becomes the usage error, and no data is read here.
constexpr auto usageError = &cli::usageErrorOf<DiversityCommandLine>;

}  // namespace

// A successful return holds the data source, the settings, the thread count and the table chosen
// for CSV. The checks after the scan run from the options to the operand, so a line with several
// mistakes reports the option first.
DiversityCommandLine parseDiversityCommandLine(const std::vector<std::string>& arguments) {
  using namespace diversity;
  DiversityCommandLine commandLine;
  // These references point into `commandLine`, so what the scan stores through them is already in
  // the object that is returned.
  jobs::DataSetSource& source = commandLine.request.source;
  DiversitySettings& settings = commandLine.request.settings;
  // The choice of levels is kept as a bool, which has no state for "not given"; this flag supplies
  // it.
  bool levelsGiven = false;
  std::string missingOptionGiven;  // the last option that has no use without --missing-code
  const OptionScan scan = scanOptions(
      arguments, {},
      {"--levels", "--missing-code", "--max-missing", "--max-missing-individual", "--labels", "--by", "--ploidy",
       "--polymorphic", "--lm-min-absent", "--permutations", "--seed", "--threads", "--csv"},
      [&](const std::string& name, const std::string& value) -> std::string {
        if (name == "--levels") {
          if (value != "2" && value != "3") return "--levels must be 2 or 3, not '" + value + "'";
          // "2" gives true and "3" gives false; the comparison above has already refused
          // everything else, including "02".
          source.twoLevelAnalysis = value == "2";
          levelsGiven = true;
        } else if (name == "--missing-code") {
          // The missing-data options are velmora-prep's, read by the same functions.
          const std::optional<int32_t> code = parseMissingCode(value);
          if (!code) return "--missing-code must be a whole number from -32768 to 32767, not '" + value + "'";
          source.missingData.code = code;
        } else if (name == "--max-missing" || name == "--max-missing-individual") {
          const std::optional<double> percent = parseMissingPercent(value);
          // The conditional in parentheses below yields the chosen field itself, not a copy, so
          // the one assignment sets either the marker limit or the individual limit.
          if (!percent) return name + " must be a percentage from 0 to 100, not '" + value + "'";
          (name == "--max-missing" ? source.missingData.maxMissingPerMarker
                                   : source.missingData.maxMissingPerIndividual) = *percent;
          // The help gives 5 as the default, so `--max-missing 5` leaves the same number as no
          // option at all. The flag keeps the two cases apart.
          if (name == "--max-missing") source.missingData.maxMissingPerMarkerChosen = true;
          // The later option replaces the earlier one: with both limits given and no code, the
          // message names whichever came last.
          missingOptionGiven = name;
        } else if (name == "--labels") {
          if (value.empty()) return "--labels needs a file";
          source.labelsPath = value;
        } else if (name == "--by") {
          // The read functions used from here on share one contract: they store an accepted value
          // in the field passed to them and return the message for a bad one. Their result is
          // passed on unchanged as the answer to the scan.
          return jobs::readGroupBy(value, settings.groupBy);
        } else if (name == "--ploidy") {
          return jobs::readPloidy(value, settings.ploidy);
        } else if (name == "--polymorphic") {
          return jobs::readPolymorphism(value, settings.polymorphism);
        } else if (name == "--lm-min-absent") {
          return jobs::readLmMinAbsent(value, settings.lmMinAbsent);
        } else if (name == "--permutations") {
          return jobs::readPermutations(value, settings.permutations);
        } else if (name == "--seed") {
          return jobs::readSeed(value, settings.seed);
        } else if (name == "--threads") {
          // The thread count is kept outside the request because it affects how the work is done
          // and not its numbers: the same seed gives the same p with any number of threads.
          return jobs::readThreads(value, commandLine.threadCount);
        } else {
          // Only --csv reaches this branch, as the twelve other names in the list are handled
          // above. An option added to the list without a branch would be read as a table name.
          return jobs::readDiversityTable(value, commandLine.csvTable);
        }
        // An empty string tells the scan that the value was accepted.
        return {};
      });
  // This has to come before the check for --levels, or a line that only asks for the help would be
  // refused for lacking it.
  if (cli::endedBeforeOperands(scan, commandLine)) return commandLine;
  // Tested after the scan, so `--max-missing 10 --missing-code -1` is accepted although the limit
  // comes first. The test asks whether a code is held, not whether it differs from zero.
  if (!missingOptionGiven.empty() && !source.missingData.code) return usageError(missingOptionGiven + " needs --missing-code");
  // This must precede the region check, because `twoLevelAnalysis` says nothing about the user's
  // data until --levels has been read.
  if (!levelsGiven) return usageError("--levels 2 or --levels 3 is required");
  // Two-level records carry a population and its states but no region, so there would be nothing
  // to group by.
  if (settings.groupBy == GroupBy::region && source.twoLevelAnalysis) {
    return usageError("--by region needs a three-level data set (--levels 3)");
  }
  // None and too many get different messages: two file names give "expected one DATAFILE, got 2
  // operands".
  if (scan.operands.size() != 1) {
    return usageError(scan.operands.empty() ? "no data file given"
                                            : "expected one DATAFILE, got " + std::to_string(scan.operands.size()) +
                                                  " operands");
  }
  // Only the name is stored; whether the file exists and can be read shows when the analysis opens
  // it.
  source.dataFilePath = scan.operands[0];
  return commandLine;
}

// The text repeats option names, defaults, table names and column headings that are defined
// elsewhere, so a change there has to be carried over by hand. Long column lists are broken at the
// line width, even inside a name: "lcomm" at the end of one line and "_25" on the next are the
// single column lcomm_25.
std::string diversityUsageText() {
  // The diploid limits given for --polymorphic 5 follow from the formulas at the top of the text.
  // For p = 0.05, q is 0.95 and x = q^2 = 0.9025, so b = 1 - x = 0.0975; for p = 0.95, q is 0.05,
  // x is 0.0025 and b is 0.9975. The permutation p counts the observed arrangement as one more:
  // with 999 permutations of which 4 reach the observed Fst, it is 5 / 1000 = 0.005, and it can
  // never be 0.
  return "Usage: velmora-diversity --levels 2|3 [--missing-code C] [--max-missing P]\n"
         "                         [--max-missing-individual P] [--labels LABELS.csv]\n"
         "                         [--by population|region] [--ploidy diploid|haploid]\n"
         "                         [--polymorphic all|5] [--lm-min-absent K]\n"
         "                         [--permutations N] [--seed S] [--threads T]\n"
         "                         [--csv TABLE] DATAFILE\n"
         "\n"
         "Genetic diversity and differentiation of a data set of dominant markers (the\n"
         "first table of an AFLP, RAPD or ISSR paper), read and filtered as velmora-prep\n"
         "reads it. Per locus and population: N the individuals scored there (missing\n"
         "states left out, locus by locus), b the share of them with the band, x = 1 - b;\n"
         "diploid (the default, Hardy-Weinberg assumed): q = sqrt(x), p = 1 - q; haploid:\n"
         "p = b, q = x. Means are over the loci scored in the population, SE = sample SD /\n"
         "sqrt(loci). Populations without individuals take no part in any mean, pair or\n"
         "count; their rows show 0 individuals and NA. Undefined values are NA, explained\n"
         "beneath each table; an infinite distance is Inf. Thresholds (5 %, 25 %, 50 %,\n"
         "0.05 <= p <= 0.95) are decided on the counts: 38 of 40 is 0.95.\n"
         "\n"
         "Tables (all in the text; --csv TABLE prints one as CSV):\n"
         "  bands            population,name,individuals,bands,bands_5,private_bands,lcomm\n"
         "                   _25,lcomm_50: loci with b > 0, with b >= 0.05, private (b > 0\n"
         "                   here, b = 0 in every other population), locally common (b >=\n"
         "                   0.05 here, b > 0 in at most 25 % or 50 % of the populations)\n"
         "  diversity        population,name,individuals,loci,na,na_se,ne,ne_se,i,i_se,h,h\n"
         "                   _se,uh,uh_se,percent_polymorphic and the row mean (over the\n"
         "                   populations, SE over them): Na = [b > 0] + [0 < b < 1] (a\n"
         "                   locus without the band counts 0, as the most used spreadsheet\n"
         "                   tool gives it), Ne = 1/(p^2 + q^2), I = -(p ln p + q ln q), h\n"
         "                   = 1 - p^2 - q^2, uh = 2N/(2N - 1) h (haploid N/(N - 1) h: NA\n"
         "                   for N = 1, left out of the mean)\n"
         "  loci             population,name,locus,n,band_frequency,p,q,ne,i,h,uh: a row\n"
         "                   per population and locus (the marker's number in the data\n"
         "                   file)\n"
         "  differentiation  statistic,value: hs,ht,gst,nm (Nei 1973: Ht = 1 - pbar^2 -\n"
         "                   qbar^2, Gst = (Ht - Hs)/Ht, Nm = 0.5 (1 - Gst)/Gst),\n"
         "                   lm_loci,lm_hw,lm_hb,lm_ht,lm_fst,lm_fst_p,permutations (Lynch\n"
         "                   & Milligan 1994 as AFLP-SURV, diploid whatever --ploidy says)\n"
         "  distances        population_1,name_1,population_2,name_2,nei_identity,nei_1972\n"
         "                   ,nei_1978: Nei's identity and distance (1972) and the\n"
         "                   unbiased distance (1978, negative values printed as they are)\n"
         "                   over the loci scored in both\n"
         "  clones           population,name,individuals,mlg,emlg,emlg_se,shannon,stoddart\n"
         "                   _taylor,simpson,simpson_corrected,evenness and the row total:\n"
         "                   the fingerprints as multilocus genotypes; eMLG by rarefaction\n"
         "                   to the smallest population, at least 10\n"
         "  nei1972-matrix   the 1972 (or 1978) distances as a square matrix, as R's\n"
         "  nei1978-matrix   write.csv(as.matrix(d)) writes one: the numbers of the\n"
         "                   populations with individuals as the first row and column,\n"
         "                   0 on the diagonal; velmora-mantel --genetic-matrix reads it\n"
         "\n"
         "Options:\n"
         "  --levels 2|3              two-level (population, states) or three-level\n"
         "                            (region, population, states) records (required)\n"
         "  --missing-code C          a state equal to C was not scored: it counts at its\n"
         "                            locus neither as a band nor as an absence\n"
         "  --max-missing P           leave out markers with more than P percent missing\n"
         "                            over all individuals (default 5)\n"
         "  --max-missing-individual P\n"
         "                            then individuals with more than P percent of the\n"
         "                            kept markers missing (default 100: none); both as\n"
         "                            for velmora-prep\n"
         "  --labels FILE             the labels file of the data set: the tables name the\n"
         "                            populations (and regions) in their name columns\n"
         "  --by population|region    the groups of every table (default population);\n"
         "                            region needs --levels 3 and heads the tables\n"
         "                            'region'\n"
         "  --ploidy diploid|haploid  how p and q follow from b (default diploid)\n"
         "  --polymorphic all|5       a polymorphic locus: 0 < b < 1 (all, the default),\n"
         "                            or 0.05 <= p <= 0.95 (5; diploid: b from 0.0975 to\n"
         "                            0.9975)\n"
         "  --lm-min-absent K         Lynch & Milligan: only the loci where every\n"
         "                            population has at least K individuals without the\n"
         "                            band (default 3)\n"
         "  --permutations N          permutations of individuals among populations (sizes\n"
         "                            kept) to test Fst, 0 to 100000000 (default 999); p =\n"
         "                            (1 + permuted Fst >= Fst) / (1 + N)\n"
         "  --seed S                  seed of the permutations (default 1); the same seed\n"
         "                            gives the same p whatever the number of threads\n"
         "  --threads T               threads to use (default: every core)\n"
         "  --csv TABLE               print table TABLE alone as CSV: bands, diversity,\n"
         "                            loci, differentiation, distances, clones,\n"
         "                            nei1972-matrix or nei1978-matrix (notes go to\n"
         "                            standard error)\n"
         "  --help                    show this text\n"
         "  --version                 show the version\n"
         "\n"
         "Exit status: 0 done, 1 a data set (or labels file) that cannot be read or\n"
         "analysed (the message says where), 2 a bad command line.\n";
}

}  // namespace velmora::cli
