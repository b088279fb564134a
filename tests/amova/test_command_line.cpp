// The command line of velmora-amova: its parsing, and the program run whole
// (output forms, exit status, messages naming file and line).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "amova/amova_command_line.h"
#include "amova_test_support.h"

namespace velmora::amova {
namespace {

using testing::TemporaryDirectory;

// Checks the command line at two depths. The parsing test hands argument lists straight to
// parseCommandLine and compares the fields of the result. The others start the built program
// through the shell: setOperands turns a data set's name into quoted operands, and runProgram
// sends both output streams to files, reads them back with slurp and returns them with the exit
// status. The statuses expected are 0 for success, 1 for input files that cannot be used and 2 for
// a wrong command line.
const std::string dataDir = VELMORA_AMOVA_DATA_DIR;
const std::string program = VELMORA_AMOVA_PROGRAM;

// The numbers and the csv flag are compared for run rows alone. For help, version and usageError
// rows they only fill the initializer, so changing them there tests nothing.
struct ParseCase {
  const char* name;
  std::vector<std::string> arguments;
  CommandLine::Action action;
  int64_t permutations;
  // Unsigned 64 bits, since the rows probe the very end of the range: 18446744073709551615 (2^64 -
  // 1) must be taken, and one more must be refused instead of wrapping round to 0.
  uint64_t seed;
  // Zero is what the parser yields when --threads is absent. Typed by the user, "--threads 0" is a
  // usage error.
  unsigned threads;
  bool csv;
};

TEST(CommandLineParsing, OptionsAndOperands) {
  const std::vector<ParseCase> cases = {
      {"defaults", {"d", "g", "p"}, CommandLine::Action::run, 9999, 1, 0, false},
      {"all options", {"--permutations", "99", "--seed", "42", "--threads", "3", "--csv", "d", "g", "p"},
       CommandLine::Action::run, 99, 42, 3, true},
      {"with equals", {"d", "--permutations=0", "g", "--seed=18446744073709551615", "p"},
       CommandLine::Action::run, 0, 18446744073709551615ull, 0, false},
      {"operand after --", {"--", "-d", "g", "p"}, CommandLine::Action::run, 9999, 1, 0, false},
      {"help wins", {"d", "--help"}, CommandLine::Action::help, 9999, 1, 0, false},
      {"version", {"--version"}, CommandLine::Action::version, 9999, 1, 0, false},
      {"too few operands", {"d", "g"}, CommandLine::Action::usageError, 0, 0, 0, false},
      {"too many operands", {"d", "g", "p", "q"}, CommandLine::Action::usageError, 0, 0, 0, false},
      {"unknown option", {"--fast", "d", "g", "p"}, CommandLine::Action::usageError, 0, 0, 0, false},
      {"missing value", {"d", "g", "p", "--seed"}, CommandLine::Action::usageError, 0, 0, 0, false},
      {"negative permutations", {"--permutations", "-5", "d", "g", "p"}, CommandLine::Action::usageError, 0, 0, 0, false},
      {"not a number", {"--permutations", "9k", "d", "g", "p"}, CommandLine::Action::usageError, 0, 0, 0, false},
      {"zero threads", {"--threads", "0", "d", "g", "p"}, CommandLine::Action::usageError, 0, 0, 0, false},
      {"seed too large", {"--seed", "18446744073709551616", "d", "g", "p"}, CommandLine::Action::usageError, 0, 0, 0, false},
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
      // These two paths are constants, not fields of the case, so a new run row must keep g and p
      // as its second and third operands.
      EXPECT_EQ(line.groupPath, "g");
      EXPECT_EQ(line.populationBase, "p");
    }
  }
}

struct ProgramRun {
  // Stays at -1, which no exit code can equal, when the command did not end by a normal exit.
  int status = -1;
  std::string out;
  std::string err;
};

// Returns the whole file at `path`.
std::string slurp(const std::string& path) {
  // Binary mode keeps carriage returns, so copied data files stay byte for byte the same. A file
  // that cannot be opened gives an empty string, not an error.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Returns the outcome of velmora-amova run with `arguments` (already quoted for the shell).
ProgramRun runProgram(const std::string& arguments) {
  TemporaryDirectory directory;
  // The quotes keep a path with spaces in one piece. The arguments go in bare because the shell
  // must split them into separate words.
  const std::string command = "'" + program + "' " + arguments + " >'" + directory.file("out") + "' 2>'" +
                              directory.file("err") + "'";
  // The result is a wait status, not the exit code: on Linux an exit with 2 arrives as 512, and
  // WEXITSTATUS turns it back into 2. If no shell could be started, the -1 returned here also ends
  // up as status -1.
  const int raw = std::system(command.c_str());
  ProgramRun run;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = slurp(directory.file("out"));
  run.err = slurp(directory.file("err"));
  return run;
}

// Returns the operands of data set `name`.
std::string setOperands(const std::string& name) {
  const std::string dir = dataDir + "/" + name;
  // The last operand is a base, not a file: the population files are this path followed by a
  // number and ".pop", such as pop1.pop.
  return "'" + dir + "/dist' '" + dir + "/groups' '" + dir + "/pop'";
}

TEST(Program, HelpVersionAndUsageErrors) {
  ProgramRun run = runProgram("--help");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("Usage: velmora-amova [--pairwise] [--permutations N] [--seed S]"), std::string::npos);
  run = runProgram("--version");
  EXPECT_EQ(run.status, 0);
  // The whole output is compared, line end included, so this text has to change together with the
  // program's version.
  EXPECT_EQ(run.out, "velmora-amova (VELMORA) 1.01\n");
  run = runProgram("only-one-operand");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("Try 'velmora-amova --help'."), std::string::npos);
  // The operands are good here, so the value "lots" alone must cause the refusal, before anything
  // reaches standard output.
  run = runProgram("--permutations lots " + setOperands("two_level"));
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(run.out.empty());
}

TEST(Program, TablesForThreeLevelsAndForOneRegion) {
  ProgramRun run = runProgram("--permutations 99 " + setOperands("three_level"));
  ASSERT_EQ(run.status, 0) << run.err;
  // The two spaces after a label show that it ends there and padding follows, so a longer label
  // with the same beginning cannot match.
  for (const char* text : {"Among regions  ", "Among populations within regions", "Within populations  ", "Total  ",
                           "Phi_ST  ", "Phi_SC  ", "Phi_CT  ", "Individuals: 45 in 9 populations and 3 regions"}) {
    EXPECT_NE(run.out.find(text), std::string::npos) << text << "\n" << run.out;
  }
  run = runProgram("--permutations 99 " + setOperands("two_level"));
  ASSERT_EQ(run.status, 0) << run.err;
  // With the line break before and the spaces after, this finds only a row named exactly "Among
  // populations", not "Among populations within regions".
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
  // Ten lines are a header and four sources, an empty line, then a header and three statistics.
  // The test must stop here on another count, because the lines below are reached by index.
  ASSERT_EQ(lines.size(), 10u) << run.out;
  EXPECT_EQ(lines[0], "source,df,ssd,msd,sigma2,percent");
  // Searching backwards from position 0 can match only at the start, so this tests a prefix. The
  // last digits of the sum are left open.
  EXPECT_EQ(lines[1].rfind("Among regions,1,13.55555555555555", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2].rfind("Among populations within regions,2,", 0), 0u);
  // Total degrees of freedom are individuals less one, so 17 means 18 individuals. Regions take 1
  // and populations within regions 2, which makes four populations that take part.
  EXPECT_EQ(lines[4].rfind("Total,17,", 0), 0u);
  EXPECT_EQ(lines[5], "");
  EXPECT_EQ(lines[6], "statistic,value,p_value,permutations");
  EXPECT_EQ(lines[7].rfind("Phi_ST,", 0), 0u);
  EXPECT_EQ(lines[7].substr(lines[7].size() - 3), ",49");
  EXPECT_EQ(lines[9].rfind("Phi_CT,", 0), 0u);
  // Notes stay out of the CSV.
  EXPECT_NE(run.err.find("Note: population 2 has no individuals and takes no part."), std::string::npos) << run.err;

  // Without --csv the same note belongs in standard output, and with no permutations the
  // statistics are reported as not tested.
  const ProgramRun text = runProgram("--permutations 0 " + setOperands("gaps"));
  ASSERT_EQ(text.status, 0);
  EXPECT_NE(text.out.find("Note: population 2 has no individuals and takes no part.\n"), std::string::npos);
  EXPECT_NE(text.out.find("not tested"), std::string::npos);
}

TEST(Program, SameOutputWhateverTheThreadCount) {
  const std::string arguments = "--csv --permutations 199 --seed 9 " + setOperands("larger");
  // The seed is fixed and the whole text compared, so neither the sums nor the p-values may depend
  // on how the permutations are shared among threads.
  const ProgramRun one = runProgram("--threads 1 " + arguments);
  const ProgramRun many = runProgram("--threads 8 " + arguments);
  ASSERT_EQ(one.status, 0);
  EXPECT_EQ(one.out, many.out);
}

TEST(Program, BadFilesEndWithStatusOneNamingFileAndLine) {
  TemporaryDirectory directory;
  const std::string dir = dataDir + "/two_level";
  // A population file whose counts do not add up to its header.
  testing::writeFile(directory.file("pop1.pop"), slurp(dir + "/pop1.pop"));
  testing::writeFile(directory.file("pop2.pop"), testing::crlf({" 9 fingerprints in population 2 ", "3 1"}));
  testing::writeFile(directory.file("pop3.pop"), slurp(dir + "/pop3.pop"));
  testing::writeFile(directory.file("pop4.pop"), slurp(dir + "/pop4.pop"));
  // Distances and groups come from the intact set and the other population files are plain copies,
  // so pop2.pop is the only file the message can rightly name.
  ProgramRun run = runProgram("'" + dir + "/dist' '" + dir + "/groups' '" + directory.file("pop") + "'");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(directory.file("pop2.pop") + ", line 1: the header counts 9 individuals"), std::string::npos)
      << run.err;
  EXPECT_TRUE(run.out.empty());

  // A file that cannot be opened has no line to point at, so the path is followed directly by the
  // reason.
  run = runProgram("'" + directory.file("missing") + "' '" + dir + "/groups' '" + dir + "/pop'");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(directory.file("missing") + ": cannot open the file"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace velmora::amova
