// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-diversity: its parsing, and the program run whole (tables as CSV
// with their headers, grouping by region, labels, exit status, messages).
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/diversity/diversity_command_line.h"
#include "support/program_runs.h"
#include "support/test_support.h"

namespace velmora::cli {
namespace {

using diversity::DiversityTableKind;
using diversity::GroupBy;
using diversity::Ploidy;
using diversity::PolymorphismRule;
using testing::linesOf;
using testing::ProgramRun;
using testing::TemporaryDirectory;

// The parsing tests call parseDiversityCommandLine in-process and check the request it returns.
// The program tests start the built executable through a shell with run() and judge it by exit
// status, standard output and standard error. The executable and the source tree come from macros
// that the build must define. The strings here are shared by the tests and stay constant, and
// input made for one test goes into its own TemporaryDirectory. Several expected numbers follow
// from the example and test data files, so changing those files changes the results expected here.
const std::string program = VELMORA_DIVERSITY_PROGRAM;
const std::string source = VELMORA_SOURCE_DIR;
// The single quotes belong to the value, because it is pasted into a shell command: a source path
// with spaces then stays one argument. It is built from source, which must therefore be defined
// above it.
const std::string threeLevel = "'" + source + "/examples/three_level.dat'";
const std::string labels = "'" + source + "/tests/data/diversity/three_level_labels.csv'";

TEST(DiversityParsing, DefaultsAndEveryOption) {
  DiversityCommandLine line = parseDiversityCommandLine({"--levels", "2", "data.dat"});
  ASSERT_EQ(line.action, DiversityCommandLine::Action::run) << line.error;
  // This refers into line, which is assigned again below. The default values must all be checked
  // before that second parse, since afterwards the same reference shows the new request.
  const jobs::DiversityRequest& defaults = line.request;
  EXPECT_EQ(defaults.source.dataFilePath, "data.dat");
  EXPECT_TRUE(defaults.source.twoLevelAnalysis);
  EXPECT_FALSE(defaults.source.missingData.code);
  EXPECT_TRUE(defaults.source.labelsPath.empty());
  EXPECT_EQ(defaults.settings.groupBy, GroupBy::population);
  EXPECT_EQ(defaults.settings.ploidy, Ploidy::diploid);
  EXPECT_EQ(defaults.settings.polymorphism, PolymorphismRule::anyVariation);
  EXPECT_EQ(defaults.settings.lmMinAbsent, 3);
  EXPECT_EQ(defaults.settings.permutations, 999);
  EXPECT_EQ(defaults.settings.seed, 1u);
  // The count is 0 when --threads is absent, although an explicit --threads 0 is a usage error in
  // the next test. So 0 here can only mean that no number was given.
  EXPECT_EQ(line.threadCount, 0u);
  EXPECT_FALSE(line.csvTable);

  // Both spellings, "--name=value" and "--name value", are mixed on purpose. A value may start
  // with a dash, as -1 does after --missing-code, and "--" ends the options, so that -data.dat is
  // taken as the data file.
  line = parseDiversityCommandLine({"--levels=3", "--missing-code", "-1", "--max-missing", "12.5",
                                    "--max-missing-individual=40", "--labels", "l.csv", "--by", "region", "--ploidy",
                                    "haploid", "--polymorphic", "5", "--lm-min-absent", "0", "--permutations=0",
                                    "--seed", "18446744073709551615", "--threads", "8", "--csv", "clones", "--",
                                    "-data.dat"});
  ASSERT_EQ(line.action, DiversityCommandLine::Action::run) << line.error;
  const jobs::DiversityRequest& all = line.request;
  EXPECT_FALSE(all.source.twoLevelAnalysis);
  EXPECT_EQ(all.source.missingData.code, -1);
  // 12.5 and 40 are exact in binary floating point, so comparing them for equality is sound.
  EXPECT_EQ(all.source.missingData.maxMissingPerMarker, 12.5);
  EXPECT_EQ(all.source.missingData.maxMissingPerIndividual, 40);
  EXPECT_EQ(all.source.labelsPath, "l.csv");
  EXPECT_EQ(all.settings.groupBy, GroupBy::region);
  EXPECT_EQ(all.settings.ploidy, Ploidy::haploid);
  EXPECT_EQ(all.settings.polymorphism, PolymorphismRule::fivePercent);
  EXPECT_EQ(all.settings.lmMinAbsent, 0);
  EXPECT_EQ(all.settings.permutations, 0);
  // This is 2^64 - 1, the largest 64-bit unsigned value. A seed that passed through a signed or
  // floating-point type on its way would not come back equal.
  EXPECT_EQ(all.settings.seed, 18446744073709551615ull);
  EXPECT_EQ(line.threadCount, 8u);
  EXPECT_EQ(line.csvTable, DiversityTableKind::clones);
  EXPECT_EQ(all.source.dataFilePath, "-data.dat");

  // Neither call gives --levels, and the first has a data file that would otherwise lead to the
  // "no levels" error. Help and version are answered before the required arguments are checked.
  EXPECT_EQ(parseDiversityCommandLine({"d", "--help"}).action, DiversityCommandLine::Action::help);
  EXPECT_EQ(parseDiversityCommandLine({"--version"}).action, DiversityCommandLine::Action::version);
}

TEST(DiversityParsing, UsageErrors) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    const char* message;  // a part of the error
  };
  // Each list has a single fault, so the message can only come from the check named. For instance,
  // "bad percent" supplies --missing-code, as a percentage without a code is an error of its own.
  // The "unknown table" case spells out the whole list of table names in order, so a new or
  // renamed table must be added there too.
  const std::vector<Case> cases = {
      {"no levels", {"d"}, "--levels 2 or --levels 3 is required"},
      {"bad levels", {"--levels", "4", "d"}, "--levels must be 2 or 3"},
      {"no data file", {"--levels", "2"}, "no data file given"},
      {"two data files", {"--levels", "2", "d", "e"}, "expected one DATAFILE"},
      {"regions of two levels", {"--levels", "2", "--by", "region", "d"}, "--by region needs a three-level"},
      {"unknown grouping", {"--levels", "3", "--by", "site", "d"}, "--by takes population or region"},
      {"percent without code", {"--levels", "2", "--max-missing", "10", "d"}, "--max-missing needs --missing-code"},
      {"bad code", {"--levels", "2", "--missing-code", "x", "d"}, "--missing-code must be a whole number"},
      {"bad percent", {"--levels", "2", "--missing-code", "9", "--max-missing-individual", "101", "d"},
       "--max-missing-individual must be a percentage"},
      {"bad ploidy", {"--levels", "2", "--ploidy", "triploid", "d"}, "--ploidy takes diploid or haploid"},
      {"bad rule", {"--levels", "2", "--polymorphic", "1", "d"}, "--polymorphic takes all or 5"},
      {"negative K", {"--levels", "2", "--lm-min-absent", "-1", "d"}, "--lm-min-absent takes"},
      {"too many permutations", {"--levels", "2", "--permutations", "100000001", "d"}, "--permutations takes"},
      {"no threads", {"--levels", "2", "--threads", "0", "d"}, "--threads takes"},
      {"bad seed", {"--levels", "2", "--seed", "-1", "d"}, "--seed takes"},
      {"unknown table",
       {"--levels", "2", "--csv", "all", "d"},
       "--csv takes bands, diversity, loci, differentiation, distances, clones, nei1972-matrix or nei1978-matrix, "
       "not 'all'"},
      {"unknown option", {"--levels", "2", "--fast", "d"}, "unknown option '--fast'"},
      {"value missing", {"d", "--levels"}, "needs a value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DiversityCommandLine line = parseDiversityCommandLine(c.arguments);
    EXPECT_EQ(line.action, DiversityCommandLine::Action::usageError);
    EXPECT_NE(line.error.find(c.message), std::string::npos) << line.error;
  }
}

// The expected code and percentage come from the parsing functions themselves and not from
// literals, so the command line has to agree with them on odd but valid spellings such as a
// leading plus.
TEST(DiversityParsing, MissingDataOptionsReadAsVelmoraPrepReadsThem) {
  const DiversityCommandLine line =
      parseDiversityCommandLine({"--levels", "2", "--missing-code", "+9", "--max-missing", "0.0000001", "d"});
  ASSERT_EQ(line.action, DiversityCommandLine::Action::run) << line.error;
  EXPECT_EQ(line.request.source.missingData.code, parseMissingCode("+9"));
  // 0.0000001 has no exact binary form. Equality holds only if the command line reads the text to
  // the very same double as parseMissingPercent does.
  EXPECT_EQ(line.request.source.missingData.maxMissingPerMarker, *parseMissingPercent("0.0000001"));
  // The two limits are independent: giving the one per marker leaves the one per individual at
  // 100.
  EXPECT_EQ(line.request.source.missingData.maxMissingPerIndividual, 100);
}

// Returns the outcome of velmora-diversity run with `arguments` (quoted for the shell).
ProgramRun run(const std::string& arguments) { return testing::runCommandLine(program, arguments); }

// Expects every line of `text` within 80 characters.
void expectEightyColumns(const std::string& text) {
  for (const std::string& line : linesOf(text)) {
    std::size_t characters = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted. An e with an
    // acute accent, stored as C3 A9, adds 1 and not 2, so the limit applies to characters and not
    // to bytes.
    for (unsigned char c : line) characters += (c & 0xC0) != 0x80;
    EXPECT_LE(characters, 80u) << line;
  }
}

TEST(DiversityProgram, HelpVersionAndExitStatus) {
  ProgramRun outcome = run("--help");
  EXPECT_EQ(outcome.status, 0);
  expectEightyColumns(outcome.out);
  // The text as one line: phrases may wrap anywhere.
  std::string flat;
  for (const std::string& line : linesOf(outcome.out)) {
    flat += ' ';
    // On a blank line find_first_not_of returns npos, and substr would throw for a start beyond
    // the end. The minimum turns npos into the line's size, which gives an empty string.
    flat += line.substr(std::min(line.find_first_not_of(' '), line.size()));
  }
  for (const char* text : {"--levels 2|3", "--missing-code C", "--max-missing P", "--max-missing-individual P",
                           "--labels", "--by population|region", "--ploidy diploid|haploid", "--polymorphic all|5",
                           "--lm-min-absent K", "--permutations N", "--seed S", "--threads T", "--csv TABLE",
                           "a locus without the band counts 0, as the most used spreadsheet tool gives it",
                           "38 of 40 is 0.95", "Exit status: 0", "diploid whatever --ploidy says"}) {
    EXPECT_NE(flat.find(text), std::string::npos) << text;
  }
  outcome = run("--version");
  EXPECT_EQ(outcome.status, 0);
  // Searching backwards from position 0 makes this a test of how the output starts. Whatever
  // follows the trailing space is left open, so a new version number does not break it.
  EXPECT_EQ(outcome.out.rfind("velmora-diversity (VELMORA) ", 0), 0u) << outcome.out;

  // Status 2 stands for a command line that cannot be accepted, with nothing on standard output
  // and a hint on standard error. The runs below have valid options but input that fails, and they
  // end with status 1.
  outcome = run("--levels 2 --by region " + threeLevel);
  EXPECT_EQ(outcome.status, 2);
  EXPECT_TRUE(outcome.out.empty());
  EXPECT_NE(outcome.err.find("Try 'velmora-diversity --help'."), std::string::npos) << outcome.err;

  outcome = run("--levels 2 '" + source + "/tests/data/diversity/absent.dat'");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.err.find("absent.dat"), std::string::npos) << outcome.err;

  TemporaryDirectory directory;
  testing::writeFile(directory.file("bad.dat"), "3 2\n1 0\n1 1 0\n1 0 x\n");
  // The x stands in the fourth line of the file, counting from 1 and including the lines before
  // the records.
  outcome = run("--levels 2 '" + directory.file("bad.dat") + "'");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.err.find("line 4"), std::string::npos) << outcome.err;
  outcome = run("--levels 2 --missing-code 1 '" + directory.file("bad.dat") + "'");
  EXPECT_EQ(outcome.status, 1);

  testing::writeFile(directory.file("labels.csv"), "record,individual\n");
  outcome = run("--levels 3 --labels '" + directory.file("labels.csv") + "' " + threeLevel);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.err.find("labels.csv"), std::string::npos) << outcome.err;
}

TEST(DiversityProgram, EveryTableAsCsvWithItsHeader) {
  struct Case {
    const char* table;
    const char* header;
    std::size_t rows;  // by population (4 populations, 12 loci); by region (2 regions)
    std::size_t regionRows;
  };
  // With 4 populations or 2 regions, loci has a row per group and locus (4 x 12 = 48, 2 x 12 =
  // 24), and distances one per unordered pair (4 x 3 / 2 = 6, 2 x 1 / 2 = 1). The diversity and
  // clones tables have one row more than there are groups, and differentiation has 11 whatever the
  // grouping.
  const std::vector<Case> cases = {
      {"bands", "population,name,individuals,bands,bands_5,private_bands,lcomm_25,lcomm_50", 4, 2},
      {"diversity",
       "population,name,individuals,loci,na,na_se,ne,ne_se,i,i_se,h,h_se,uh,uh_se,percent_polymorphic", 5, 3},
      {"loci", "population,name,locus,n,band_frequency,p,q,ne,i,h,uh", 48, 24},
      {"differentiation", "statistic,value", 11, 11},
      {"distances", "population_1,name_1,population_2,name_2,nei_identity,nei_1972,nei_1978", 6, 1},
      {"clones",
       "population,name,individuals,mlg,emlg,emlg_se,shannon,stoddart_taylor,simpson,simpson_corrected,evenness", 5,
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    for (bool byRegion : {false, true}) {
      SCOPED_TRACE(byRegion ? "by region" : "by population");
      const ProgramRun outcome = run(std::string("--levels 3 --permutations 9 --csv ") + c.table +
                                     (byRegion ? " --by region " : " ") + threeLevel);
      ASSERT_EQ(outcome.status, 0) << outcome.err;
      const std::vector<std::string> lines = linesOf(outcome.out);
      // Without this stop, an empty output would make lines[0] invalid and lines.size() - 1 wrap
      // round to a huge number.
      ASSERT_FALSE(lines.empty());
      std::string header = c.header;
      if (byRegion) {
        // By region, the headers differ only in this word, 10 characters long:
        // "population_1,name_1,population_2" becomes "region_1,name_1,region_2". The loop ends
        // because the replacement does not contain the word searched for.
        for (std::size_t at; (at = header.find("population")) != std::string::npos;) header.replace(at, 10, "region");
      }
      EXPECT_EQ(lines[0], header);
      EXPECT_EQ(lines.size() - 1, byRegion ? c.regionRows : c.rows);
    }
  }
  const ProgramRun differentiation = run("--levels 3 --permutations 9 --csv differentiation " + threeLevel);
  std::vector<std::string> statistics;
  for (const std::string& line : linesOf(differentiation.out)) statistics.push_back(line.substr(0, line.find(',')));
  EXPECT_EQ(statistics, (std::vector<std::string>{"statistic", "hs", "ht", "gst", "nm", "lm_loci", "lm_hw", "lm_hb",
                                                  "lm_ht", "lm_fst", "lm_fst_p", "permutations"}));
  const ProgramRun distances = run("--levels 3 --csv distances " + threeLevel);
  std::vector<std::string> pairs;
  // Five characters hold both numbers and the empty names between them, as in "1,,2,", because no
  // labels are given and the numbers have one digit. The header is cut to "popul". The list also
  // fixes the order: lower number first, then ascending.
  for (const std::string& line : linesOf(distances.out)) pairs.push_back(line.substr(0, 5));
  EXPECT_EQ(pairs, (std::vector<std::string>{"popul", "1,,2,", "1,,3,", "1,,4,", "2,,3,", "2,,4,", "3,,4,"}));
}

// The matrices hold the distances table's values, mirrored, with 0 on the
// diagonal; a population without individuals has no row, as it has no pair.
TEST(DiversityProgram, DistancesAsSquareMatrices) {
  TemporaryDirectory directory;
  // Population 2 of three has no individual left.
  testing::writeFile(directory.file("gap.dat"), "4 3\n1 0\n1 1 0 1\n1 0 0 1\n3 1 1 0\n3 0 1 1\n");
  struct Case {
    std::string data;
    const char* levels;
    const char* by;
    std::vector<std::string> numbers;
  };
  const std::vector<Case> cases = {{threeLevel, "3", "population", {"1", "2", "3", "4"}},
                                   {threeLevel, "3", "region", {"1", "2"}},
                                   {"'" + directory.file("gap.dat") + "'", "2", "population", {"1", "3"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data + " by " + c.by);
    const std::string options = std::string("--levels ") + c.levels + " --by " + c.by + " --permutations 0 ";
    const ProgramRun pairs = run(options + "--csv distances " + c.data);
    ASSERT_EQ(pairs.status, 0) << pairs.err;
    std::map<std::pair<std::string, std::string>, std::vector<std::string>> pairValues;
    for (const std::string& line : linesOf(pairs.out)) {
      std::vector<std::string> cells;
      std::stringstream cellStream(line);
      for (std::string cell; std::getline(cellStream, cell, ',');) cells.push_back(cell);
      // The key is the two group numbers, and the value holds nei_1972 and nei_1978 as printed.
      // The header line has 7 cells as well and is stored under its column names, a key that no
      // lookup below uses.
      if (cells.size() == 7) pairValues[{cells[0], cells[2]}] = {cells[5], cells[6]};
    }
    // The number picks both the matrix to run and the matching entry of each stored pair: 0 for
    // nei_1972, 1 for nei_1978.
    for (int column : {0, 1}) {
      const char* table = column == 0 ? "nei1972-matrix" : "nei1978-matrix";
      SCOPED_TRACE(table);
      const ProgramRun matrix = run(options + "--csv " + table + " " + c.data);
      ASSERT_EQ(matrix.status, 0) << matrix.err;
      const std::vector<std::string> lines = linesOf(matrix.out);
      ASSERT_EQ(lines.size(), c.numbers.size() + 1);
      // The corner cell is printed as a quoted empty string, two quote characters, and not left
      // bare.
      std::string header = "\"\"";
      for (const std::string& number : c.numbers) header += "," + number;
      EXPECT_EQ(lines[0], header);
      for (std::size_t i = 0; i < c.numbers.size(); ++i) {
        std::vector<std::string> cells;
        std::stringstream cellStream(lines[i + 1]);
        for (std::string cell; std::getline(cellStream, cell, ',');) cells.push_back(cell);
        ASSERT_EQ(cells.size(), c.numbers.size() + 1) << lines[i + 1];
        EXPECT_EQ(cells[0], c.numbers[i]);
        for (std::size_t j = 0; j < c.numbers.size(); ++j) {
          if (i == j) {
            EXPECT_EQ(cells[j + 1], "0");
            continue;
          }
          // The pairs table lists each pair once, lower number first. A cell below the diagonal
          // therefore swaps its indices: row 3, column 1 looks up the pair 1 and 3, which is what
          // checks the mirroring.
          const auto key = i < j ? std::pair{c.numbers[i], c.numbers[j]} : std::pair{c.numbers[j], c.numbers[i]};
          // The stop matters, because operator[] on a missing key would insert an empty vector and
          // the index after it would run past its end.
          ASSERT_EQ(pairValues.count(key), 1u) << key.first << "," << key.second;
          // The cells are compared as text, so both tables must also print a distance with the
          // same digits.
          EXPECT_EQ(cells[j + 1], pairValues[key][static_cast<std::size_t>(column)]);
        }
      }
    }
  }
}

TEST(DiversityProgram, LabelsNameThePopulationsAndRegions) {
  ProgramRun outcome = run("--levels 3 --permutations 0 --labels " + labels + " " + threeLevel);
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  expectEightyColumns(outcome.out);
  EXPECT_NE(outcome.out.find("Populations: 1 Oak Hill, upper, 2 Birch Creek, 3 Cedar Flats, 4 Dry Wash"),
            std::string::npos)
      << outcome.out;
  EXPECT_NE(outcome.out.find("\n1      Oak Hill, up"), std::string::npos) << outcome.out;
  EXPECT_NE(outcome.out.find("Population 2 Birch Creek: 4 individuals"), std::string::npos);
  outcome = run("--levels 3 --labels " + labels + " --csv bands " + threeLevel);
  // The name contains a comma, so the CSV output has to quote it to keep it one field. The text
  // report above prints it without quotes.
  EXPECT_NE(outcome.out.find("\n1,\"Oak Hill, upper\",4,"), std::string::npos) << outcome.out;
  outcome = run("--levels 3 --labels " + labels + " --by region --csv distances " + threeLevel);
  // With --by region the names come from the region column of the same labels file. The 16
  // characters are exactly "1,North,2,South,", and at(1) throws if there is no row after the
  // header.
  EXPECT_EQ(linesOf(outcome.out).at(1).substr(0, 16), "1,North,2,South,") << outcome.out;
}

TEST(DiversityProgram, ALabelsFileThatDoesNotFitTheDataSetIsAnError) {
  const std::string fitting = testing::readFile(source + "/tests/data/diversity/three_level_labels.csv");
  // Returns the fitting labels with every `from` replaced by `to`.
  auto changed = [&](const std::string& from, const std::string& to) {
    std::string text = fitting;
    // The search goes on after the inserted text, so a replacement that contained the searched
    // text would not be replaced again without end. With an empty replacement the position stays
    // put, which is right as the match is gone.
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
      text.replace(at, from.size(), to);
    }
    return text;
  };
  // This is the path without shell quotes, because the program's messages print it plain.
  const std::string data = source + "/examples/three_level.dat";
  // The fault is the message after the path. Rows count the header, so record 8 is on row 9;
  // column 4 holds the population number and column 6 the region number. The second case changes
  // name, population and region together, so that record 8 becomes a proper member of population 3
  // and disagrees only with the data file.
  struct Case {
    const char* name;
    std::string labels;
    std::string fault;
  } cases[] = {
      {"a record fewer", changed("16,d4,Dry Wash,4,South,2\n", ""),
       "it lists 15 records, " + data + " 16; the labels file does not fit the run"},
      {"a record in another population", changed("8,b4,Birch Creek,2,North,1", "8,b4,Cedar Flats,3,South,2"),
       "row 9, column 4: record 8 is in population 3, but in population 2 in " + data +
           "; the labels file does not fit the run"},
      {"a population in another region", changed("Cedar Flats,3,South,2", "Cedar Flats,3,South,1"),
       "row 10, column 6: record 9 is in region 1, but in region 2 in " + data + "; the labels file does not fit the run"},
  };
  TemporaryDirectory directory;
  const std::string path = directory.file("labels.csv");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::writeFile(path, c.labels);
    // The labels are checked before anything is printed, for the text report and for a CSV table
    // alike: standard output must stay empty and the error must match to the last character.
    for (const char* table : {"", "--csv bands "}) {
      const ProgramRun outcome = run("--levels 3 --permutations 0 " + std::string(table) + "--labels '" + path + "' " + threeLevel);
      EXPECT_EQ(outcome.status, 1);
      EXPECT_EQ(outcome.out, "");
      EXPECT_EQ(outcome.err, "velmora-diversity: " + path + ": " + c.fault + "\n");
    }
  }
}

TEST(DiversityProgram, TextNamesTheRulesAndTheFilter) {
  ProgramRun outcome = run("--levels 3 --permutations 99 " + threeLevel);
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  expectEightyColumns(outcome.out);
  // The seed was not given, so the last phrase also shows that the default of 1 reaches the
  // report.
  for (const char* text : {"Ploidy: diploid, in Hardy-Weinberg equilibrium", "No missing-value code",
                           "Band patterns", "Diversity within populations", "Differentiation among populations",
                           "Nei's distances between populations", "Multilocus genotypes", "\nLoci\n",
                           "99 permutations of individuals among populations, seed 1"}) {
    EXPECT_NE(outcome.out.find(text), std::string::npos) << text;
  }
  outcome = run("--levels 2 --ploidy haploid --polymorphic 5 --missing-code 9 --max-missing 25 '" + source +
                "/tests/data/diversity/missing.dat'");
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  expectEightyColumns(outcome.out);
  // Only the limit per marker is set, so one locus goes and all 11 individuals stay.
  for (const char* text : {"Ploidy: haploid: p = b, q = 1 - b", "0.05 <= p <= 0.95",
                           "The missing-data filter kept 3 of 4 loci and 11 of 11 individuals"}) {
    EXPECT_NE(outcome.out.find(text), std::string::npos) << text << "\n" << outcome.out;
  }
  // Marker 2 was left out: the loci keep their numbers in the data file.
  outcome = run("--levels 2 --missing-code 9 --max-missing 25 --csv loci '" + source +
                "/tests/data/diversity/missing.dat'");
  std::vector<std::string> loci;
  for (const std::string& line : linesOf(outcome.out)) {
    // Rows of population 1 start with "1,," as its name is empty without labels. The locus number
    // runs from position 3 to the next comma: in a row starting "1,,3," that comma is at 4, which
    // leaves one character, "3".
    if (line.rfind("1,,", 0) == 0) loci.push_back(line.substr(3, line.find(',', 3) - 3));
  }
  EXPECT_EQ(loci, (std::vector<std::string>{"1", "3", "4"}));
}

}  // namespace
}  // namespace velmora::cli
