// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of velmora-tree: its parsing, and the program run whole
// (help, version, usage errors, bad data, the text and the Newick file, the
// same output on any number of threads).
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "cli/tree/tree_command_line.h"
#include "support/program_runs.h"
#include "support/temporary_directory.h"

namespace velmora::cli {
namespace {

using velmora::testing::ProgramRun;
using velmora::testing::readFile;
using velmora::testing::TemporaryDirectory;

// The program is run by this path as a real process. The data path below goes between single
// quotes in the command lines, so that blanks in a checkout's path do not split the operand.
const std::string program = VELMORA_TREE_PROGRAM;
const std::string dataDir = std::string(VELMORA_SOURCE_DIR) + "/tests/data/trees";

// Each value differs from the default checked at the end of this test where there is such a check,
// so an option that is parsed but not stored shows up. --max-missing=20 covers the joined spelling
// among the separated ones.
TEST(TreeCommandLineParsing, OptionsReachTheRequest) {
  const TreeCommandLine line = parseTreeCommandLine(
      {"--levels", "3", "--missing-code", "9", "--max-missing=20", "--max-missing-individual", "50", "--labels",
       "l.csv", "--of", "fingerprints", "--measure", "huff", "--method", "nj", "--outgroup", "r7", "--bootstrap",
       "1000", "--seed", "12", "--threads", "3", "--negative", "zero", "--newick", "out.nwk", "data.dat"});
  // Stops the test on a refused command line and prints the parser's reason, since the fields of
  // the request would then mean little.
  ASSERT_EQ(line.action, Action::run) << line.error;
  const jobs::TreeRequest& request = line.request;
  EXPECT_EQ(request.source.dataFilePath, "data.dat");
  EXPECT_FALSE(request.source.twoLevelAnalysis);
  EXPECT_EQ(request.source.missingData.code, 9);
  EXPECT_EQ(request.source.missingData.maxMissingPerMarker, 20);
  EXPECT_EQ(request.source.missingData.maxMissingPerIndividual, 50);
  EXPECT_EQ(request.source.labelsPath, "l.csv");
  EXPECT_EQ(request.leaves, trees::LeafKind::fingerprints);
  EXPECT_EQ(request.measure, trees::TreeMeasure::huff);
  EXPECT_EQ(request.method, trees::TreeMethod::neighbourJoining);
  EXPECT_EQ(request.outgroup, "r7");
  EXPECT_EQ(request.replicates, 1000);
  EXPECT_EQ(request.seed, 12u);
  EXPECT_EQ(line.threadCount, 3u);
  EXPECT_EQ(request.negative, trees::NegativeLengths::zero);
  EXPECT_EQ(line.newickPath, "out.nwk");

  // The arguments leave out what the cases share: the loop appends --levels 2 and the data file.
  // The other three members are the values expected in the request.
  struct PopulationCase {
    std::vector<std::string> arguments;
    trees::PopulationDistance distance;
    diversity::Ploidy ploidy;
    // Without --measure this is jaccard for Nei's distances but excoffier for phi-pt. A measure
    // given by the user wins, even when it stands before --population-distance, so the default can
    // be settled only after the last option is read.
    trees::TreeMeasure measure;
  };
  // The order of the options is varied on purpose: --ploidy and --population-distance come before
  // the --of populations they depend on. A check made while the options are still being read would
  // refuse these valid lines.
  const PopulationCase populationCases[] = {
      {{"--of", "populations"}, trees::PopulationDistance::nei1978, diversity::Ploidy::diploid, trees::TreeMeasure::jaccard},
      {{"--ploidy", "haploid", "--population-distance", "nei1972", "--of", "populations"},
       trees::PopulationDistance::nei1972, diversity::Ploidy::haploid, trees::TreeMeasure::jaccard},
      {{"--of", "populations", "--population-distance", "phi-pt"}, trees::PopulationDistance::phiPT,
       diversity::Ploidy::diploid, trees::TreeMeasure::excoffier},
      {{"--measure", "huff", "--of", "populations", "--population-distance", "phi-pt"}, trees::PopulationDistance::phiPT,
       diversity::Ploidy::diploid, trees::TreeMeasure::huff},
  };
  for (const PopulationCase& c : populationCases) {
    std::vector<std::string> arguments = c.arguments;
    SCOPED_TRACE(arguments[1]);
    arguments.insert(arguments.end(), {"--levels", "2", "data.dat"});
    const TreeCommandLine populations = parseTreeCommandLine(arguments);
    ASSERT_EQ(populations.action, Action::run) << populations.error;
    EXPECT_EQ(populations.request.leaves, trees::LeafKind::populations);
    EXPECT_EQ(populations.request.populationDistance, c.distance);
    EXPECT_EQ(populations.request.ploidy, c.ploidy);
    EXPECT_EQ(populations.request.measure, c.measure);
  }

  // Only what is required is given, the level and one data file, so the rest of the request shows
  // the defaults. The program tests below lean on the seed of 1: they bootstrap without --seed and
  // expect repeatable output.
  const TreeCommandLine defaults = parseTreeCommandLine({"--levels", "2", "data.dat"});
  ASSERT_EQ(defaults.action, Action::run);
  EXPECT_EQ(defaults.request.leaves, trees::LeafKind::individuals);
  EXPECT_EQ(defaults.request.measure, trees::TreeMeasure::jaccard);
  EXPECT_EQ(defaults.request.method, trees::TreeMethod::upgma);
  EXPECT_EQ(defaults.request.replicates, 0);
  EXPECT_EQ(defaults.request.seed, 1u);
  EXPECT_FALSE(defaults.request.source.missingData.code);
}

// The messages are compared whole, so a change of wording, of a range or of a list of choices must
// be made here too.
TEST(TreeCommandLineParsing, UsageErrors) {
  struct Case {
    std::vector<std::string> arguments;
    const char* error;
  };
  // Some cases turn on context. dice is a known measure, yet it is refused with --of populations,
  // because the distance is then nei1978 by default; phi-pt accepts a shorter list, without
  // jaccard. In --bootstrap -1 the -1 is taken as the value and fails the range, not as an unknown
  // option. The last case puts --newick at the end, where no argument is left to be its value.
  const Case cases[] = {
      {{"data.dat"}, "--levels 2 or --levels 3 is required"},
      {{"--levels", "4", "data.dat"}, "--levels takes 2 or 3, not '4'"},
      {{"--levels", "2"}, "expected one DATAFILE, got 0 operands"},
      {{"--levels", "2", "a", "b"}, "expected one DATAFILE, got 2 operands"},
      {{"--levels", "2", "--of", "regions", "d"}, "--of takes individuals, fingerprints or populations, not 'regions'"},
      {{"--levels", "2", "--population-distance", "nei1978", "d"}, "--population-distance needs --of populations"},
      {{"--levels", "2", "--of", "populations", "--population-distance", "nei", "d"},
       "--population-distance takes nei1972, nei1978 or phi-pt, not 'nei'"},
      {{"--levels", "2", "--of", "fingerprints", "--ploidy", "haploid", "d"},
       "--ploidy needs --of populations with --population-distance nei1972 or nei1978"},
      {{"--levels", "2", "--of", "populations", "--population-distance", "phi-pt", "--ploidy", "haploid", "d"},
       "--ploidy needs --of populations with --population-distance nei1972 or nei1978"},
      {{"--levels", "2", "--of", "populations", "--ploidy", "triploid", "d"}, "--ploidy takes diploid or haploid, not 'triploid'"},
      {{"--levels", "2", "--of", "populations", "--population-distance", "phi-pt", "--measure", "jaccard", "d"},
       "--measure with --population-distance phi-pt takes excoffier, huff or simple-matching, not 'jaccard'"},
      {{"--levels", "2", "--measure", "dice", "--of", "populations", "d"},
       "--measure needs --population-distance phi-pt with --of populations (Nei's distances come from band "
       "frequencies)"},
      {{"--levels", "2", "--measure", "nei", "d"}, "--measure takes jaccard, dice, simple-matching, excoffier or huff, not 'nei'"},
      {{"--levels", "2", "--method", "wpgma", "d"}, "--method takes upgma or nj, not 'wpgma'"},
      {{"--levels", "2", "--outgroup", "r1", "d"}, "--outgroup needs --method nj (a UPGMA tree is rooted as it is built)"},
      {{"--levels", "2", "--bootstrap", "-1", "d"}, "--bootstrap takes a whole number from 0 to 1000000, not '-1'"},
      {{"--levels", "2", "--negative", "drop", "d"}, "--negative takes keep or zero, not 'drop'"},
      {{"--levels", "2", "--max-missing", "5", "d"}, "--max-missing needs --missing-code"},
      {{"--levels", "2", "--missing-code", "x", "d"}, "--missing-code takes a whole number from -32768 to 32767, not 'x'"},
      {{"--levels", "2", "--threads", "0", "d"}, "--threads takes a whole number from 1 to 4096, not '0'"},
      {{"--levels", "2", "d", "--newick"}, "option '--newick' needs a value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    const TreeCommandLine line = parseTreeCommandLine(c.arguments);
    EXPECT_EQ(line.action, Action::usageError);
    EXPECT_EQ(line.error, c.error);
  }
  // --help stands here without --levels and --version without a data file, though either lack is a
  // usage error elsewhere. The checks for required arguments must therefore give way to these two.
  EXPECT_EQ(parseTreeCommandLine({"--help"}).action, Action::help);
  EXPECT_EQ(parseTreeCommandLine({"--levels", "2", "--version"}).action, Action::version);
}

ProgramRun runProgram(const std::string& arguments) { return velmora::testing::runCommandLine(program, arguments); }

TEST(TreeProgram, HelpVersionAndUsageErrors) {
  ProgramRun run = runProgram("--help");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, treeUsageText());
  // Pins the help's remark on scale. With b + c = 3 and m = 12 this program's measure is 0.25,
  // where the help gives 25 for velmora-prep.
  EXPECT_NE(run.out.find("simple-matching  (b + c)/m, a proportion (velmora-prep writes 100 (b + c)/m)"),
            std::string::npos);
  run = runProgram("--version");
  EXPECT_EQ(run.status, 0);
  // rfind with position 0 can match only at the start of the text, so this is a test of the
  // prefix; the version after it is left open.
  EXPECT_EQ(run.out.rfind("velmora-tree (VELMORA) ", 0), 0u);
  // All but the value of --bootstrap is valid, the data file included, so status 2 can come only
  // from the command line. Status 1 is kept for runs that fail later.
  run = runProgram("--levels 2 --method nj --outgroup r1 --bootstrap x '" + dataDir + "/structured.dat'");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "velmora-tree: --bootstrap takes a whole number from 0 to 1000000, not 'x'\n"
                     "Try 'velmora-tree --help'.\n");
  // Errors go to the error stream alone, so a script that captures the output gets no stray text.
  EXPECT_TRUE(run.out.empty());
}

// These command lines parse, so the failures come from the data and end with status 1 instead of
// 2.
TEST(TreeProgram, BadDataEndsWithStatusOne) {
  ProgramRun run = runProgram("--levels 2 '" + dataDir + "/none.dat'");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("velmora-tree: cannot open"), std::string::npos);
  run = runProgram("--levels 2 '" + dataDir + "/missing.dat'");  // 9 is no marker code without --missing-code
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("9 matches neither the presence code 1 nor the absence code 0"), std::string::npos);
  // Whether an outgroup exists is known only once the leaves have their labels, hence a data error
  // and not a usage error.
  run = runProgram("--levels 2 --method nj --outgroup nobody '" + dataDir + "/structured.dat'");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "velmora-tree: no leaf is labelled 'nobody'\n");
}

TEST(TreeProgram, TheNewickFileHoldsTheTextsLastLine) {
  TemporaryDirectory directory;
  const std::string newick = directory.file("tree.nwk");
  const std::string arguments = "--levels 2 --method nj --bootstrap 50 --newick '" + newick + "' '" + dataDir + "/structured.dat'";
  const ProgramRun run = runProgram(arguments);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.err.empty());
  const std::string written = readFile(newick);
  // Must come before the next checks: on an empty text find gives npos and size() - 1 wraps to the
  // same value, so the newline check would pass.
  ASSERT_FALSE(written.empty());
  // The first newline is also the last byte, so the tree is on a single line: in "(a,b);\n" it is
  // at 6 and the size is 7.
  EXPECT_EQ(written.find('\n'), written.size() - 1);
  EXPECT_EQ(written.substr(written.size() - 2), ";\n");
  // Compares the tail of the output, as long as the file, with the file's text.
  EXPECT_EQ(run.out.substr(run.out.size() - written.size()), written);
  // The bootstrap must give the same result however the work is shared out among threads. The
  // file's text was read above because these runs name the same Newick file.
  EXPECT_EQ(runProgram("--threads 1 " + arguments).out, runProgram("--threads 16 " + arguments).out);
}

TEST(TreeProgram, PopulationTreesAreNamedByTheLabelsFile) {
  TemporaryDirectory directory;
  const std::string newick = directory.file("populations.nwk");
  const std::string data = "'" + dataDir + "/populations.dat'";
  const std::string arguments = "--levels 2 --of populations --population-distance phi-pt --method nj --bootstrap 40 "
                                "--labels '" + dataDir + "/populations.labels.csv' --newick '" + newick + "' " + data;
  const ProgramRun run = runProgram(arguments);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.err.empty()) << run.err;
  const std::string written = readFile(newick);
  EXPECT_EQ(run.out.substr(run.out.size() - written.size()), written);
  // Newick quoting: a blank needs quotes, an apostrophe inside them is doubled, and an underscore
  // is quoted because a bare one reads as a blank. Fir needs none. The colon shows that a branch
  // length follows.
  for (const char* label : {"('Oak Hill':", "'St. Mary''s':", "'Low_Field':", "Fir:"}) {
    EXPECT_NE(written.find(label), std::string::npos) << label;
  }
  EXPECT_NE(run.out.find("Dendrogram of 8 populations\n"), std::string::npos);
  EXPECT_EQ(runProgram("--threads 1 " + arguments).out, runProgram("--threads 16 " + arguments).out);

  // Without a labels file the leaves are named by population number, with gaps kept: eight
  // populations are drawn, yet there is a pop9, and pop6 below is no leaf.
  const ProgramRun numbered = runProgram("--levels 2 --of populations " + data);
  ASSERT_EQ(numbered.status, 0) << numbered.err;
  EXPECT_NE(numbered.out.find("(pop1:"), std::string::npos);
  EXPECT_NE(numbered.out.find("pop9:"), std::string::npos);
  const ProgramRun refused = runProgram("--levels 2 --of populations --method nj --outgroup pop6 " + data);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "velmora-tree: no leaf is labelled 'pop6'\n");
}

// The parent directory does not exist and the program is not to make up for that. Empty output
// means that the tree must not be printed before the file is known to be writable.
TEST(TreeProgram, ANewickFileThatCannotBeWrittenLeavesNothing) {
  TemporaryDirectory directory;
  const ProgramRun run =
      runProgram("--levels 2 --newick '" + directory.file("absent/tree.nwk") + "' '" + dataDir + "/structured.dat'");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("velmora-tree: "), std::string::npos);
  EXPECT_TRUE(run.out.empty());
}

}  // namespace
}  // namespace velmora::cli
