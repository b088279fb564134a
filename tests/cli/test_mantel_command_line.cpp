// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-mantel: its command line, and the program run whole (text, CSV,
// the pairs table, notes, exit status and messages).
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "cli/mantel/mantel_command_line.h"
#include "support/program_runs.h"
#include "support/test_support.h"

namespace velmora::cli {
namespace {

using velmora::testing::linesOf;
using velmora::testing::ProgramRun;
using velmora::testing::readFile;
using velmora::testing::TemporaryDirectory;
using velmora::testing::writeFile;

// The build passes these paths in as macros that expand to string literals. The third line relies
// on adjacent literals being joined by the compiler, so VELMORA_SOURCE_DIR must stay a quoted
// literal and cannot become an expression.
const std::string program = VELMORA_MANTEL_PROGRAM;
const std::string runsDir = VELMORA_AMOVA_DATA_DIR;
const std::string mantelDir = VELMORA_SOURCE_DIR "/tests/data/mantel";

TEST(MantelCommandLine, OptionsAndOperands) {
  // An explicit {} in a row gives the enum its zero value and not the default written here. The
  // help and version rows use it, which does no harm because the loop below leaves those rows
  // before it compares a request. "individuals take distance" names no --genetic and still expects
  // distance, so the default follows the level. "planar with a matrix" shows that --genetic-matrix
  // leaves the genetic field at phiPT.
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    Action action;
    mantel::Level level = mantel::Level::population;
    mantel::GeneticSource genetic = mantel::GeneticSource::phiPT;
    mantel::Geography geography = mantel::Geography::km;
    mantel::Method method = mantel::Method::pearson;
    int64_t permutations = 9999;
  } cases[] = {
      {"defaults", {"--coordinates", "c.csv", "d", "g", "p"}, Action::run, mantel::Level::population,
       mantel::GeneticSource::phiPT, mantel::Geography::km, mantel::Method::pearson, 9999},
      {"every choice",
       {"--coordinates=c.csv", "--genetic", "linearized", "--geographic", "log-km", "--method=spearman",
        "--permutations", "99", "--seed", "3", "--threads", "2", "--csv", "d", "g", "p"},
       Action::run, mantel::Level::population, mantel::GeneticSource::linearized, mantel::Geography::logKm,
       mantel::Method::spearman, 99},
      {"individuals take distance", {"--level", "individual", "--individuals", "i.csv", "--coordinates", "c", "d", "g", "p"},
       Action::run, mantel::Level::individual, mantel::GeneticSource::distance, mantel::Geography::km,
       mantel::Method::pearson, 9999},
      {"planar with a matrix", {"--geographic", "planar", "--genetic-matrix", "m.csv", "--coordinates", "c", "d", "g", "p"},
       Action::run, mantel::Level::population, mantel::GeneticSource::phiPT, mantel::Geography::planar,
       mantel::Method::pearson, 9999},
      {"help", {"--help"}, Action::help, {}, {}, {}, {}, 0},
      {"version", {"--version"}, Action::version, {}, {}, {}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MantelCommandLine line = parseMantelCommandLine(c.arguments);
    // The action is asserted because the request means nothing after a usage error. The parser's
    // own message is printed on a mismatch, which tells why a row was refused.
    ASSERT_EQ(line.action, c.action) << line.error;
    // Help and version carry no request to compare.
    if (c.action != Action::run) continue;
    EXPECT_EQ(line.request.level, c.level);
    EXPECT_EQ(line.request.genetic, c.genetic);
    EXPECT_EQ(line.request.geography, c.geography);
    EXPECT_EQ(line.request.method, c.method);
    EXPECT_EQ(line.request.permutations, c.permutations);
    // The operands go by position: the first is the distance file and the last is the base name of
    // the population files.
    EXPECT_EQ(line.request.input.files.distance, "d");
    EXPECT_EQ(line.request.input.files.populationBase, "p");
  }
}

// The rows go from a missing option and a wrong operand count to bad values, options that exclude
// each other, and outputs that would replace an input. "--pairs p3.pop" is refused because the
// base p makes p3.pop a possible population file of the run, although no operand spells that name
// out.
TEST(MantelCommandLine, UsageErrorsInTheirOwnWords) {
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  } cases[] = {
      {{"d", "g", "p"}, "--coordinates COORDS.csv is needed: the place of every population or individual"},
      {{"--coordinates", "c", "d", "g"}, "expected DISTANCE_FILE GROUP_FILE POPULATION_BASE, got 2 operands"},
      {{"--coordinates", "c", "--level", "region", "d", "g", "p"}, "--level takes population or individual, not 'region'"},
      {{"--coordinates", "c", "--genetic", "nei", "d", "g", "p"}, "--genetic takes phi-pt, linearized or distance, not 'nei'"},
      {{"--coordinates", "c", "--geographic", "miles", "d", "g", "p"}, "--geographic takes km, log-km or planar, not 'miles'"},
      {{"--coordinates", "c", "--method", "kendall", "d", "g", "p"}, "--method takes pearson or spearman, not 'kendall'"},
      {{"--coordinates", "c", "--permutations", "-1", "d", "g", "p"},
       "--permutations takes a whole number from 0 to 100000000, not '-1'"},
      {{"--coordinates", "c", "--correction", "sqrt", "d", "g", "p"}, "--correction takes none, cailliez or lingoes, not 'sqrt'"},
      {{"--coordinates", "c", "--level", "individual", "d", "g", "p"},
       "--level individual needs --individuals INDIVIDUALS.csv, the run's individuals file (velmora-prep "
       "--individuals-file writes it)"},
      {{"--coordinates", "c", "--genetic", "phi-pt", "--genetic-matrix", "m", "d", "g", "p"},
       "--genetic and --genetic-matrix exclude each other: the matrix gives the genetic distances"},
      {{"--coordinates", "c", "--level", "individual", "--individuals", "i", "--genetic", "linearized", "d", "g", "p"},
       "--level individual takes --genetic distance, the distances of the distance file"},
      {{"--coordinates", "c", "--genetic-matrix", "m", "--clone-correct", "d", "g", "p"},
       "--clone-correct applies to Phi_PT, not to --genetic-matrix"},
      {{"--coordinates", "c", "--pairs", "c", "d", "g", "p"}, "--pairs c would write over c"},
      {{"--coordinates", "c", "--pairs", "p3.pop", "d", "g", "p"}, "--pairs p3.pop would write over a file of the run"},
      {{"--coordinates", "", "d", "g", "p"}, "--coordinates needs a file"},
      {{"--coordinates", "c", "--fast", "d", "g", "p"}, "unknown option '--fast'"},
  };
  for (const Case& c : cases) {
    // The rows have no names, so the expected message marks the failing one.
    SCOPED_TRACE(c.error);
    const MantelCommandLine line = parseMantelCommandLine(c.arguments);
    EXPECT_EQ(line.action, Action::usageError);
    // The message is compared whole. The parser leaves out the "velmora-mantel: " prefix and the
    // "Try" line, which the program adds when it prints the error, as the next test shows.
    EXPECT_EQ(line.error, c.error);
  }
}

// The arguments are one string of command-line text, so callers put quotes around paths
// themselves.
ProgramRun runProgram(const std::string& arguments) { return velmora::testing::runCommandLine(program, arguments); }

// Gives the operands in the order the parser expects: distance file, group file, population base.
// The directory must hold a run under the names dist, groups and pop, which is why the
// velmora-prep calls below choose exactly these names. The result has no leading space, so the
// caller ends the preceding text with one. A path with a single quote in it would end the quoting
// early.
std::string setOperands(const std::string& dir) {
  return "'" + dir + "/dist' '" + dir + "/groups' '" + dir + "/pop'";
}

TEST(MantelProgram, HelpVersionAndUsageErrors) {
  ProgramRun run = runProgram("--help");
  EXPECT_EQ(run.status, 0);
  // rfind with position 0 can match at the very start and nowhere else, so a result of 0 means
  // "starts with". The same idiom is used throughout these tests.
  EXPECT_EQ(run.out.rfind("Usage: velmora-mantel --coordinates COORDS.csv [--level population|individual]\n", 0), 0u);
  EXPECT_NE(run.out.find("sphere of radius 6371.0088 km"), std::string::npos);
  // The help must fit a terminal of 80 columns. The size is counted in bytes, so a character
  // outside ASCII would count more than once.
  for (const std::string& line : linesOf(run.out)) EXPECT_LE(line.size(), 80u) << line;
  run = runProgram("--version");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind("velmora-mantel (VELMORA) 1.01\nLicense GPL-3.0-or-later", 0), 0u) << run.out;
  // The operands are complete and --coordinates is left out. That is a usage error with status 2,
  // while faults in the input files end with status 1 in the tests below.
  run = runProgram(setOperands(runsDir + "/larger"));
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "velmora-mantel: --coordinates COORDS.csv is needed: the place of every population or individual\n"
                     "Try 'velmora-mantel --help'.\n");
  EXPECT_TRUE(run.out.empty());
}

TEST(MantelProgram, TextCsvAndThePairsTable) {
  TemporaryDirectory directory;
  // Populations 1..4 of the two-level run (5, 8, 3 and 6 individuals), by name.
  const std::string labels = directory.file("set.labels.csv");
  std::string labelRows = "record,individual,population_name,population,region_name,region\r\n";
  // The name with a comma is written here with its CSV quotes. The text report must show it
  // without them, and the pairs table must put them back.
  const char* const names[] = {"North", "\"Creek, lower\"", "Ridge", "Valley"};
  const int sizes[] = {5, 8, 3, 6};
  // Records are numbered through the whole run and do not restart in a population: 1-5 are North,
  // 6-13 Creek, 14-16 Ridge and 17-22 Valley.
  int record = 0;
  for (int p = 0; p < 4; ++p) {
    for (int k = 0; k < sizes[p]; ++k) {
      ++record;
      // The region name stays empty and the region is 1 throughout, as the run has two levels.
      // Record 6 becomes: 6,i6,"Creek, lower",2,,1.
      labelRows += std::to_string(record) + ",i" + std::to_string(record) + "," + names[p] + "," +
                   std::to_string(p + 1) + ",,1\r\n";
    }
  }
  writeFile(labels, labelRows);
  const std::string coordinates = directory.file("coordinates.csv");
  // This file is separated by semicolons, is in another order than the populations and identifies
  // them by name, so places must be matched through the labels. Lake belongs to no population of
  // the run. With the header as row 1 it stands in row 6, the row that the note checked further
  // down must name.
  writeFile(coordinates, "population_name;latitude;longitude\nValley;46.1;8.2\nRidge;45.2;7.9\nNorth;47.3;7.1\n"
                         "\"Creek, lower\";45.9;6.6\nLake;44;6\n");
  const std::string pairs = directory.file("pairs.csv");
  // The trailing space lets both runs append their own options. No seed is given, so "seed 1" in
  // the report is the default.
  const std::string arguments = "--coordinates '" + coordinates + "' --labels '" + labels + "' --permutations 99 ";
  ProgramRun run = runProgram(arguments + "--pairs '" + pairs + "' " + setOperands(runsDir + "/two_level"));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // These fragments fix the wording and the counts, and leave the values of r and the slope open.
  // Four populations give 4 * 3 / 2 = 6 pairs.
  for (const char* text : {"Mantel test: isolation by distance\n", "Populations: 4 (6 pairs)\n",
                           "Populations: 1 North, 2 Creek, lower, 3 Ridge, 4 Valley\n",
                           "Genetic distance: pairwise Phi_PT (as velmora-amova --pairwise computes it)\n",
                           "(1 population that takes no part in the test) is ignored.\n", "(99 permutations, seed 1)\n",
                           "\nMantel r  ", "\n  slope  "}) {
    EXPECT_NE(run.out.find(text), std::string::npos) << text << "\n" << run.out;
  }
  const std::vector<std::string> table = linesOf(readFile(pairs));
  // One header and six pairs. The size is asserted first because the rows are then read by index.
  ASSERT_EQ(table.size(), 7u);
  EXPECT_EQ(table[0], "item_1,name_1,item_2,name_2,genetic,geographic");
  // The first and last rows show the order of the pairs: by population number, from 1-2 to 3-4,
  // although Valley comes first in the coordinates file.
  EXPECT_EQ(table[1].rfind("1,North,2,\"Creek, lower\",", 0), 0u) << table[1];
  EXPECT_EQ(table[6].rfind("3,Ridge,4,Valley,", 0), 0u) << table[6];

  // CSV: the six rows, the notes on the error stream, the same on any number of threads.
  run = runProgram(arguments + "--csv --threads 1 " + setOperands(runsDir + "/two_level"));
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> rows = linesOf(run.out);
  // Must hold before the loop, which uses the row number as an index into the seven expected
  // beginnings.
  ASSERT_EQ(rows.size(), 7u) << run.out;
  // Just permutations and pairs have their values fixed here. The others are checked for their
  // name and place in the output.
  const char* statistics[] = {"statistic,value", "r,", "p_value,", "permutations,99", "pairs,6", "slope,", "intercept,"};
  for (std::size_t k = 0; k < rows.size(); ++k) EXPECT_EQ(rows[k].rfind(statistics[k], 0), 0u) << rows[k];
  // Under --csv the note goes to standard error, so standard output stays a plain table that
  // another program can read.
  EXPECT_NE(run.err.find("velmora-mantel: Note: " + coordinates + ": row 6 (1 population"), std::string::npos) << run.err;
  // The output must match byte for byte. If the permutations depended on how the work is shared
  // among threads, p_value could differ between 1 and 6 threads.
  EXPECT_EQ(runProgram(arguments + "--csv --threads 6 " + setOperands(runsDir + "/two_level")).out, run.out);
}

TEST(MantelProgram, SingleIndividualsAndAPartialTest) {
  const std::string dir = mantelDir + "/individuals";
  const std::string individuals = "--level individual --individuals '" + dir + "/individuals.csv' ";
  ProgramRun run = runProgram(individuals + "--coordinates '" + dir + "/coordinates.csv' --method spearman --csv " +
                              setOperands(dir));
  ASSERT_EQ(run.status, 0) << run.err;
  // 55 = 11 * 10 / 2, so eleven individuals are tested. An individual without a fingerprint must
  // not enter this count.
  EXPECT_NE(run.out.find("\npairs,55\n"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("(left out by the missing-data filter) has no fingerprint and takes no part."),
            std::string::npos)
      << run.err;
  // Individuals of one population share its place: 0 km, refused under log-km.
  run = runProgram(individuals + "--coordinates '" + dir + "/populations.csv' --geographic log-km " + setOperands(dir));
  // The options themselves are valid and the fault shows up in the data, hence status 1 and not 2.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "velmora-mantel: individuals 1 and 2 are 0 km apart, and ln(0) is undefined; use --geographic "
                     "km for distances that may be 0\n");
  EXPECT_TRUE(run.out.empty());

  // The eight populations of the R references (a run of two individuals
  // each made here), tested against a control matrix.
  TemporaryDirectory directory;
  // The header gives 16 records and 4 markers, and the next line gives 1 for present and 0 for
  // absent.
  std::string records = "16 4\n1 0\n";
  // Two records per population, 8 * 2 = 16 as the header says. Population 1 gets the states 1 0 1
  // 1 and 0 1 1 0. The genetic distances of the test come from --genetic-matrix, so these states
  // just have to form a valid run with populations 1 to 8.
  for (int p = 1; p <= 8; ++p) records += std::to_string(p) + " 1 0 1 " + std::to_string(p % 2) + "\n" +
                                         std::to_string(p) + " 0 1 1 0\n";
  writeFile(directory.file("eight.dat"), records);
  // There is no --output-dir, so velmora-prep writes beside eight.dat, in the directory that
  // setOperands() is given below.
  const std::string prep = "'" VELMORA_BIN_DIR "/velmora-prep' --levels 2 --distance-file dist --group-file groups "
                           "--population-name pop --quiet '" + directory.file("eight.dat") + "' >/dev/null";
  ASSERT_EQ(std::system(prep.c_str()), 0);
  const std::string pairs = directory.file("pairs.csv");
  run = runProgram("--coordinates '" + mantelDir + "/coordinates.csv' --genetic-matrix '" + mantelDir +
                   "/genetic.csv' --control '" + mantelDir + "/control.csv' --permutations 999 --pairs '" + pairs +
                   "' " + setOperands(directory.path().string()));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Partial Mantel test: isolation by distance given a control matrix\n"), std::string::npos);
  EXPECT_NE(run.out.find("\nPartial Mantel r          0.941156\n"), std::string::npos) << run.out;
  // A control matrix adds its own column at the end. The tables without one stop at geographic.
  EXPECT_EQ(linesOf(readFile(pairs))[0], "item_1,name_1,item_2,name_2,genetic,geographic,control");
}

TEST(MantelProgram, BadInputEndsWithStatusOneAndNoOutput) {
  TemporaryDirectory directory;
  const std::string coordinates = directory.file("coordinates.csv");
  // The latitude 95 stands in the third row, counting the header, and in the second column. The
  // expected message uses this counting.
  writeFile(coordinates, "population,latitude,longitude\n1,45,7\n2,95,7\n");
  const std::string pairs = directory.file("pairs.csv");
  ProgramRun run = runProgram("--coordinates '" + coordinates + "' --pairs '" + pairs + "' " +
                              setOperands(runsDir + "/two_level"));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "velmora-mantel: " + coordinates +
                         ": row 3, column 2: the latitude 95 is outside -90 to 90 (decimal degrees)\n");
  EXPECT_TRUE(run.out.empty());
  // The coordinates are refused before the pairs table is created, so a failed run leaves no empty
  // or partial pairs.csv.
  EXPECT_EQ(directory.fileNames(), std::vector<std::string>{"coordinates.csv"});
  // Valid places for the four populations, so that the next failure can come from the run's files
  // and the constant matrix can be tested after it.
  writeFile(coordinates, "population,latitude,longitude\n1,45,7\n2,46,7\n3,47,7\n4,48,7\n");
  run = runProgram("--coordinates '" + coordinates + "' " + setOperands(directory.file("none")));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(directory.file("none") + "/groups: cannot open the file"), std::string::npos) << run.err;

  // A constant matrix is no fault: r and p are NA.
  const std::string matrix = directory.file("matrix.csv");
  writeFile(matrix, ",1,2,3,4\n1,0,1,1,1\n2,1,0,1,1\n3,1,1,0,1\n4,1,1,1,0\n");
  run = runProgram("--csv --coordinates '" + coordinates + "' --genetic-matrix '" + matrix + "' " +
                   setOperands(runsDir + "/two_level"));
  EXPECT_EQ(run.status, 0) << run.err;
  // No permutation is made when r is undefined, so the count is 0 although the default is 9999.
  // The pairs are still counted.
  EXPECT_EQ(run.out, "statistic,value\nr,NA\np_value,NA\npermutations,0\npairs,6\nslope,NA\nintercept,NA\n");
  EXPECT_EQ(run.err, "velmora-mantel: Note: the genetic distances of all pairs are equal, so r, p and the "
                     "least-squares line are undefined (NA).\n");
}

// Nei's distances of velmora-diversity, as its matrix, are read as they
// are written: every pair's genetic value is the distances table's.
TEST(MantelProgram, TakesTheDiversityMatrixAsItIs) {
  const std::string examples = VELMORA_SOURCE_DIR "/examples";
  struct Case {
    const char* data;
    const char* levels;
    std::string coordinates;  // "" : written here, a row per population
    // Gives the number of rows for the written places and the number of pairs expected in both
    // tables.
    int populations;
  } cases[] = {{"two_level.dat", "2", examples + "/two_level.coordinates.csv", 3},
               {"three_level.dat", "3", "", 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    TemporaryDirectory directory;
    const std::string data = "'" + examples + "/" + c.data + "'";
    // --output-dir is needed here, as the data lie in the examples directory and the run's files
    // would otherwise be written there.
    const std::string prep = "'" VELMORA_BIN_DIR "/velmora-prep' --levels " + std::string(c.levels) +
                             " --distance-file dist --group-file groups --population-name pop --output-dir '" +
                             directory.path().string() + "/' --quiet " + data + " >/dev/null";
    ASSERT_EQ(std::system(prep.c_str()), 0);
    std::string coordinates = c.coordinates;
    if (coordinates.empty()) {
      coordinates = directory.file("places.csv");
      std::string rows = "population,latitude,longitude\n";
      // One degree of latitude apart on one meridian: population 1 at 41, population 2 at 42. No
      // two share a place, and the distances are not all equal.
      for (int p = 1; p <= c.populations; ++p) rows += std::to_string(p) + "," + std::to_string(40 + p) + ",7.5\n";
      writeFile(coordinates, rows);
    }
    const std::string diversity = "'" VELMORA_DIVERSITY_PROGRAM "' --levels " + std::string(c.levels) +
                                  " --permutations 0 --csv ";
    const std::string table = directory.file("distances.csv");
    ASSERT_EQ(std::system((diversity + "distances " + data + " >'" + table + "' 2>/dev/null").c_str()), 0);
    const std::vector<std::string> distances = linesOf(readFile(table));
    // The header and one row per pair: 3 * 2 / 2 + 1 = 4 rows for three populations, 4 * 3 / 2 + 1
    // = 7 for four.
    ASSERT_EQ(distances.size(), static_cast<std::size_t>(c.populations * (c.populations - 1) / 2 + 1));
    // Zero-based columns of the distances table: 5 holds the 1972 distance, 6 the 1978 one. The
    // same number selects the matrix to write.
    for (int column : {5, 6}) {
      SCOPED_TRACE(column == 5 ? "1972" : "1978");
      const std::string matrix = directory.file("nei.csv");
      const std::string write = diversity + (column == 5 ? "nei1972-matrix " : "nei1978-matrix ") + data + " >'" +
                                matrix + "' 2>/dev/null";
      ASSERT_EQ(std::system(write.c_str()), 0);
      const std::string pairs = directory.file("pairs.csv");
      const ProgramRun run = runProgram("--coordinates '" + coordinates + "' --genetic-matrix '" + matrix +
                                        "' --permutations 99 --pairs '" + pairs + "' " +
                                        setOperands(directory.path().string()));
      ASSERT_EQ(run.status, 0) << run.err;
      EXPECT_NE(run.out.find("Genetic distance: the matrix of " + matrix), std::string::npos) << run.out;
      const std::vector<std::string> written = linesOf(readFile(pairs));
      ASSERT_EQ(written.size(), distances.size());
      // Starts at 1 to skip the headers. Row k must be the same pair in both tables, which the
      // comparison of the numbers below confirms.
      for (std::size_t k = 1; k < written.size(); ++k) {
        // item_1,name_1,item_2,name_2,genetic,... against population_1,name_1,population_2,name_2,identity,1972,1978.
        std::vector<std::string> mine, theirs;
        // A plain split at commas that knows nothing of quotes, so the population names of the
        // examples must not contain one. A name that did would give more than seven cells and fail
        // the assertion on the distances row.
        std::stringstream a(written[k]), b(distances[k]);
        for (std::string cell; std::getline(a, cell, ',');) mine.push_back(cell);
        for (std::string cell; std::getline(b, cell, ',');) theirs.push_back(cell);
        ASSERT_GE(mine.size(), 5u);
        ASSERT_EQ(theirs.size(), 7u);
        EXPECT_EQ(mine[0] + "," + mine[2], theirs[0] + "," + theirs[2]);
        // Compared as text and not as numbers, so a value that was rounded or formatted anew on
        // its way through velmora-mantel fails here.
        EXPECT_EQ(mine[4], theirs[static_cast<std::size_t>(column)]) << written[k];
      }
    }
  }
}

}  // namespace
}  // namespace velmora::cli
