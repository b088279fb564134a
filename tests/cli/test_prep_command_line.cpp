// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-prep from the outside: its exit statuses, what it prints where, and
// that its files are those of the run driver.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/prep/prep_command_line.h"
#include "prep/messages.h"
#include "prep/run_driver.h"
#include "support/test_support.h"

namespace velmora {
namespace {

using testing::readFile;
using testing::TemporaryDirectory;
using testing::writeFile;

// What one run left behind. The status is the exit status, or -1 when the program did not end by
// exiting, for example when a signal stopped it.
struct Result {
  int status;
  std::string out;
  std::string err;
};

// Runs velmora-prep with `arguments` (a shell-quoted string) in `directory`.
Result runProgram(const TemporaryDirectory& directory, const std::string& arguments) {
  // The command changes into the directory first, so relative names in the arguments refer to it
  // and the default outputs land there. Standard input is /dev/null, so a read from it ends at
  // once and the test cannot wait for typing.
  std::string command = "cd '" + directory.path().string() + "' && '" VELMORA_BIN_DIR "/velmora-prep' " + arguments +
                        " >out.txt 2>err.txt </dev/null";
  int status = std::system(command.c_str());
  // std::system returns a wait status and not the exit status, so it has to be unpacked. Both
  // captures are read here, before they are removed below.
  Result result{WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(directory.file("out.txt")),
                readFile(directory.file("err.txt"))};
  // Without this the captures would appear in fileNames(), and the tests that check what a run
  // leaves in its directory would fail.
  std::remove(directory.file("out.txt").c_str());
  std::remove(directory.file("err.txt").c_str());
  return result;
}

// Five records of five markers with the codes 1 and 0. A record starts with its population and its
// states follow. The last record repeats the states of the first, 1 1 1 1 0, in another
// population, so five records give four different fingerprints.
const char* sampleData = "5 5\r\n1 0\r\n1 1 1 1 1 0\r\n1 1 1 0 0 1\r\n2 0 1 0 1 1\r\n2 1 0 0 0 1\r\n2 1 1 1 1 0\r\n";
// The three names a run needs. The trailing space lets the data file or further options follow
// directly.
const std::string names = "--distance-file d.dis --group-file g.grp --population-name pop ";

// Status 2 stands for a command line that cannot be run, status 1 for data or settings that fail
// against the file. A missing code of 40000 gives 2, for instance, while a code of 0 gives 1,
// because the clash with the absence code shows once the data file is read.
TEST(PrepCommandLine, ExitStatusesAndMessages) {
  struct Case {
    const char* name;
    std::string data;
    std::string arguments;
    int status;
    std::string out;
    std::string err;  // the start of standard error
  } cases[] = {
      {"success", sampleData, "--levels 2 " + names + "data.dat", 0, "AMOVA imput files created.\n", ""},
      {"more records than the header gives", std::string(sampleData) + "2 1 1 1 1 1\r\n", "--levels 2 " + names + "data.dat",
       0, "AMOVA imput files created.\n", "note: line 8 onwards looks like more records than the 5 the header gives\n"},
      // The dialog's length limits are those of its fields; the command line has none.
      {"names longer than the dialog takes", sampleData,
       "--levels 2 --distance-file oak_woodland.dis --group-file oak_woodland.grp --population-name "
       "woodland data.dat",
       0, "AMOVA imput files created.\n", ""},
      {"a rejected name", sampleData, "--levels 2 --distance-file d.dis --group-file g.grp data.dat", 2, "",
       "Please specify a generic population file name.\n"},
      {"a name left at its default", sampleData, "--levels 2 --group-file g.grp --population-name p data.dat", 2, "",
       "Please specify a name for the distance file.\n"},
      {"a bad marker state", "2 2\n1 0\n1 1 0\n1 2 0\n", "--levels 2 " + names + "data.dat", 1, "",
       std::string(messages::markerCode) + "\nline 4, record 2, marker 1: 2 matches neither"},
      {"a truncated file", "3 2\n1 0\n1 1 0\n", "--levels 2 " + names + "data.dat", 1, "",
       std::string(messages::generalError) + "\nthe file ends in record 2 of 3\n"},
      {"a field that is not a number", "1 2\n1 0\n1 1 x\n", "--levels 2 " + names + "data.dat", 1, "",
       std::string(messages::generalError) + "\nline 3: \"x\" is not a number\n"},
      {"region above 100", "1 1\n1 0\n101 1 1\n", "--levels 3 " + names + "data.dat", 1, "",
       std::string(messages::generalError) + "\nline 3, record 1: region 101 is above 100\n"},
      {"a missing data file", "", "--levels 2 " + names + "nothing.dat", 1, "",
       std::string(messages::generalError) + "\ncannot open nothing.dat: No such file or directory\n"},
      {"no levels", sampleData, names + "data.dat", 2, "", "velmora-prep: --levels 2 or --levels 3 is required\n"},
      {"bad levels", sampleData, "--levels 4 " + names + "data.dat", 2, "", "velmora-prep: --levels must be 2 or 3"},
      {"bad measure", sampleData, "--levels 2 --measure dice " + names + "data.dat", 2, "", "velmora-prep: --measure"},
      {"unknown option", sampleData, "--levels 2 --fast " + names + "data.dat", 2, "", "velmora-prep: unknown option '--fast'"},
      {"no data file", sampleData, "--levels 2 " + names, 2, "", "velmora-prep: no data file given"},
      {"two data files", sampleData, "--levels 2 " + names + "a b", 2, "", "velmora-prep: more than one data file"},
      {"an option without its value", sampleData, "--levels", 2, "", "velmora-prep: --levels needs a value"},
      {"a missing code that is not a whole number", sampleData, "--levels 2 --missing-code 1.5 " + names + "data.dat", 2,
       "", "velmora-prep: --missing-code must be a whole number from -32768 to 32767, not '1.5'\n"},
      {"a missing code beyond 16 bits", sampleData, "--levels 2 --missing-code 40000 " + names + "data.dat", 2, "",
       "velmora-prep: --missing-code must be a whole number"},
      {"a share above 100 %", sampleData, "--levels 2 --missing-code -1 --max-missing 101 " + names + "data.dat", 2, "",
       "velmora-prep: --max-missing must be a percentage from 0 to 100, not '101'\n"},
      {"a share with its sign", sampleData,
       "--levels 2 --missing-code -1 --max-missing-individual 5% " + names + "data.dat", 2, "",
       "velmora-prep: --max-missing-individual must be a percentage from 0 to 100, not '5%'\n"},
      {"a limit without a missing code", sampleData, "--levels 2 --max-missing 10 " + names + "data.dat", 2, "",
       "velmora-prep: --max-missing needs --missing-code\n"},
      {"a report without a missing code", sampleData, "--levels 2 --missing-report r.csv " + names + "data.dat", 2, "",
       "velmora-prep: --missing-report needs --missing-code\n"},
      {"labels without an individuals file", sampleData, "--levels 2 --labels l.csv " + names + "data.dat", 2, "",
       "velmora-prep: --labels needs --individuals-file\n"},
      {"a missing code equal to a marker code", sampleData, "--levels 2 --missing-code 0 " + names + "data.dat", 1, "",
       std::string(messages::generalError) + "\nthe missing-value code 0 is also the absence code of the data set\n"},
      {"no marker left", "2 2\n1 0\n1 9 1\n1 0 9\n", "--levels 2 --missing-code 9 " + names + "data.dat", 1, "",
       std::string(messages::generalError) +
           "\nno marker is left: every one of the 2 markers has more than 5 % missing\n"},
      {"two fingerprints without a marker scored in both", "2 2\n1 0\n1 9 1\n1 0 9\n",
       "--levels 2 --missing-code 9 --max-missing 50 " + names + "data.dat", 1, "",
       std::string(messages::generalError) +
           "\nfingerprints 1 and 2 (records 1 and 2) have no marker scored in both, so they have no distance\n"},
      {"version", "", "--version", 0, "velmora-prep (VELMORA) 1.01\n"
            "License GPL-3.0-or-later <https://www.gnu.org/licenses/gpl-3.0.html>.\n"
            "This is free software: you are free to change and redistribute it.\n"
            "There is NO WARRANTY, to the extent permitted by law.\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory directory;
    // Empty data means that no data file is written at all, which the rows for the missing file
    // and for --version rely on.
    if (!c.data.empty()) writeFile(directory.file("data.dat"), c.data);
    Result result = runProgram(directory, c.arguments);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, c.out);
    // Compared over the length of the expected text, so a row may give just the beginning of a
    // message. An empty expectation accepts whatever is on standard error.
    EXPECT_EQ(result.err.substr(0, c.err.size()), c.err) << result.err;
    // A failed run must leave nothing but its input, so no half-written set of files can be taken
    // for a result.
    if (c.status != 0) {
      std::vector<std::string> left = directory.fileNames();
      left.erase(std::remove(left.begin(), left.end(), "data.dat"), left.end());
      // The message after << is evaluated when the check fails, and then the list has an element,
      // so front() is not called on an empty vector.
      EXPECT_TRUE(left.empty()) << left.front();
    }
  }
}

TEST(PrepCommandLine, HuffOfFingerprintsSharingNoPresentMarkerIs100) {
  TemporaryDirectory directory;
  // The states are 0 0 and 0 1. The second record has a marker present that the first lacks, and
  // none is present in both, so the expected distance is 100, the second entry of the lower
  // triangle below.
  writeFile(directory.file("data.dat"), "2 2\n1 0\n1 0 0\n1 0 1\n");
  Result result = runProgram(directory, "--levels 2 --measure huff " + names + "data.dat");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(readFile(directory.file("d.dis")), "1   2 \r\n 0 \r\n100   0 \r\n");
}

TEST(PrepCommandLine, OutputDirectoryAndNamesAsGiven) {
  TemporaryDirectory directory;
  std::filesystem::create_directory(directory.path() / "in");
  std::filesystem::create_directory(directory.path() / "out");
  writeFile(directory.file("in/data.dat"), sampleData);

  // By default the files go beside the data file.
  EXPECT_EQ(runProgram(directory, "--levels=2 --measure=simple-matching " + names + "in/data.dat").status, 0);
  EXPECT_TRUE(std::filesystem::exists(directory.path() / "in/d.dis"));
  // The population files are named from the base, the population's number and .pop, so the second
  // population of the sample gives pop2.pop.
  EXPECT_TRUE(std::filesystem::exists(directory.path() / "in/pop2.pop"));

  // --output-dir, with or without its trailing slash; the fingerprint file only when named.
  for (const char* out : {"out", "out/"}) {
    SCOPED_TRACE(out);
    Result result = runProgram(directory, std::string("--levels 2 --quiet --output-dir ") + out + " " + names +
                                              "--fingerprint-file key.txt in/data.dat");
    EXPECT_EQ(result.status, 0) << result.err;
    // The first line of the distance file numbers the fingerprints. It ends at 4 for the five
    // sample records because records 1 and 5 share one.
    EXPECT_EQ(readFile(directory.file("out/d.dis")).substr(0, 12), "1  2  3   4 ");
    EXPECT_TRUE(std::filesystem::exists(directory.path() / "out/key.txt"));
    // --output-dir applies to the fingerprint file too, which must not end up beside the data
    // file.
    EXPECT_FALSE(std::filesystem::exists(directory.path() / "in/key.txt"));
  }
}

// Who is who: every record of the data file, the one the missing-data filter
// left out without a fingerprint, named by the labels file beside the data
// file or by --labels.
TEST(PrepCommandLine, IndividualsFileListsEveryRecord) {
  TemporaryDirectory directory;
  // Three-level; record 3 has two of its four markers missing and is left out at 25 %.
  writeFile(directory.file("data.dat"),
            "5 4\n1 0\n1 1 1 1 0 0\n1 1 1 1 0 0\n1 2 9 9 1 1\n2 1 0 1 1 1\n2 1 1 1 0 0\n");
  // The population and region numbers stand before their names here, the reverse of the labels
  // file, so the columns cannot be copied across in order.
  const std::string header = "record,individual,population,population_name,region,region_name,fingerprint\r\n";
  const std::string run = "--levels 3 " + names + "--missing-code 9 --max-missing 50 --max-missing-individual 25 "
                          "--individuals-file who.csv data.dat";
  Result result = runProgram(directory, run);
  ASSERT_EQ(result.status, 0) << result.err;
  // Without labels the name columns stay empty. Records 4 and 5 are population 1 of region 2 in
  // the data and appear as population 3, because the output numbers populations on through the
  // regions.
  EXPECT_EQ(readFile(directory.file("who.csv")),
            header + "1,,1,,1,,1\r\n2,,1,,1,,1\r\n3,,2,,1,,\r\n4,,3,,2,,2\r\n5,,3,,2,,1\r\n");

  const std::string labels = "record,individual,population_name,population,region_name,region\r\n"
                             "1,a,Bern,1,North,1\r\n2,b,Bern,1,North,1\r\n3,c,Thun,2,North,1\r\n"
                             "4,\"d, the last but one\",Sion,3,South,2\r\n5,e,Sion,3,South,2\r\n";
  // The name is that of data.dat with .labels.csv for its ending. The same command as before now
  // finds it without any option.
  writeFile(directory.file("data.labels.csv"), labels);
  result = runProgram(directory, run);
  ASSERT_EQ(result.status, 0) << result.err;
  // Record 3 keeps its names although its fingerprint is empty, and the name with a comma is
  // quoted again.
  EXPECT_EQ(readFile(directory.file("who.csv")),
            header + "1,a,1,Bern,1,North,1\r\n2,b,1,Bern,1,North,1\r\n3,c,2,Thun,1,North,\r\n"
                     "4,\"d, the last but one\",3,Sion,2,South,2\r\n5,e,3,Sion,2,South,1\r\n");

  // Two levels: no region; --labels names another file.
  writeFile(directory.file("two.dat"), "2 2\n1 0\n1 1 0\n2 0 1\n");
  // The labels give region 1, as their format has that column, but the individuals file of a
  // two-level run must leave both region columns empty.
  writeFile(directory.file("names.csv"), "record,individual,population_name,population,region_name,region\r\n"
                                         "1,x,P,1,,1\r\n2,y,Q,2,,1\r\n");
  result = runProgram(directory, "--levels 2 " + names + "--individuals-file who2.csv --labels names.csv two.dat");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(readFile(directory.file("who2.csv")), header + "1,x,1,P,,,1\r\n2,y,2,Q,,,2\r\n");

  // A labels file that cannot be read ends the run before anything is written.
  writeFile(directory.file("bad.csv"), "not a labels file\r\n");
  // The outputs get new names, starting with e, because d.dis and the others from the runs above
  // are still in this directory and would hide whether this run wrote something.
  result = runProgram(directory, "--levels 2 --distance-file e.dis --group-file e.grp --population-name e "
                                 "--individuals-file who3.csv --labels bad.csv two.dat");
  EXPECT_EQ(result.status, 1);
  // The row that fails is the header itself, which counts as row 1.
  EXPECT_NE(result.err.find("bad.csv: row 1: the header must read"), std::string::npos) << result.err;
  EXPECT_FALSE(std::filesystem::exists(directory.path() / "who3.csv"));
  EXPECT_FALSE(std::filesystem::exists(directory.path() / "e.dis"));
}

// A labels file whose records are not the data file's ends the run before
// anything is written, whether beside the data file or named by --labels.
TEST(PrepCommandLine, ALabelsFileThatDoesNotFitTheDataFileIsAnError) {
  const std::string header = "record,individual,population_name,population,region_name,region\r\n";
  // Three levels: records 1-2 in population 1 of region 1, 3-4 in population 2 of region 2.
  const char* data = "4 2\n1 0\n1 1 1 0\n1 1 0 1\n2 1 1 1\n2 1 0 0\n";
  struct Case {
    const char* name;
    std::string labels;
    // LABELS stands for the name of the labels file, which differs between the two ways of giving
    // it. Rows count the header, so record 2 is in row 3. Column 4 is the population and column 6
    // the region.
    std::string fault;  // "" when it fits
  } cases[] = {
      {"the data file's records", "1,a,P,1,R,1\r\n2,b,P,1,R,1\r\n3,c,Q,2,S,2\r\n4,d,Q,2,S,2\r\n", ""},
      {"a record fewer", "1,a,P,1,R,1\r\n2,b,P,1,R,1\r\n3,c,Q,2,S,2\r\n",
       "LABELS: it lists 3 records, data.dat 4; the labels file does not fit the run"},
      {"a record in another population", "1,a,P,1,R,1\r\n2,b,Q,2,S,2\r\n3,c,Q,2,S,2\r\n4,d,Q,2,S,2\r\n",
       "LABELS: row 3, column 4: record 2 is in population 2, but in population 1 in data.dat; the labels file does "
       "not fit the run"},
      {"a population in another region", "1,a,P,1,R,1\r\n2,b,P,1,R,1\r\n3,c,Q,2,S,1\r\n4,d,Q,2,S,1\r\n",
       "LABELS: row 4, column 6: record 3 is in region 1, but in region 2 in data.dat; the labels file does not fit "
       "the run"},
  };
  for (const Case& c : cases) {
    // A labels file found beside the data file is held to the same rules as one that was named. A
    // misfit is not passed over just because nobody asked for the file.
    for (const bool beside : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (beside ? ", beside the data file" : ", by --labels"));
      TemporaryDirectory directory;
      writeFile(directory.file("data.dat"), data);
      const std::string labels = beside ? "data.labels.csv" : "names.csv";
      writeFile(directory.file(labels), header + c.labels);
      Result result = runProgram(directory, "--levels 3 " + names + "--individuals-file who.csv " +
                                                (beside ? "" : "--labels names.csv ") + "data.dat");
      if (c.fault.empty()) {
        EXPECT_EQ(result.status, 0) << result.err;
        // The text stops before the fingerprint, since this row is about the labels being matched
        // to the right record.
        EXPECT_NE(readFile(directory.file("who.csv")).find("\r\n4,d,2,Q,2,S,"), std::string::npos);
        continue;
      }
      EXPECT_EQ(result.status, 1);
      std::string fault = c.fault;
      // The 6 is the length of LABELS, which stands at the start of the three fault texts.
      fault.replace(0, 6, labels);
      EXPECT_EQ(result.err, std::string(messages::generalError) + "\n" + fault + "\n");
      std::vector<std::string> left = directory.fileNames();
      // The two input files are what may remain: neither the individuals file nor the run's own
      // files have been started.
      EXPECT_EQ(left, (std::vector<std::string>{"data.dat", labels}));
    }
  }
}

// A failure with a plain next step says it after the where-line, in the
// command line's words.
TEST(PrepCommandLine, FailuresSayTheNextStepWhenItIsPlain) {
  struct Case {
    const char* name;
    std::string data;
    std::string options;
    std::string next;  // the last line of standard error; "" when no next step is said
  } cases[] = {
      {"a 9 and no missing code", "2 3\n1 0\n1 1 9 0\n1 0 1 1\n", "--levels 2",
       "(if 9 marks a missing state, give --missing-code 9)"},
      {"a -1 and no missing code", "2 3\n1 0\n1 1 -1 0\n1 0 1 1\n", "--levels 2",
       "(if -1 marks a missing state, give --missing-code -1)"},
      {"another state", "2 3\n1 0\n1 1 2 0\n1 0 1 1\n", "--levels 2", ""},
      {"a 9 with another missing code", "2 3\n1 0\n1 1 9 0\n1 0 -1 1\n", "--levels 2 --missing-code -1", ""},
      {"three-level records in a two-level run", "3 3\n1 0\n1 1 1 0 0\n1 2 0 1 2\n2 1 1 1 1\n", "--levels 2",
       "(each record line holds a region, a population and the states: give --levels 3)"},
      {"two-level records in a three-level run", "3 3\n1 0\n1 1 0 0\n2 0 1 1\n3 1 1 1\n", "--levels 3",
       "(each record line holds a population and the states: give --levels 2)"},
      {"every marker left out by the default share", "2 2\n1 0\n1 1 -1\n1 -1 0\n", "--levels 2 --missing-code -1",
       "(keep more with --max-missing PERCENT)"},
      {"every marker left out by a share given", "2 2\n1 0\n1 1 -1\n1 -1 0\n",
       "--levels 2 --missing-code -1 --max-missing 5", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory directory;
    writeFile(directory.file("data.dat"), c.data);
    const Result result = runProgram(directory, c.options + " " + names + "data.dat");
    EXPECT_EQ(result.status, 1);
    // Cuts out the last line without its newline. For "ab\ncd\n", end is 4 and start is 2, so two
    // characters from position 3 give "cd". If there is just one line, start is npos and end -
    // start wraps around to end + 1, the whole line.
    const std::size_t end = result.err.find_last_not_of('\n');
    const std::size_t start = result.err.rfind('\n', end);
    const std::string last = result.err.substr(start == std::string::npos ? 0 : start + 1, end - start);
    // The last line is then the message itself, so it is searched for pieces of the known hints
    // and not compared with a text.
    if (c.next.empty()) {
      EXPECT_EQ(last.find("(if"), std::string::npos) << result.err;
      EXPECT_EQ(last.find("give --"), std::string::npos) << result.err;
      EXPECT_EQ(last.find("keep more"), std::string::npos) << result.err;
    } else {
      EXPECT_EQ(last, c.next) << result.err;
    }
  }
}

// The two records of the worked example: marker 6 is missing in the first.
const char* workedExample = "2 6\n1 0\n1 1 1 1 1 0 -1\n1 1 1 0 0 1 1\n";

// Markers 3, 4 and 5 differ between the two records. By default marker 6, missing in 1 of 2, is
// left out and the distance is 3. With 50 % allowed it stays, the pair is compared on 5 of 6
// markers, and the distance is scaled up: 3 * 6 / 5 = 3.6. In the last row record 1 misses 1 of 6
// markers, 16.7 %, which is above 10, so a single fingerprint remains.
TEST(PrepCommandLine, MissingDataSummaryOnStandardErrorEvenWhenQuiet) {
  struct Case {
    const char* options;
    const char* distanceFile;
    const char* summary;
  } cases[] = {
      {"", "1   2 \r\n 0 \r\n3   0 \r\n",
       "Missing data: 1 of 12 states missing (8.33 %); markers left out (more than 5 % missing): 6; individuals left "
       "out (more than 100 % of the kept markers missing): none; no missing state remains\n"},
      {"--max-missing 50 ", "1   2 \r\n 0 \r\n3.6   0 \r\n",
       "Missing data: 1 of 12 states missing (8.33 %); markers left out (more than 50 % missing): none; individuals "
       "left out (more than 100 % of the kept markers missing): none; 1 missing state remains, compared pair by "
       "pair\n"},
      {"--max-missing 50 --max-missing-individual 10 ", " 1 \r\n 0 \r\n",
       "Missing data: 1 of 12 states missing (8.33 %); markers left out (more than 50 % missing): none; individuals "
       "left out (more than 10 % of the kept markers missing): records 1; no missing state remains\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    TemporaryDirectory directory;
    writeFile(directory.file("data.dat"), workedExample);
    // The options in the table end with a space, or are empty, so that the names can follow them
    // directly.
    Result result = runProgram(directory, std::string("--levels 2 --quiet --missing-code -1 ") + c.options + names + "data.dat");
    EXPECT_EQ(result.status, 0);
    // --quiet silences neither this line nor the summary, which are the whole of the two streams
    // here.
    EXPECT_EQ(result.out, "AMOVA imput files created.\n");
    EXPECT_EQ(result.err, c.summary);
    EXPECT_EQ(readFile(directory.file("d.dis")), c.distanceFile);
  }
}

TEST(PrepCommandLine, BothFrontEndsWriteTheSameBytes) {
  // The dialog's run is the engine's run with the same struct filled in: the
  // command line's files, report and texts must be those of startRun().
  const std::string data =
      "8 6\n1 0\n"
      "1 1 0 1 9 1 0\n1 1 0 1 1 1 0\n2 0 9 1 1 0 0\n2 1 1 9 0 0 1\n"
      "3 9 9 9 9 1 0\n3 0 0 1 1 1 9\n1 1 0 1 9 1 0\n2 0 1 1 0 0 1\n";
  // One list serves both runs, quoted for the shell in the first and handed to the parser in the
  // second, so the two cannot come to differ in their settings.
  const std::vector<std::string> arguments = {
      "--levels", "2", "--distance-file", "d.dis", "--group-file", "g.grp", "--population-name", "pop",
      "--fingerprint-file", "key.txt", "--measure", "huff", "--missing-code", "9", "--max-missing", "25",
      "--max-missing-individual", "50", "--missing-report", "report.csv", "data.dat"};
  TemporaryDirectory cli;
  writeFile(cli.file("data.dat"), data);
  std::string quoted;
  for (const std::string& argument : arguments) quoted += "'" + argument + "' ";
  const Result result = runProgram(cli, quoted);
  ASSERT_EQ(result.status, 0) << result.err;

  TemporaryDirectory engine;
  writeFile(engine.file("data.dat"), data);
  cli::PrepCommandLine line = cli::parsePrepCommandLine(arguments);
  ASSERT_EQ(line.action, cli::PrepCommandLine::Action::run) << line.error;
  // The parsed paths are relative. The program ran inside its own directory, but startRun() runs
  // in the test's process, so the data file, the output directory and the report must be pointed
  // at the second directory.
  line.settings.dataFilePath = engine.file("data.dat");
  line.settings.outputDirectory = engine.prefix();
  testing::RecordingHost host;
  // The host takes the place of the dialog and holds the inputs that a user would have filled in.
  host.inputs = line.inputs;
  RunOptions options;
  options.missingReportPath = engine.file(line.missingReportPath);
  ASSERT_EQ(startRun(host, line.settings, options), RunOutcome::completed) << host.failureWhere;

  // The lists of names come first. The loop goes through the engine's files, so a file that just
  // the program had written would go unnoticed there.
  EXPECT_EQ(cli.fileNames(), engine.fileNames());
  for (const std::string& name : engine.fileNames()) {
    SCOPED_TRACE(name);
    EXPECT_EQ(readFile(cli.file(name)), readFile(engine.file(name)));
  }
  // Two messages are expected: the missing-data summary, which the program sends to standard
  // error, and then the closing line, which goes to standard output. The program adds the newline
  // to both.
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(result.err, host.messages[0] + "\n");
  EXPECT_EQ(result.out, host.messages[1] + "\n");
}

TEST(PrepCommandLine, ParsesIntoTheDialogsInputs) {
  // After "--" a word is an operand even if it begins with a dash, so "-data.dat" is the data file
  // and not an unknown option.
  cli::PrepCommandLine line = cli::parsePrepCommandLine(
      {"--levels", "3", "--distance-file", "a b.dis", "--group-file=g.grp", "--population-name", "pop",
       "--fingerprint-file", "f", "--measure", "huff", "--", "-data.dat"});
  ASSERT_EQ(line.action, cli::PrepCommandLine::Action::run) << line.error;
  EXPECT_FALSE(line.settings.twoLevelAnalysis);
  EXPECT_EQ(line.inputs.distanceFileName, "a b.dis");
  EXPECT_EQ(line.inputs.groupFileName, "g.grp");
  EXPECT_EQ(line.inputs.fingerprintFileName, "f");
  EXPECT_EQ(line.inputs.distanceMeasure, DistanceMeasure::huff);
  EXPECT_EQ(line.settings.dataFilePath, "-data.dat");
  // The parser leaves the directory empty when none is given. Placing the files beside the data
  // file happens later, in the run.
  EXPECT_EQ(line.settings.outputDirectory, "");
  EXPECT_EQ(line.settings.dataFileTooLarge, 0);
  EXPECT_FALSE(line.settings.missingData.code);

  // The value -1 begins with a dash and is joined to its option here. The shares may have
  // decimals, as 2.5 shows, while the missing code must be a whole number. No output names are
  // given and the parser still answers with a run, so it does not ask for them itself.
  line = cli::parsePrepCommandLine({"--levels=2", "--missing-code=-1", "--max-missing", "2.5",
                                "--max-missing-individual=40", "--missing-report", "out/r.csv", "d.dat"});
  ASSERT_EQ(line.action, cli::PrepCommandLine::Action::run) << line.error;
  EXPECT_EQ(line.settings.missingData.code, -1);
  EXPECT_EQ(line.settings.missingData.maxMissingPerMarker, 2.5);
  EXPECT_EQ(line.settings.missingData.maxMissingPerIndividual, 40);
  EXPECT_EQ(line.missingReportPath, "out/r.csv");

  // The defaults: 5 % per marker, every individual kept.
  line = cli::parsePrepCommandLine({"--levels=2", "--missing-code", "9", "d.dat"});
  EXPECT_EQ(line.settings.missingData.maxMissingPerMarker, 5);
  EXPECT_EQ(line.settings.missingData.maxMissingPerIndividual, 100);
}

}  // namespace
}  // namespace velmora
