// SPDX-License-Identifier: GPL-3.0-or-later
// The command lines of velmora-amova and velmora-pcoa: their parsing, and the
// programs run whole (output forms, exit status, notes and messages).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/amova/amova_command_line.h"
#include "analysis/euclidean/euclidean_check.h"
#include "analysis/jobs/amova_run.h"
#include "cli/pcoa/pcoa_command_line.h"
#include "support/amova_test_support.h"
#include "support/program_runs.h"

namespace velmora::amova {
namespace {

using testing::TemporaryDirectory;
using velmora::testing::linesOf;
using velmora::testing::ProgramRun;
using velmora::testing::readFile;

// One folder per data set lies below this, holding the files dist and groups and the population
// files pop1.pop, pop2.pop and so on.
const std::string dataDir = VELMORA_AMOVA_DATA_DIR;
const std::string program = VELMORA_AMOVA_PROGRAM;
const std::string pcoaProgram = VELMORA_PCOA_PROGRAM;

// For a usage error the test looks at the action and at whether there is a message, and for help
// and version at the action alone. The numbers in those rows are fillers.
struct ParseCase {
  const char* name;
  std::vector<std::string> arguments;
  CommandLine::Action action;
  int64_t permutations;
  uint64_t seed;
  unsigned threads;
  bool csv;
};

TEST(CommandLineParsing, OptionsAndOperands) {
  // The two long seeds mark the edge of the range: 18446744073709551615 is the largest 64-bit
  // unsigned value and is taken, one more is refused. A thread count of 0 in a row means that the
  // option was not given, since --threads 0 itself is a usage error.
  const std::vector<ParseCase> cases = {
      {"defaults", {"d", "g", "p"}, CommandLine::Action::run, 9999, 1, 0, false},
      {"all options",
       {"--permutations", "99", "--seed", "42", "--threads", "3", "--csv", "d", "g", "p"},
       CommandLine::Action::run,
       99,
       42,
       3,
       true},
      {"with equals",
       {"d", "--permutations=0", "g", "--seed=18446744073709551615", "p"},
       CommandLine::Action::run,
       0,
       18446744073709551615ull,
       0,
       false},
      {"operand after --", {"--", "-d", "g", "p"}, CommandLine::Action::run, 9999, 1, 0, false},
      {"help wins", {"d", "--help"}, CommandLine::Action::help, 9999, 1, 0, false},
      {"version", {"--version"}, CommandLine::Action::version, 9999, 1, 0, false},
      {"too few operands", {"d", "g"}, CommandLine::Action::usageError, 0, 0, 0, false},
      {"too many operands", {"d", "g", "p", "q"}, CommandLine::Action::usageError, 0, 0, 0, false},
      {"unknown option", {"--fast", "d", "g", "p"}, CommandLine::Action::usageError, 0, 0, 0, false},
      {"missing value", {"d", "g", "p", "--seed"}, CommandLine::Action::usageError, 0, 0, 0, false},
      {"negative permutations",
       {"--permutations", "-5", "d", "g", "p"},
       CommandLine::Action::usageError,
       0,
       0,
       0,
       false},
      {"not a number", {"--permutations", "9k", "d", "g", "p"}, CommandLine::Action::usageError, 0, 0, 0, false},
      {"zero threads", {"--threads", "0", "d", "g", "p"}, CommandLine::Action::usageError, 0, 0, 0, false},
      {"seed too large",
       {"--seed", "18446744073709551616", "d", "g", "p"},
       CommandLine::Action::usageError,
       0,
       0,
       0,
       false},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandLine line = parseCommandLine(c.arguments);
    EXPECT_EQ(line.action, c.action) << line.error;
    if (c.action == CommandLine::Action::usageError) {
      EXPECT_FALSE(line.error.empty());
    } else if (c.action == CommandLine::Action::run) {
      EXPECT_EQ(line.permutations, c.permutations);
      EXPECT_EQ(line.seed, c.seed);
      EXPECT_EQ(line.threadCount, c.threads);
      EXPECT_EQ(line.csv, c.csv);
      // Every run case ends its operands with g and p, wherever its options stand, so these two
      // hold for the whole table. The first operand is not compared, as it is -d in the case after
      // the double dash.
      EXPECT_EQ(line.groupPath, "g");
      EXPECT_EQ(line.populationBase, "p");
    }
  }
}

// Rows that leave out the last field expect holm, which the parser also gives when --adjust is
// absent. In rows that are not valid, the fields after valid are not compared.
struct AnalysisParseCase {
  const char* name;
  std::vector<std::string> arguments;
  bool valid;
  bool pairwise;
  int64_t permutations;
  bool cloneCorrect;
  DistanceCorrection correction;
  PValueAdjustment adjustment = PValueAdjustment::holm;
};

TEST(CommandLineParsing, PairwiseAndCorrections) {
  const auto none = DistanceCorrection::none;
  // The default number of permutations depends on the kind of analysis: 9999 for the AMOVA, 999
  // with --pairwise. A number given by the user has to win in either order, so --permutations=50
  // before --pairwise must stay 50 and not be replaced by 999 when the later option is read.
  const std::vector<AnalysisParseCase> cases = {
      {"pairwise: 999 by default", {"--pairwise", "d", "g", "p"}, true, true, 999, false, none},
      {"pairwise with permutations",
       {"--pairwise", "--permutations", "50", "d", "g", "p"},
       true,
       true,
       50,
       false,
       none},
      {"permutations before pairwise", {"--permutations=50", "d", "--pairwise", "g", "p"}, true, true, 50, false, none},
      {"clone correction", {"--clone-correct", "d", "g", "p"}, true, false, 9999, true, none},
      {"lingoes", {"--correction", "lingoes", "d", "g", "p"}, true, false, 9999, false, DistanceCorrection::lingoes},
      {"cailliez with equals",
       {"--correction=cailliez", "d", "g", "p"},
       true,
       false,
       9999,
       false,
       DistanceCorrection::cailliez},
      {"none", {"--correction", "none", "d", "g", "p"}, true, false, 9999, false, none},
      {"unknown correction", {"--correction", "sqrt", "d", "g", "p"}, false, false, 0, false, none},
      {"correction without value", {"d", "g", "p", "--correction"}, false, false, 0, false, none},
      {"pairwise: holm by default", {"--pairwise", "d", "g", "p"}, true, true, 999, false, none,
       PValueAdjustment::holm},
      {"adjust none", {"--pairwise", "--adjust", "none", "d", "g", "p"}, true, true, 999, false, none,
       PValueAdjustment::none},
      {"adjust bonferroni", {"--adjust=bonferroni", "--pairwise", "d", "g", "p"}, true, true, 999, false, none,
       PValueAdjustment::bonferroni},
      {"adjust fdr", {"--pairwise", "--adjust", "fdr", "d", "g", "p"}, true, true, 999, false, none,
       PValueAdjustment::fdr},
      {"adjust BH is no word of it", {"--pairwise", "--adjust", "BH", "d", "g", "p"}, false, true, 0, false, none},
      {"adjust without pairwise", {"--adjust", "holm", "d", "g", "p"}, false, false, 0, false, none},
  };
  for (const AnalysisParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandLine line = parseCommandLine(c.arguments);
    // A refused line is checked for its action and a message, then left; what the parser had
    // stored up to the fault is of no account.
    if (!c.valid) {
      EXPECT_EQ(line.action, CommandLine::Action::usageError);
      EXPECT_FALSE(line.error.empty());
      continue;
    }
    ASSERT_EQ(line.action, CommandLine::Action::run) << line.error;
    EXPECT_EQ(line.pairwise, c.pairwise);
    EXPECT_EQ(line.permutations, c.permutations);
    EXPECT_EQ(line.cloneCorrect, c.cloneCorrect);
    EXPECT_EQ(line.correction, c.correction);
    EXPECT_EQ(line.adjustment, c.adjustment);
  }
  // The two messages are compared whole, since the table above asks only for one that is not
  // empty. The second line names holm, which is the default, and is still refused: the parser must
  // know that --adjust was given, not merely that its value differs from the default.
  EXPECT_EQ(parseCommandLine({"--pairwise", "--adjust", "BH", "d", "g", "p"}).error,
            "--adjust takes none, bonferroni, holm or fdr, not 'BH'");
  EXPECT_EQ(parseCommandLine({"--adjust", "holm", "d", "g", "p"}).error, "--adjust needs --pairwise");
}

// As with the AMOVA cases, axes, threads and csv count only in rows whose action is run.
struct PcoaParseCase {
  const char* name;
  std::vector<std::string> arguments;
  PcoaCommandLine::Action action;
  int axes;
  unsigned threads;
  bool csv;
};

TEST(CommandLineParsing, PcoaOptionsAndOperands) {
  const auto run = PcoaCommandLine::Action::run;
  const auto error = PcoaCommandLine::Action::usageError;
  // The limits of --axes are tried from both sides: 100 is taken, 0 and 101 are refused, and 10 is
  // the default. An option of velmora-amova is unknown here, and --individuals= with nothing after
  // the equals sign is an error rather than the same as leaving it out.
  const std::vector<PcoaParseCase> cases = {
      {"defaults", {"d", "g", "p"}, run, 10, 0, false},
      {"all options", {"--axes", "3", "--threads=2", "--csv", "d", "g", "p"}, run, 3, 2, true},
      {"largest axes", {"--axes=100", "d", "g", "p"}, run, 100, 0, false},
      {"help", {"--help"}, PcoaCommandLine::Action::help, 10, 0, false},
      {"version", {"--version"}, PcoaCommandLine::Action::version, 10, 0, false},
      {"no axes", {"--axes", "0", "d", "g", "p"}, error, 0, 0, false},
      {"too many axes", {"--axes", "101", "d", "g", "p"}, error, 0, 0, false},
      {"amova option", {"--permutations", "9", "d", "g", "p"}, error, 0, 0, false},
      {"individuals without a file", {"--individuals=", "d", "g", "p"}, error, 0, 0, false},
      {"two operands", {"d", "g"}, error, 0, 0, false},
  };
  for (const PcoaParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    const PcoaCommandLine line = parsePcoaCommandLine(c.arguments);
    EXPECT_EQ(line.action, c.action) << line.error;
    if (c.action == error) {
      EXPECT_FALSE(line.error.empty());
    }
    if (c.action != run) continue;
    EXPECT_EQ(line.axes, c.axes);
    EXPECT_EQ(line.threadCount, c.threads);
    EXPECT_EQ(line.csv, c.csv);
    EXPECT_EQ(line.distancePath, "d");
    EXPECT_EQ(line.populationBase, "p");
  }
  // The value of --individuals is checked apart, as the table has no column for it.
  EXPECT_EQ(parsePcoaCommandLine({"--individuals", "who.csv", "d", "g", "p"}).individualsPath, "who.csv");
}

// Returns the outcome of `executable` (velmora-amova by default) run with
// `arguments` (already quoted for the shell).
ProgramRun runProgram(const std::string& arguments, const std::string& executable = program) {
  return velmora::testing::runCommandLine(executable, arguments);
}

// Returns the operands of data set `name`.
std::string setOperands(const std::string& name) {
  const std::string dir = dataDir + "/" + name;
  // The single quotes let the checkout's folder contain spaces; an apostrophe in it would end the
  // quoting early. The last operand is the base name pop, which the program completes to pop1.pop
  // and so on.
  return "'" + dir + "/dist' '" + dir + "/groups' '" + dir + "/pop'";
}

// The exit status tells three outcomes apart, here and in the tests below: 0 for a run that did
// its work, 2 for a command line that cannot be parsed, 1 for files that cannot be used.
TEST(Program, HelpVersionAndUsageErrors) {
  ProgramRun run = runProgram("--help");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("Usage: velmora-amova [--pairwise [--adjust none|bonferroni|holm|fdr]]\n"), std::string::npos);
  // The budget of the check above 5000 fingerprints, as it is in force.
  EXPECT_NE(run.out.find("of " + std::to_string(EuclideanSettings().iterativeProducts) + " products with the distances"),
            std::string::npos);
  run = runProgram("--version");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "velmora-amova (VELMORA) 1.01\n"
            "License GPL-3.0-or-later <https://www.gnu.org/licenses/gpl-3.0.html>.\n"
            "This is free software: you are free to change and redistribute it.\n"
            "There is NO WARRANTY, to the extent permitted by law.\n");
  run = runProgram("only-one-operand");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("Try 'velmora-amova --help'."), std::string::npos);
  // The operands name a good data set, so the word in place of a number is the only fault. Nothing
  // may reach the output stream, where a script would take it for a table.
  run = runProgram("--permutations lots " + setOperands("two_level"));
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(run.out.empty());
}

// The population files may be named by one of them, as a file dialog gives
// it: the same analysis as of their base.
TEST(Program, APopulationFileNamesItsBase) {
  // Nine permutations keep the runs short. No seed is given, so the runs share the default one and
  // their outputs can be compared byte for byte.
  const std::string dir = dataDir + "/three_level";
  const std::string files = "'" + dir + "/dist' '" + dir + "/groups' ";
  const ProgramRun byBase = runProgram("--permutations 9 " + files + "'" + dir + "/pop'");
  ASSERT_EQ(byBase.status, 0) << byBase.err;
  for (const char* file : {"pop1.pop", "pop3.pop"}) {
    SCOPED_TRACE(file);
    const ProgramRun byFile = runProgram("--permutations 9 " + files + "'" + dir + "/" + file + "'");
    EXPECT_EQ(byFile.status, 0) << byFile.err;
    // Equal output also means that the text does not show which of the two forms the operand had.
    EXPECT_EQ(byFile.out, byBase.out);
  }
  // The name has the form of a population file, but no such set exists. The command line itself is
  // sound, so the status is 1 and not 2.
  const ProgramRun wrong = runProgram("--permutations 9 " + files + "'" + dir + "/other7.pop'");
  EXPECT_EQ(wrong.status, 1);
  EXPECT_NE(wrong.err.find("other7.pop: names a population file, but no set of population files fits it"),
            std::string::npos)
      << wrong.err;
}

TEST(Program, TablesForThreeLevelsAndForOneRegion) {
  ProgramRun run = runProgram("--permutations 99 " + setOperands("three_level"));
  ASSERT_EQ(run.status, 0) << run.err;
  // The two spaces after a name tie it to the column layout of a table, so that the same words in
  // a sentence of the output would not satisfy the check.
  for (const char* text : {"Among regions  ", "Among populations within regions", "Within populations  ", "Total  ",
                           "Phi_ST  ", "Phi_SC  ", "Phi_CT  ", "Individuals: 45 in 9 populations and 3 regions"}) {
    EXPECT_NE(run.out.find(text), std::string::npos) << text << "\n" << run.out;
  }
  run = runProgram("--permutations 99 " + setOperands("two_level"));
  ASSERT_EQ(run.status, 0) << run.err;
  // The line break before and the two spaces after keep this from matching the row "Among
  // populations within regions" of the other table.
  EXPECT_NE(run.out.find("\nAmong populations  "), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("Among regions"), std::string::npos);
  EXPECT_EQ(run.out.find("Phi_SC"), std::string::npos);
}

TEST(Program, CsvTablesAndNotes) {
  const ProgramRun run = runProgram("--csv --permutations 49 --threads 3 " + setOperands("gaps"));
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> lines;
  std::stringstream stream(run.out);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  // Ten lines: a header and four sources of variation, an empty line, then a header and three
  // statistics.
  ASSERT_EQ(lines.size(), 10u) << run.out;
  EXPECT_EQ(lines[0], "source,df,ssd,msd,sigma2,percent");
  // Here and below, rfind with position 0 compared to 0 is a test for a prefix. It leaves the last
  // digits of 13.5555... open, which may differ between platforms.
  EXPECT_EQ(lines[1].rfind("Among regions,1,13.55555555555555", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2].rfind("Among populations within regions,2,", 0), 0u);
  // The degrees of freedom follow from the set: 18 individuals give 17 in total, 2 regions give 1,
  // and the 4 populations that have individuals give 2 within regions. The empty population 2 must
  // not be counted, or that 2 would become 3.
  EXPECT_EQ(lines[4].rfind("Total,17,", 0), 0u);
  EXPECT_EQ(lines[5], "");
  EXPECT_EQ(lines[6], "statistic,value,p_value,permutations");
  EXPECT_EQ(lines[7].rfind("Phi_ST,", 0), 0u);
  EXPECT_EQ(lines[7].substr(lines[7].size() - 3), ",49");
  EXPECT_EQ(lines[9].rfind("Phi_CT,", 0), 0u);
  // Notes stay out of the CSV.
  EXPECT_NE(run.err.find("Note: population 2 has no individuals and takes no part."), std::string::npos) << run.err;

  // In the text form the same note goes to the output stream together with the tables. With 0
  // permutations there is no p-value, and the text has to say so.
  const ProgramRun text = runProgram("--permutations 0 " + setOperands("gaps"));
  ASSERT_EQ(text.status, 0);
  EXPECT_NE(text.out.find("Note: population 2 has no individuals and takes no part.\n"), std::string::npos);
  EXPECT_NE(text.out.find("not tested"), std::string::npos);
}

TEST(Program, SameOutputWhateverTheThreadCount) {
  // The seed and the number of permutations are the same for both runs. The p-values may therefore
  // not depend on which thread worked on which permutation, and the outputs must agree to the last
  // byte.
  const std::string arguments = "--csv --permutations 199 --seed 9 " + setOperands("larger");
  const ProgramRun one = runProgram("--threads 1 " + arguments);
  const ProgramRun many = runProgram("--threads 8 " + arguments);
  ASSERT_EQ(one.status, 0);
  EXPECT_EQ(one.out, many.out);
}

TEST(Program, BadFilesEndWithStatusOneNamingFileAndLine) {
  TemporaryDirectory directory;
  const std::string dir = dataDir + "/two_level";
  // A population file whose counts do not add up to its header.
  testing::writeFile(directory.file("pop1.pop"), readFile(dir + "/pop1.pop"));
  testing::writeFile(directory.file("pop2.pop"), testing::crlf({" 9 fingerprints in population 2 ", "3 1"}));
  testing::writeFile(directory.file("pop3.pop"), readFile(dir + "/pop3.pop"));
  testing::writeFile(directory.file("pop4.pop"), readFile(dir + "/pop4.pop"));
  ProgramRun run = runProgram("'" + dir + "/dist' '" + dir + "/groups' '" + directory.file("pop") + "'");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(directory.file("pop2.pop") + ", line 1: the header counts 9 individuals"), std::string::npos)
      << run.err;
  EXPECT_TRUE(run.out.empty());

  // A distance file that does not exist ends with the same status as one with bad contents, and
  // the message gives its path.
  run = runProgram("'" + directory.file("missing") + "' '" + dir + "/groups' '" + dir + "/pop'");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(directory.file("missing") + ": cannot open the file"), std::string::npos) << run.err;
}

TEST(Program, PairwiseMatrixInBlocksOfEightyColumns) {
  const ProgramRun run = runProgram("--pairwise --permutations 99 " + setOperands("larger"));
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = linesOf(run.out);
  int headers = 0;
  for (const std::string& line : lines) {
    // The path of the distance file is as long as the checkout's folder makes it.
    if (line.rfind("Distance file: ", 0) != 0) {
      // The limit comes out exactly: a row begins with 8 columns for the population number and has
      // 9 for each cell, so a block of 8 populations is 8 + 8 * 9 = 80 wide. One more population
      // per block, or a wider cell, would break it.
      EXPECT_LE(line.size(), 80u) << line;
    }
    // The heads are right-aligned in their cells, so the first one ends in column 17, after 8
    // columns of row label and 9 of cell. The set has 11 populations, which also gives the 55
    // pairs below: 11 * 10 / 2.
    if (line.rfind("                1        2", 0) == 0 || line.rfind("                9       10       11", 0) == 0) {
      ++headers;
    }
  }
  EXPECT_EQ(headers, 2) << run.out;  // populations 1..8, then 9..11
  EXPECT_NE(run.out.find("Phi_PT below the diagonal, p-values above (99 permutations per pair, seed 1)\n"
                         "The p-values are adjusted for the 55 pairs tested (Holm).\n"),
            std::string::npos);
  // Row 1 of the first block: the diagonal, then the Holm-adjusted p-values of
  // 99 permutations (three decimals); as they are with --adjust none.
  const auto row =
      std::find_if(lines.begin(), lines.end(), [](const std::string& line) { return line.rfind("       1 ", 0) == 0; });
  ASSERT_NE(row, lines.end());
  EXPECT_EQ(row->substr(8, 9), "        -");
  // The same run as CSV supplies the value to expect, so the test holds no p-value of its own and
  // keeps working if the random numbers change.
  const std::vector<std::string> csv = linesOf(runProgram("--pairwise --csv --permutations 99 " + setOperands("larger")).out);
  ASSERT_GT(csv.size(), 1u);
  ASSERT_EQ(csv[1].rfind("1,,2,,", 0), 0u) << csv[1];
  // The last comma stands before permutations and the one before it in front of p_adjusted. stod
  // starts there and stops at the next comma, so the rest of the line does no harm.
  const double adjusted = std::stod(csv[1].substr(csv[1].rfind(',', csv[1].rfind(',') - 1) + 1));
  char cell[16];
  std::snprintf(cell, sizeof cell, "%9.3f", adjusted);
  // Column 17 is past the row label (8) and the diagonal cell (9), hence row 1, column 2: the pair
  // of populations 1 and 2, which is also the first row of the CSV.
  EXPECT_EQ(row->substr(17, 9), cell);
  const ProgramRun none = runProgram("--pairwise --adjust none --permutations 99 " + setOperands("larger"));
  ASSERT_EQ(none.status, 0) << none.err;
  // Holm multiplies the smallest of 55 p-values by 55, which would take 0.010 to 0.550. A plain
  // 0.010 in this cell shows that the value was left as it is.
  EXPECT_NE(none.out.find("\n       1        -    0.010 "), std::string::npos) << none.out;
  EXPECT_NE(none.out.find("The p-values are not adjusted for multiple tests.\n"), std::string::npos);
}

TEST(Program, PairwiseAdjustmentsAsTheCsvGivesThem) {
  // Each method's p_adjusted is that method applied to the p_value column, and
  // the text's upper triangle shows it.
  for (PValueAdjustment method : pValueAdjustments) {
    SCOPED_TRACE(adjustmentWord(method));
    const std::string arguments =
        std::string("--pairwise --permutations 199 --seed 3 --adjust ") + adjustmentWord(method) + " ";
    const ProgramRun csv = runProgram(arguments + "--csv " + setOperands("three_level"));
    ASSERT_EQ(csv.status, 0) << csv.err;
    const std::vector<std::string> lines = linesOf(csv.out);
    // A header and one row for each pair of the nine populations: 9 * 8 / 2 = 36.
    ASSERT_EQ(lines.size(), 1u + 36u);
    std::vector<double> pValues, adjusted;
    for (std::size_t k = 1; k < lines.size(); ++k) {
      std::vector<std::string> cells;
      std::stringstream row(lines[k]);
      for (std::string cell; std::getline(row, cell, ',');) cells.push_back(cell);
      // Splitting at commas is enough because the name columns are empty without --labels. Cells 5
      // and 6 are p_value and p_adjusted.
      ASSERT_EQ(cells.size(), 8u) << lines[k];
      pValues.push_back(std::stod(cells[5]));
      adjusted.push_back(std::stod(cells[6]));
    }
    // The doubles are compared exactly. This works only while the CSV prints enough digits for
    // stod to give back the values the program computed with; fewer digits would make adjustments
    // of the rounded numbers differ.
    EXPECT_EQ(adjusted, adjustPValues(pValues, method));
    const ProgramRun text = runProgram(arguments + setOperands("three_level"));
    ASSERT_EQ(text.status, 0) << text.err;
    char cell[16];
    std::snprintf(cell, sizeof cell, "%9.3f", adjusted[0]);  // pair (1, 2): row 1, column 2
    // The match begins at the line break before row 1, hence the 1 added below; from there the
    // cell of column 2 starts at 17, as in the matrix of the larger set.
    const auto row = text.out.find("\n       1        -");
    ASSERT_NE(row, std::string::npos) << text.out;
    EXPECT_EQ(text.out.substr(row + 1 + 17, 9), cell) << text.out;
    EXPECT_NE(text.out.find(method == PValueAdjustment::none
                                ? std::string("The p-values are not adjusted for multiple tests.\n")
                                : std::string("The p-values are adjusted for the 36 pairs tested (") +
                                      adjustmentTitle(method) + ").\n"),
              std::string::npos)
        << text.out;
  }
}

TEST(Program, PairwiseCsvAndNotes) {
  const ProgramRun run = runProgram("--pairwise --csv --permutations 49 --threads 3 " + setOperands("gaps"));
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = linesOf(run.out);
  // Population 2 is empty and forms no pairs. The remaining four give 4 * 3 / 2 = 6 rows below the
  // header, and they keep their own numbers 1, 3, 4 and 5 instead of being renumbered.
  ASSERT_EQ(lines.size(), 7u) << run.out;
  EXPECT_EQ(lines[0], "population_1,name_1,population_2,name_2,phi_pt,p_value,p_adjusted,permutations");
  const char* pairs[] = {"1,,3,,", "1,,4,,", "1,,5,,", "3,,4,,", "3,,5,,", "4,,5,,"};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(lines[i + 1].rfind(pairs[i], 0), 0u) << lines[i + 1];
    EXPECT_EQ(lines[i + 1].substr(lines[i + 1].size() - 3), ",49");
  }
  EXPECT_NE(run.err.find("velmora-amova: Note: population 2 has no individuals"), std::string::npos) << run.err;
  const std::string arguments = "--pairwise --csv --permutations 199 --seed 4 " + setOperands("three_level");
  // The pairwise analysis has to be as independent of the thread count as the AMOVA.
  EXPECT_EQ(runProgram("--threads 1 " + arguments).out, runProgram("--threads 8 " + arguments).out);
}

TEST(Program, EuclideanNoteCorrectionsAndCloneCorrection) {
  // Not Euclidean: the note goes to the error stream, the table stays as it is.
  ProgramRun run = runProgram("--permutations 0 " + setOperands("non_euclidean"));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("velmora-amova: Note: the distances are not Euclidean"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("a correction (Cailliez or Lingoes)"), std::string::npos);
  EXPECT_EQ(run.out.find("Euclidean"), std::string::npos);

  run = runProgram("--permutations 0 --correction lingoes " + setOperands("non_euclidean"));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\nDistances corrected (Lingoes): c = 2.724191319, 2c added"), std::string::npos) << run.out;
  // After a correction the finding that the distances were not Euclidean is still reported, but
  // the advice to use a correction must be gone, since the user has followed it.
  EXPECT_NE(run.err.find("not Euclidean"), std::string::npos);
  EXPECT_EQ(run.err.find("a correction (Cailliez or Lingoes)"), std::string::npos);

  // With --csv the line about the correction moves to the error stream, and the output has to
  // begin with the table's header. In the text form above, the same kind of line stands in the
  // output.
  run = runProgram("--csv --permutations 0 --correction cailliez " + setOperands("non_euclidean"));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.rfind("source,df,ssd,msd,sigma2,percent\n", 0), 0u);
  EXPECT_NE(run.err.find("velmora-amova: Distances corrected (Cailliez): c = 5.16688598"), std::string::npos)
      << run.err;

  // Euclidean distances: no note.
  run = runProgram("--permutations 0 --clone-correct " + setOperands("clonal"));
  ASSERT_EQ(run.status, 0) << run.err;
  // The whole error stream must be empty, which also excludes a Euclidean note. The remark on
  // clone correction belongs to the text itself, and moves to the error stream only with --csv, as
  // the next run shows.
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find("\nClone-corrected: each distinct fingerprint counts once in each population, "),
            std::string::npos)
      << run.out;
  run = runProgram("--csv --pairwise --permutations 0 --clone-correct " + setOperands("clonal"));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("velmora-amova: Clone-corrected: "), std::string::npos) << run.err;
}

TEST(Program, CorrectionsAreRefusedAboveTheirLimit) {
  // This calls prepareInput directly, which spares writing files for 5001 fingerprints. The size
  // is one above the limit, the smallest that has to be refused.
  AmovaInput input;
  input.distances = DistanceTriangle(correctionLimit + 1);
  // One value everywhere will do, as the refusal is due to the size. The fill goes from the first
  // row over valueCount() values, so it relies on the rows lying one after another in memory.
  std::fill(input.distances.row(0), input.distances.row(0) + input.distances.valueCount(), 1.0f);
  input.design = testing::designOf(correctionLimit + 1, {{{1, 1}}});
  AnalysisOptions options;
  options.correction = DistanceCorrection::cailliez;
  try {
    prepareInput(input, options, AnalysisControl{});
    // Reached if nothing was thrown. An exception of another type is not caught here and fails the
    // test through the framework.
    ADD_FAILURE() << "not refused";
  } catch (const AnalysisRefused& refused) {
    EXPECT_NE(std::string(refused.what()).find("works up to 5000 fingerprints, and the distance file has 5001"),
              std::string::npos)
        << refused.what();
  }
}

TEST(Program, Pcoa) {
  ProgramRun run = runProgram("--help", pcoaProgram);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind("Usage: velmora-pcoa [--axes K] [--threads T] [--labels LABELS.csv]\n"
                          "                    [--individuals FILE] [--csv]\n",
                          0),
            0u)
      << run.out;
  run = runProgram("--version", pcoaProgram);
  EXPECT_EQ(run.out, "velmora-pcoa (VELMORA) 1.01\n"
            "License GPL-3.0-or-later <https://www.gnu.org/licenses/gpl-3.0.html>.\n"
            "This is free software: you are free to change and redistribute it.\n"
            "There is NO WARRANTY, to the extent permitted by law.\n");
  // A number of axes out of range is a usage error, found before the files are read, although the
  // operands name a good set.
  run = runProgram("--axes 0 " + setOperands("huff"), pcoaProgram);
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("Try 'velmora-pcoa --help'."), std::string::npos);

  run = runProgram("--axes 3 " + setOperands("huff"), pcoaProgram);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // The figures belong together: the first eigenvalue, 6.497671, is 26.07 percent of the trace
  // 24.928010. On the first axis the cumulative percentage equals its own. The weight 0.066667 is
  // one fifteenth.
  for (const char* text : {"Principal coordinates analysis (PCoA)\n", "Total variation (trace): 24.928010\n",
                           "\n1             6.497671           26.07         26.07\n",
                           "Fingerprint      Weight  Populations\n1              0.066667  1\n",
                           "Fingerprint        Axis 1       Axis 2       Axis 3\n"
                           "1               -0.307698     0.970363     1.427221\n"}) {
    EXPECT_NE(run.out.find(text), std::string::npos) << text << "\n" << run.out;
  }

  run = runProgram("--csv --axes 2 " + setOperands("non_euclidean"), pcoaProgram);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = linesOf(run.out);
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0], "axis,eigenvalue,percent");
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[4], "fingerprint,weight,axis_1,axis_2");
  EXPECT_EQ(lines.size(), 5u + 31u);
  EXPECT_NE(run.err.find("velmora-pcoa: Note: the distances are not Euclidean, so some eigenvalues are negative"),
            std::string::npos)
      << run.err;

  run =
      runProgram("'" + dataDir + "/huff/dist' '" + dataDir + "/huff/groups' '" + dataDir + "/huff/none'", pcoaProgram);
  EXPECT_EQ(run.status, 1);
  // The program completes the base none to none1.pop, the first file it looks for, and names that
  // path in the message rather than the operand as typed.
  EXPECT_NE(run.err.find("velmora-pcoa: " + dataDir + "/huff/none1.pop: cannot open the file"), std::string::npos)
      << run.err;
  EXPECT_TRUE(run.out.empty());
}

// Returns a labels file of the two_level set (populations of 5, 8, 3 and 6
// individuals) with `records` records per population and these names.
std::string twoLevelLabels(const std::vector<int>& records = {5, 8, 3, 6}) {
  // The second name carries its CSV quotes because it contains a comma. The set has four
  // populations; the fifth name serves the case of a population that its group file does not have.
  // More than five entries in records would read past the array.
  const char* const names[] = {"North slope", "\"Creek, lower\"", "Ridge", "Valley", "Fen"};
  std::string text = "record,individual,population_name,population,region_name,region\r\n";
  // Records are numbered through all populations, not from 1 in each. With the default counts
  // there are 22, and record n stands in row n + 1, after the header.
  int record = 0;
  for (std::size_t p = 0; p < records.size(); ++p) {
    for (int k = 0; k < records[p]; ++k) {
      ++record;
      text += std::to_string(record) + ",i" + std::to_string(record) + "," + names[p] + "," + std::to_string(p + 1) +
              ",,1\r\n";
    }
  }
  return text;
}

TEST(Program, ALabelsFileNamesThePopulationsInTheTextAndTheNameColumns) {
  TemporaryDirectory directory;
  const std::string labels = directory.file("set.labels.csv");
  testing::writeFile(labels, twoLevelLabels());
  const std::string withLabels = "--labels '" + labels + "' ";
  // The texts show how heads are fitted to the nine columns of a cell: North slope becomes North
  // s. and Creek, lower becomes Creek., and a list below the matrix explains both. Ridge and
  // Valley fit as they are. The trailing line break of the first text makes sure that no fifth
  // population is listed.
  struct Case {
    const char* name;
    std::string arguments;
    std::string executable;
    std::vector<std::string> texts;
  } cases[] = {
      {"AMOVA", "--permutations 9 ", program,
       {"Populations: 1 North slope, 2 Creek, lower, 3 Ridge, 4 Valley\n"}},
      {"pairwise", "--pairwise --permutations 9 ", program,
       {"Populations: 1 North slope, 2 Creek, lower, 3 Ridge, 4 Valley\n",
        "         North s.   Creek.    Ridge   Valley\n", "Heads shortened to fit the columns:\n"
                                                          "  North s.  1 North slope\n"
                                                          "  Creek.    2 Creek, lower\n"}},
      {"PCoA", "--axes 2 ", pcoaProgram, {"  North slope\n", "  Valley\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramRun named = runProgram(withLabels + c.arguments + setOperands("two_level"), c.executable);
    ASSERT_EQ(named.status, 0) << named.err;
    for (const std::string& text : c.texts) EXPECT_NE(named.out.find(text), std::string::npos) << named.out;
  }
  // The CSV tables with population numbers have their name columns always,
  // empty without labels: a script's columns never depend on a file beside the data.
  const std::string pairwise = "--pairwise --csv --permutations 9 " + setOperands("two_level");
  const std::vector<std::string> named = linesOf(runProgram(withLabels + pairwise).out);
  const std::vector<std::string> plain = linesOf(runProgram(pairwise).out);
  // Four populations give six pairs, below one header.
  ASSERT_EQ(named.size(), 7u);
  ASSERT_EQ(plain.size(), named.size());
  EXPECT_EQ(named[0], plain[0]);
  EXPECT_EQ(named[1].rfind("1,North slope,2,\"Creek, lower\",", 0), 0u) << named[1];
  EXPECT_EQ(plain[1].rfind("1,,2,,", 0), 0u) << plain[1];
  // Past the names, both lines must be the same. The text searched for is 16 characters long with
  // its quotes and commas, and 1,,2,, is 6, so both parts begin at phi_pt: names may not change
  // any figure.
  EXPECT_EQ(named[1].substr(named[1].find(",\"Creek, lower\",") + 16), plain[1].substr(6));
  // The tables without population numbers stay as they are.
  for (const auto& [arguments, executable] : {std::pair<std::string, std::string>{"--permutations 9 ", program},
                                              std::pair<std::string, std::string>{"--axes 2 ", pcoaProgram}}) {
    // These tables have no column where a name could go, so the output with a labels file must be
    // the same, byte for byte, as without one.
    const std::string csv = "--csv " + arguments + setOperands("two_level");
    EXPECT_EQ(runProgram(withLabels + csv, executable).out, runProgram(csv, executable).out);
  }
  // A labels file that cannot be read ends the run before the analysis, naming it.
  testing::writeFile(labels, "record,name\r\n");
  const ProgramRun bad = runProgram(withLabels + setOperands("two_level"));
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find(labels), std::string::npos) << bad.err;
}

TEST(Program, ALabelsFileThatDoesNotFitTheRunIsAnError) {
  TemporaryDirectory directory;
  const std::string labels = directory.file("set.labels.csv");
  const std::string pop = dataDir + "/two_level/pop";
  // The row in a fault is that of the first record of the population concerned, counted with the
  // header. With 5 records in population 1, population 2 begins at record 6, row 7. With 22
  // records in the first four, the one of population 5 is record 23, row 24. A population without
  // records has no row to name. Extra records are no fault, as a filter may have removed
  // individuals.
  struct Case {
    const char* name;
    std::string labels;
    std::string fault;  // "" when it fits
  } cases[] = {
      {"the records of the run", twoLevelLabels(), ""},
      {"more records than individuals: the filter left some out", twoLevelLabels({6, 8, 4, 6}), ""},
      {"a population with fewer records than individuals", twoLevelLabels({5, 7, 3, 6}),
       labels + ": row 7, column 4: population 2 has 7 records, fewer than the 8 individuals its population file " +
           pop + "2.pop counts; the labels file does not fit the run"},
      {"a population the group file does not have", twoLevelLabels({5, 8, 3, 6, 1}),
       labels + ": row 24, column 4: population 5 is not in the group file " + dataDir +
           "/two_level/groups; the labels file does not fit the run"},
      {"a population of the run without records", twoLevelLabels({5, 8, 3}),
       labels + ": no record is in population 4, but its population file " + pop +
           "4.pop counts 6 individuals; the labels file does not fit the run"},
  };
  // Both programs, and the pairwise form with --csv, have to make the same check, with the same
  // words.
  const std::pair<std::string, std::string> programs[] = {{"--permutations 9 ", program},
                                                          {"--pairwise --csv --permutations 9 ", program},
                                                          {"--axes 2 ", pcoaProgram}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::writeFile(labels, c.labels);
    for (const auto& [arguments, executable] : programs) {
      SCOPED_TRACE(arguments);
      const ProgramRun run = runProgram("--labels '" + labels + "' " + arguments + setOperands("two_level"), executable);
      if (c.fault.empty()) {
        EXPECT_EQ(run.status, 0) << run.err;
        continue;
      }
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.out, "");
      const std::string name = executable == program ? "velmora-amova: " : "velmora-pcoa: ";
      // The error stream is compared whole: one message after the program's name, with no notes
      // beside it, so the run must end before the analysis has anything to report.
      EXPECT_EQ(run.err, name + c.fault + "\n");
    }
  }
}

// Splits a CSV line without quoted commas.
std::vector<std::string> cellsOf(const std::string& line) {
  std::vector<std::string> cells;
  std::stringstream stream(line);
  for (std::string cell; std::getline(stream, cell, ',');) cells.push_back(cell);
  // getline gives no field after a final comma, so the empty last cell is added by hand: "a,b,"
  // has three cells. An empty line has none.
  if (!line.empty() && line.back() == ',') cells.emplace_back();
  return cells;
}

TEST(Program, PcoaPerIndividualWithTheRunsIndividualsFile) {
  TemporaryDirectory directory;
  // Three levels; records 1 and 2 share a fingerprint, record 3 has half its
  // markers missing and is left out at 25 %.
  testing::writeFile(directory.file("data.dat"), "7 4\n1 0\n"
                                                 "1 1 1 1 0 0\n1 1 1 1 0 0\n1 2 9 9 1 1\n1 2 0 1 1 0\n"
                                                 "2 1 0 1 1 1\n2 1 1 1 0 1\n2 1 0 0 1 1\n");
  // The columns are record, individual, population name and number, then region name and number;
  // the numbers repeat those of the data file, with regions 1 and 2 and populations 1 to 3.
  const std::string labelsHeader = "record,individual,population_name,population,region_name,region\r\n";
  testing::writeFile(directory.file("data.labels.csv"),
                     labelsHeader + "1,a,Bern,1,North,1\r\n2,b,Bern,1,North,1\r\n3,c,Thun,2,North,1\r\n"
                                    "4,d,Thun,2,North,1\r\n5,e,Sion,3,South,2\r\n6,f,Sion,3,South,2\r\n"
                                    "7,g,Sion,3,South,2\r\n");
  // The command changes to the temporary folder first, because its file names are relative. Record
  // 3 lacks 2 of 4 markers, 50 percent, and falls to the limit of 25 per individual. The two
  // markers it lacks are missing in 1 of 7 records, about 14 percent, and stay within the limit of
  // 50, so no marker is lost.
  const std::string prep = "cd '" + directory.path().string() + "' && '" VELMORA_BIN_DIR "/velmora-prep' --levels 3 " +
                           "--distance-file d.dis --group-file g.grp --population-name pop --missing-code 9 " +
                           "--max-missing 50 --max-missing-individual 25 --individuals-file who.csv --quiet " +
                           "data.dat >/dev/null 2>&1";
  // Everything below reads the files this writes, so the test ends here if it fails.
  ASSERT_EQ(std::system(prep.c_str()), 0);
  const std::string operands =
      "'" + directory.file("d.dis") + "' '" + directory.file("g.grp") + "' '" + directory.file("pop") + "'";
  const std::string who = "--individuals '" + directory.file("who.csv") + "' ";

  // The coordinates of each individual are those of its fingerprint.
  const std::vector<std::string> byFingerprint = linesOf(runProgram("--csv --axes 2 " + operands, pcoaProgram).out);
  std::map<std::string, std::string> coordinatesOf;  // fingerprint -> ",axis_1,axis_2"
  // The loop starts at the header, and the condition itself steps to the next line, so the header
  // is skipped. The first comparison guards against a header that was not found: the end is then
  // not stepped past, the map stays empty, and the size check below fails.
  for (auto line = std::find(byFingerprint.begin(), byFingerprint.end(), "fingerprint,weight,axis_1,axis_2");
       line != byFingerprint.end() && ++line != byFingerprint.end();) {
    const std::vector<std::string> cells = cellsOf(*line);
    ASSERT_EQ(cells.size(), 4u);
    // The text begins with a comma so that it can be appended to a row as it stands. The weight,
    // cell 1, is left out because the table of individuals has none.
    coordinatesOf[cells[0]] = "," + cells[2] + "," + cells[3];
  }
  // Seven records, less record 3, which is left out, and less one because records 1 and 2 share a
  // fingerprint: five.
  ASSERT_EQ(coordinatesOf.size(), 5u);
  const ProgramRun run = runProgram(who + "--csv --axes 2 " + operands, pcoaProgram);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = linesOf(run.out);
  const auto table = std::find(lines.begin(), lines.end(),
                               "record,individual,population,population_name,fingerprint,axis_1,axis_2");
  ASSERT_NE(table, lines.end()) << run.out;
  // The first four lines are the header of the axes, the two axes and the empty line. The
  // individuals file changes the second table and nothing before it.
  EXPECT_EQ(std::vector<std::string>(lines.begin(), table), std::vector<std::string>(byFingerprint.begin(), byFingerprint.begin() + 4));
  const std::vector<std::string> individuals(table + 1, lines.end());
  // Records keep the numbers of the data file, so 3 is missing between 2 and 4, while fingerprints
  // are numbered without a gap.
  const std::vector<std::string> expected = {"1,a,1,Bern,1", "2,b,1,Bern,1", "4,d,2,Thun,2",
                                             "5,e,3,Sion,3", "6,f,3,Sion,4", "7,g,3,Sion,5"};
  ASSERT_EQ(individuals.size(), expected.size()) << run.out;
  for (std::size_t k = 0; k < expected.size(); ++k) {
    // Cell 4 of an expected row is its fingerprint, by which the coordinates are looked up.
    // Records 1 and 2 both have fingerprint 1 and so get the same point.
    EXPECT_EQ(individuals[k], expected[k] + coordinatesOf[cellsOf(expected[k])[4]]);
  }
  // The text takes the names from the individuals file.
  const ProgramRun text = runProgram(who + "--axes 2 " + operands, pcoaProgram);
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("  Sion\n"), std::string::npos) << text.out;

  // A labels file that fits names them in its stead; one that does not, or
  // an individuals file of another run, ends the run with nothing written.
  const std::string labels = directory.file("other.labels.csv");
  testing::writeFile(labels, labelsHeader + "1,A,BE,1,N,1\r\n2,B,BE,1,N,1\r\n3,C,TH,2,N,1\r\n4,D,TH,2,N,1\r\n"
                                            "5,E,SI,3,S,2\r\n6,F,SI,3,S,2\r\n7,G,SI,3,S,2\r\n");
  const ProgramRun renamed = runProgram(who + "--labels '" + labels + "' --csv --axes 2 " + operands, pcoaProgram);
  ASSERT_EQ(renamed.status, 0) << renamed.err;
  // Record 4 shows the new name of the individual and of its population, while its numbers stay
  // those of the run.
  EXPECT_NE(renamed.out.find("\n4,D,2,TH,2,"), std::string::npos) << renamed.out;
  // Record 4 moves from population 2 to 3. The counts alone would not show this: population 2
  // keeps record 3, enough for its one individual, and population 3 has four records for three. It
  // takes the comparison with the individuals file, record by record.
  testing::writeFile(labels, labelsHeader + "1,A,BE,1,N,1\r\n2,B,BE,1,N,1\r\n3,C,TH,2,N,1\r\n4,D,SI,3,S,2\r\n"
                                            "5,E,SI,3,S,2\r\n6,F,SI,3,S,2\r\n7,G,SI,3,S,2\r\n");
  ProgramRun refused = runProgram(who + "--labels '" + labels + "' --csv " + operands, pcoaProgram);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err, "velmora-pcoa: " + labels + ": row 5, column 4: record 4 is in population 3, but in population 2 in " +
                             directory.file("who.csv") + "; the labels file does not fit the run\n");
  std::string whoText = readFile(directory.file("who.csv"));
  // The line breaks at both ends tie the match to one whole row. Its last cell is the fingerprint.
  const std::string second = "\r\n2,b,1,Bern,1,North,1\r\n";
  // Without a match, replace would be given npos and throw, which would hide the reason; this
  // shows the file's text instead.
  ASSERT_NE(whoText.find(second), std::string::npos) << whoText;
  // Record 2 now claims fingerprint 2, so population 1 has one individual with fingerprint 1 where
  // pop1.pop counts two. The message names row 2, the first row with that fingerprint, and not the
  // row that was changed.
  whoText.replace(whoText.find(second), second.size(), "\r\n2,b,1,Bern,1,North,2\r\n");
  testing::writeFile(directory.file("who.csv"), whoText);
  refused = runProgram(who + "--csv " + operands, pcoaProgram);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err, "velmora-pcoa: " + directory.file("who.csv") +
                             ": row 2: population 1 has 1 individual with fingerprint 1 here, 2 in " +
                             directory.file("pop1.pop") + "; the individuals file is not that of the run\n");
}

}  // namespace
}  // namespace velmora::amova
