// SPDX-License-Identifier: GPL-3.0-or-later
// Whole runs through the run driver: the output files byte for byte, the
// captions and messages in order, the name and data tests, every failure
// ending with its message and no half-written file under an output name, and
// threads that cannot start changing no byte.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "prep/messages.h"
#include "prep/run_driver.h"
#include "base/worker_group.h"
#include "support/process_threads.h"
#include "support/test_support.h"

namespace velmora {
namespace {

using testing::crlfLines;
using testing::readFile;
using testing::RecordingHost;
using testing::TemporaryDirectory;
using testing::threadsOfThisProcess;
using testing::threadsOnceSettledTo;
using testing::writeFile;

// The four sample fingerprints over five markers, five individuals in two populations.
const char* sampleData = "5 5\r\n1 0\r\n1 1 1 1 1 0\r\n1 1 1 0 0 1\r\n2 0 1 0 1 1\r\n2 1 0 0 0 1\r\n2 1 1 1 1 0\r\n";

// Googletest builds a new fixture for each test, so each starts with its own directory, host and
// settings. Within one test they are shared, and what one run or table row changes stays in force
// for the next unless it is set again.
class RunTest : public ::testing::Test {
 protected:
  // These are the least inputs that pass the name tests. The fingerprint file name stays unset,
  // and the sample's rows hold a population number followed by the markers, as the two-level
  // analysis expects.
  RunTest() {
    host.inputs.distanceFileName = "d.dis";
    host.inputs.groupFileName = "g.grp";
    host.inputs.populationName = "pop";
    settings.outputDirectory = directory.prefix();
    settings.dataFilePath = directory.file("data.dat");
    settings.twoLevelAnalysis = true;
  }

  // Replaces the data file before each run, so a test that needs the file absent or prepared
  // beforehand calls startRun itself.
  RunOutcome run(const std::string& data, int threads = 0) {
    writeFile(settings.dataFilePath, data);
    return startRun(host, settings, RunOptions{threads});
  }

  // Reads from the fixture's own directory, not from settings.outputDirectory; tests that redirect
  // the output must read through the directory they chose.
  std::string output(const std::string& name) { return readFile(directory.file(name)); }

  TemporaryDirectory directory;
  RecordingHost host;
  RunSettings settings;
};

// The first and fifth individuals are alike, so five rows give four fingerprints. Fingerprints 1
// (11110) and 2 (11001) have 4 and 3 markers present, share 2 and differ in 3 of 5: measure 0
// gives 3, measure 1 gives 100 * (1 - 4 / 7) = 42.85714 and measure 2 gives 100 * 3 / 5 = 60.
TEST_F(RunTest, SampleFilesUnderEachMeasure) {
  struct Case {
    int measure;
    std::vector<std::string> distanceRows;
  } cases[] = {
      {0, {" 0 ", "3   0 ", "3  2   0 ", "4  1  3   0 "}},
      {1, {" 0 ", "42.85714   0 ", "42.85714  33.33333   0 ", "66.66666  20  60   0 "}},
      {2, {" 0 ", "60   0 ", "60  40   0 ", "80  20  60   0 "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.measure);
    host.inputs.distanceMeasure = *measureAt(c.measure);
    ASSERT_EQ(run(sampleData), RunOutcome::completed) << host.failureWhere;
    // The last number of a row is in the spaced form and follows the two-space separator, which is
    // why three spaces stand before the 4 and before each closing 0.
    std::vector<std::string> lines = {"1  2  3   4 "};
    lines.insert(lines.end(), c.distanceRows.begin(), c.distanceRows.end());
    EXPECT_EQ(output("d.dis"), crlfLines(lines));
  }
  // The files checked from here on come from the last run of the loop; they do not depend on the
  // measure.
  EXPECT_EQ(output("g.grp"), crlfLines({" 1 regions containing a total of 2 populations", " 1  2 "}));
  EXPECT_EQ(output("pop1.pop"), crlfLines({" 2 fingerprints in population 1 ", "1 1", "2 1"}));
  // Each row is a fingerprint number and its count in the population, in order of fingerprint
  // number. The fifth individual is counted under fingerprint 1, although it is the last row of
  // the data.
  EXPECT_EQ(output("pop2.pop"), crlfLines({" 3 fingerprints in population 2 ", "1 1", "3 1", "4 1"}));
  // The exact listing also shows that no temporary file is left behind.
  EXPECT_EQ(directory.fileNames(), (std::vector<std::string>{"d.dis", "data.dat", "g.grp", "pop1.pop", "pop2.pop"}));
}

// Populations are numbered through across regions. Region 1 takes 1 to 4 because its highest
// number is 4, so the unused 3 still gets a file with a count of zero. Region 2 has no
// individuals: it counts among the three regions but gets no row and no number, and population 1
// of region 3 becomes 5.
TEST_F(RunTest, ThreeLevelGroupAndPopulationFilesWithGaps) {
  // Regions 1 and 3; region 1 uses populations 1, 2 and 4; region 3 population 1.
  const char* data =
      "6 2\n1 0\n"
      "1 1 1 0\n"
      "1 4 1 0\n"
      "3 1 0 1\n"
      "1 2 1 0\n"
      "1 4 0 0\n"
      "3 1 0 1\n";
  settings.twoLevelAnalysis = false;
  ASSERT_EQ(run(data), RunOutcome::completed) << host.failureWhere;
  EXPECT_EQ(output("g.grp"), crlfLines({" 3 regions containing a total of 5 populations", " 1  2  3  4 ", " 5 "}));
  EXPECT_EQ(output("pop1.pop"), crlfLines({" 1 fingerprints in population 1 ", "1 1"}));
  EXPECT_EQ(output("pop3.pop"), crlfLines({" 0 fingerprints in population 3 "}));
  EXPECT_EQ(output("pop4.pop"), crlfLines({" 2 fingerprints in population 4 ", "1 1", "3 1"}));
  EXPECT_EQ(output("pop5.pop"), crlfLines({" 2 fingerprints in population 5 ", "2 2"}));
}

// Twelve populations share a single fingerprint, so the matrix shrinks to one entry. That entry is
// both first and last in its row and therefore takes the spaced form, without a separator before
// it.
TEST_F(RunTest, OnePopulationFilePerNumberUpToTwoDigits) {
  std::string data = "12 1\n1 0\n";
  for (int p = 1; p <= 12; ++p) data += std::to_string(p) + " 1\n";
  ASSERT_EQ(run(data), RunOutcome::completed);
  EXPECT_EQ(output("pop12.pop"), crlfLines({" 1 fingerprints in population 12 ", "1 1"}));
  EXPECT_EQ(output("d.dis"), crlfLines({" 1 ", " 0 "}));
}

// The second line of the data sets the codes for present and absent, here 2 and -1. The listing
// must repeat these codes, not a normalised 1 and 0. Rows 1 and 3 are equal, which leaves two
// numbered fingerprints.
TEST_F(RunTest, FingerprintFileWithItsCodes) {
  host.inputs.fingerprintFileName = "key.txt";
  ASSERT_EQ(run("3 3\n2 -1\n1 2 -1 2\n1 -1 -1 -1\n1 2 -1 2\n"), RunOutcome::completed);
  EXPECT_EQ(output("key.txt"),
            crlfLines({"This file contains a listing of each unique combination",
                       "of markers found in your data set.  The first number of",
                       "each row identifies the position of each unique combination",
                       "in the distance matrix created by VELMORA.",
                       "The remaining information on each line is the data for",
                       "each specific marker combination.",
                       "Frequencies of each marker combination in each population",
                       "can be obtained by looking at the appropriate population",
                       "files generated by VELMORA.", "", " 1       2,-1,2", " 2       -1,-1,-1"}));
}

// Three individuals give two passes of three row captions during extraction; the distance stage
// then reports one row for each of the two distinct fingerprints. On success the dialog closes
// before the final message, whereas a failed run shows its message first.
TEST_F(RunTest, CaptionsButtonsPointerAndMessagesInOrder) {
  host.inputs.distanceMeasure = DistanceMeasure::huff;
  ASSERT_EQ(run("3 2\n1 0\n1 1 0\n1 1 0\n2 0 1\n"), RunOutcome::completed);
  EXPECT_EQ(host.events, (std::vector<std::string>{
                             "buttons: off", "pointer: busy", "stage: Reading Data", "stage: Extracting fingerprints",
                             "row: ", "row: Row 1", "row: Row 2", "row: Row 3", "row: Row 1", "row: Row 2",
                             "row: Row 3", "stage: Calculating distance coefficients", "row: Row 1", "row: Row 2",
                             "row: ", "stage: Writing Files", "buttons: on", "pointer: arrow", "close",
                             "message: AMOVA imput files created."}));
}

// The limits are 12 characters for the distance and group names and 6 for the population name.
// Eight two-byte UTF-8 letters plus ".dis" make 12 characters in 20 bytes and must pass. Where
// several names are wrong, the first in the order distance, group, population decides the message.
TEST_F(RunTest, NameTestsInOrder) {
  struct Case {
    const char* name;
    RunInputs inputs;
    const char* message;  // nullptr: all tests pass
  } cases[] = {
      {"twelve characters pass", {"abcdefgh.dis", "abcdefgh.grp", "abcdef", "", DistanceMeasure::excoffier}, nullptr},
      {"distance name of 13", {"abcdefghi.dis", "g.grp", "pop", "", DistanceMeasure::excoffier}, messages::distanceNameTooLong},
      {"default distance name", {"*.dis", "g.grp", "pop", "", DistanceMeasure::excoffier}, messages::distanceNameMissing},
      {"group name of 13", {"d.dis", "abcdefghi.grp", "pop", "", DistanceMeasure::excoffier}, messages::groupNameTooLong},
      {"default group name", {"d.dis", "*.grp", "pop", "", DistanceMeasure::excoffier}, messages::groupNameMissing},
      {"population name of 7", {"d.dis", "g.grp", "abcdefg", "", DistanceMeasure::excoffier}, messages::populationNameTooLong},
      {"empty population name", {"d.dis", "g.grp", "", "", DistanceMeasure::excoffier}, messages::populationNameMissing},
      {"first failure only", {"*.dis", "*.grp", "", "", DistanceMeasure::excoffier}, messages::distanceNameMissing},
      {"characters, not bytes", {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9.dis", "g.grp", "p", "", DistanceMeasure::excoffier}, nullptr},
      {"the fingerprint name is not tested", {"d.dis", "g.grp", "pop", "a-very-long-fingerprint-name.txt", DistanceMeasure::excoffier}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const char* failed = failedNameTest(c.inputs);
    if (c.message == nullptr) {
      EXPECT_EQ(failed, nullptr);
    } else {
      // Compares the text, not the pointers, and reports a null result as a mismatch instead of
      // crashing.
      EXPECT_STREQ(failed, c.message);
    }
  }
  // A failed name test shows its message and nothing else: no close, no stage.
  host.inputs.populationName = "";
  EXPECT_EQ(run(sampleData), RunOutcome::nameRejected);
  EXPECT_EQ(host.events, (std::vector<std::string>{std::string("message: ") + messages::populationNameMissing}));
}

// The run is refused only when the editor is empty and no file was too large for it. The data file
// is written in all three cases, so the outcome depends on the two flags alone.
TEST_F(RunTest, DataTest) {
  struct Case {
    const char* name;
    bool editorEmpty;
    int tooLarge;
    RunOutcome outcome;
  } cases[] = {
      {"editor empty, no large file", true, 0, RunOutcome::noDataSet},
      {"editor empty after a file too large for it", true, 1, RunOutcome::completed},
      {"editor holding text", false, 0, RunOutcome::completed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The host is shared by the cases; without this the event list would still hold the previous
    // run's events.
    host.events.clear();
    host.editorEmpty = c.editorEmpty;
    settings.dataFileTooLarge = c.tooLarge;
    EXPECT_EQ(run(sampleData), c.outcome);
    if (c.outcome == RunOutcome::noDataSet) {
      EXPECT_EQ(host.events, (std::vector<std::string>{"message: Please load or enter a data set", "close"}));
    }
  }
}

// The host's question comes after the name and data tests and before
// anything is read: Cancel ends the run with the dialog open; going on reads
// the file the host names then (the one it just saved the editor to).
TEST_F(RunTest, TheHostsQuestionBeforeReading) {
  // Stands in for a front end that may save the editor's text before the run. It counts its calls,
  // so the cases can show that an earlier failed test keeps the question from being asked.
  class AskingHost : public RecordingHost {
   public:
    bool goOn = true;
    std::string savedTo;  // non-empty: the host saved the editor there first
    int asked = 0;
    // The settings come by reference, so a new path set here takes effect for the reading and
    // writing that follow. Data path and output directory must change together, or the results
    // would land beside the old file.
    bool confirmRunOnSavedFile(RunSettings& runSettings) override {
      ++asked;
      events.push_back("question");
      if (!savedTo.empty()) {
        runSettings.dataFilePath = savedTo;
        runSettings.outputDirectory = directoryPrefixOf(savedTo);
      }
      return goOn;
    }
  };
  struct Case {
    const char* name;
    bool goOn;
    bool editorEmpty;
    const char* populationName;
    RunOutcome outcome;
    int asked;
  } cases[] = {
      {"a name test fails first", true, false, "", RunOutcome::nameRejected, 0},
      {"the data test fails first", true, true, "pop", RunOutcome::noDataSet, 0},
      {"cancelled: nothing is read or written", false, false, "pop", RunOutcome::declined, 1},
      {"going on runs", true, false, "pop", RunOutcome::completed, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory outputs;
    AskingHost asking;
    asking.inputs = host.inputs;
    asking.inputs.populationName = c.populationName;
    asking.editorEmpty = c.editorEmpty;
    asking.goOn = c.goOn;
    // A copy, so that the fixture's settings still name the old data file in the last part of the
    // test.
    RunSettings here = settings;
    here.dataFilePath = outputs.file("data.dat");
    here.outputDirectory = outputs.prefix();
    writeFile(here.dataFilePath, sampleData);
    EXPECT_EQ(startRun(asking, here, RunOptions{1}), c.outcome);
    EXPECT_EQ(asking.asked, c.asked);
    // Declining leaves the question as the sole event: no caption, no message and no close, since
    // the dialog stays open.
    if (c.outcome == RunOutcome::declined) {
      EXPECT_EQ(asking.events, (std::vector<std::string>{"question"}));
      EXPECT_FALSE(std::filesystem::exists(outputs.file("d.dis")));
    }
  }

  // The host saved the editor to another file in another folder: the run reads that one and writes beside it.
  TemporaryDirectory saved;
  AskingHost asking;
  asking.inputs = host.inputs;
  asking.savedTo = saved.file("saved.dat");
  writeFile(asking.savedTo, "2 1\r\n1 0\r\n1 1\r\n1 0\r\n");
  // This text cannot be read as a data set, so a run that ignored the new path would fail instead
  // of completing.
  writeFile(settings.dataFilePath, "the old file, not a data set");
  EXPECT_EQ(startRun(asking, settings, RunOptions{1}), RunOutcome::completed);
  EXPECT_EQ(asking.events.front(), "question");
  EXPECT_EQ(readFile(saved.file("g.grp")), crlfLines({" 1 regions containing a total of 1 populations", " 1 "}));
  EXPECT_FALSE(std::filesystem::exists(directory.file("g.grp")));
}

// The files left show the order of writing: distance, group, populations, fingerprint list. A
// failure keeps the files already finished and adds none for the failing step; bad or truncated
// data fails before the first of them.
TEST_F(RunTest, FailuresEndWithTheirMessageAndLeaveNoPartialFile) {
  struct Case {
    const char* name;
    std::string data;
    RunInputs inputs;
    RunOutcome outcome;
    std::vector<std::string> filesLeft;  // beside data.dat
  } cases[] = {
      {"a bad marker state", "2 2\n1 0\n1 1 0\n1 2 0\n", {"d.dis", "g.grp", "pop", "", DistanceMeasure::excoffier}, RunOutcome::markerCodeError, {}},
      {"a truncated file", "3 2\n1 0\n1 1 0\n", {"d.dis", "g.grp", "pop", "", DistanceMeasure::excoffier}, RunOutcome::generalError, {}},
      {"an empty distance name", sampleData, {"", "g.grp", "pop", "", DistanceMeasure::excoffier}, RunOutcome::generalError, {}},
      {"an empty group name", sampleData, {"d.dis", "", "pop", "", DistanceMeasure::excoffier}, RunOutcome::generalError, {"d.dis"}},
      {"a fingerprint file in a missing directory", sampleData, {"d.dis", "g.grp", "pop", "no/key.txt", DistanceMeasure::excoffier},
       RunOutcome::generalError, {"d.dis", "g.grp", "pop1.pop", "pop2.pop"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory for each case, so that files finished by one failing run are not counted for
    // the next.
    TemporaryDirectory fresh;
    settings.outputDirectory = fresh.prefix();
    settings.dataFilePath = fresh.file("data.dat");
    host.events.clear();
    host.inputs = c.inputs;
    writeFile(settings.dataFilePath, c.data);
    EXPECT_EQ(startRun(host, settings), c.outcome);
    const char* message = c.outcome == RunOutcome::markerCodeError ? messages::markerCode : messages::generalError;
    // The size is unsigned: with fewer than three events the subtraction below would wrap around
    // and index far outside the vector.
    ASSERT_GE(host.events.size(), 3u);
    EXPECT_EQ(host.events[host.events.size() - 3], std::string("message: ") + message);
    EXPECT_EQ(host.events[host.events.size() - 2], "pointer: arrow");
    EXPECT_EQ(host.events.back(), "close");
    EXPECT_FALSE(host.failureWhere.empty());
    std::vector<std::string> expected = c.filesLeft;
    expected.push_back("data.dat");
    // The listing is compared in sorted order, where data.dat falls between d.dis and g.grp.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(fresh.fileNames(), expected);
  }
}

// Calls startRun directly because the fixture's run() would create the missing file.
TEST_F(RunTest, MissingDataFileIsTheGeneralError) {
  settings.dataFilePath = directory.file("Untitled");
  EXPECT_EQ(startRun(host, settings), RunOutcome::generalError);
  EXPECT_NE(host.failureWhere.find("cannot open"), std::string::npos);
}

// The state 7 in the last row is neither of the codes 1 and 0, so the run fails while the earlier
// d.dis is in place.
TEST_F(RunTest, AFailedRunLeavesEarlierFilesOfTheSameNameIntact) {
  writeFile(directory.file("d.dis"), "the previous distance file\r\n");
  EXPECT_EQ(run("3 2\n1 0\n1 1 0\n1 1 7\n"), RunOutcome::markerCodeError);
  EXPECT_EQ(output("d.dis"), "the previous distance file\r\n");
  // A file being replaced is replaced whole when the run succeeds.
  EXPECT_EQ(run(sampleData), RunOutcome::completed);
  // The first twelve characters are the whole heading row for four fingerprints, enough to tell
  // the new file from the old text.
  EXPECT_EQ(output("d.dis").substr(0, 12), "1  2  3   4 ");
}

// The name clash must be found before anything is written. The fingerprint list is normally the
// last file, yet even in that case the directory must hold nothing but the unchanged data file.
TEST_F(RunTest, AnOutputNamedLikeTheDataFileNeverReplacesIt) {
  struct Case {
    const char* name;
    RunInputs inputs;
  } cases[] = {
      {"distance file", {"data.dat", "g.grp", "pop", "", DistanceMeasure::excoffier}},
      {"fingerprint file", {"d.dis", "g.grp", "pop", "data.dat", DistanceMeasure::excoffier}},
      {"a population file", {"d.dis", "g.grp", "data", "", DistanceMeasure::excoffier}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory fresh;
    settings.outputDirectory = fresh.prefix();
    // Population files are named from the population name, the number and ".pop", so "data"
    // clashes with a data file called data1.pop.
    settings.dataFilePath = fresh.file(std::string(c.name) == "a population file" ? "data1.pop" : "data.dat");
    writeFile(settings.dataFilePath, sampleData);
    host.inputs = c.inputs;
    EXPECT_EQ(startRun(host, settings), RunOutcome::generalError);
    EXPECT_NE(host.failureWhere.find("it is the data file"), std::string::npos) << host.failureWhere;
    EXPECT_EQ(readFile(settings.dataFilePath), sampleData);
    EXPECT_EQ(fresh.fileNames().size(), 1u);
  }
}

// Both runs use the same host and settings, so state left over from the failure would show in the
// second.
TEST_F(RunTest, ASecondRunAfterAFailureSucceeds) {
  EXPECT_EQ(run("3 2\n1 0\n1 1 0\n"), RunOutcome::generalError);
  EXPECT_EQ(run(sampleData), RunOutcome::completed);
}

TEST_F(RunTest, OutputDirectoryThatCannotHoldFiles) {
  // Below a regular file nothing can be created, whoever runs the test.
  writeFile(directory.file("plain"), "x");
  // Only the output moves; the data file stays readable in the fixture's directory, so the run
  // gets as far as creating its first file.
  settings.outputDirectory = directory.file("plain") + "/";
  EXPECT_EQ(run(sampleData), RunOutcome::generalError);
  EXPECT_NE(host.failureWhere.find("cannot create"), std::string::npos) << host.failureWhere;
}

// With 90 random markers practically all 1500 fingerprints are distinct, which gives a triangle of
// about 1.1 million entries to divide among the threads. The run with one thread is the reference
// for each measure.
TEST_F(RunTest, ThreadCountNeverChangesTheFiles) {
  std::mt19937 random(2024);
  std::string data = "1500 90\n1 0\n";
  for (int i = 0; i < 1500; ++i) {
    data += std::to_string(1 + i % 4);
    for (int k = 0; k < 90; ++k) data += random() % 2 ? " 1" : " 0";
    data += "\n";
  }
  for (int measure = 0; measure < 3; ++measure) {
    SCOPED_TRACE(measure);
    host.inputs.distanceMeasure = *measureAt(measure);
    host.recordRows = false;
    ASSERT_EQ(run(data, 1), RunOutcome::completed);
    std::string single = output("d.dis");
    for (int threads : {3, 12}) {
      ASSERT_EQ(run(data, threads), RunOutcome::completed);
      // A plain comparison inside EXPECT_TRUE keeps a mismatch from printing two files of several
      // megabytes.
      EXPECT_TRUE(output("d.dis") == single) << threads << " threads";
    }
  }
}

// Returns a data set of `count` distinct fingerprints over `markers` markers in three populations.
std::string distinctFingerprints(int count, int markers) {
  // Distinctness is assured for up to 4096 fingerprints with at least 12 markers: the multiplied
  // part is shifted left by 12, which leaves the low 12 bits to the index alone.
  std::string data = std::to_string(count) + " " + std::to_string(markers) + "\n1 0\n";
  for (int i = 0; i < count; ++i) {
    data += std::to_string(1 + i % 3);
    // The low bits number the fingerprint, so no two are the same.
    const uint64_t bits = static_cast<uint64_t>(i) | static_cast<uint64_t>(i) * 0x9E3779B97F4A7C15ull << 12;
    // Marker k shows bit k, so index 5 (binary 101) starts with 1 0 1. From marker 64 on the
    // pattern repeats, which adds width but no new information.
    for (int k = 0; k < markers; ++k) data += (bits >> (k % 64)) & 1 ? " 1" : " 0";
    data += "\n";
  }
  return data;
}

// Returns every file of `directory` but the data file, by name.
std::map<std::string, std::string> outputFiles(const TemporaryDirectory& directory) {
  // Comparing two such maps checks the set of names and all contents at once, so an extra, missing
  // or temporary file counts as a difference too.
  std::map<std::string, std::string> files;
  for (const std::string& name : directory.fileNames()) {
    if (name != "data.dat") files[name] = readFile(directory.file(name));
  }
  return files;
}

TEST_F(RunTest, ThreadsThatCannotStartChangeNoByte) {
  // 3000 fingerprints: the distance stage hands its blocks to 4 workers
  // (starts 1-4), then the writer to the calling thread and 3 helpers (5-7).
  const std::string data = distinctFingerprints(3000, 24);
  host.recordRows = false;
  const int threadsBefore = threadsOfThisProcess();
  ASSERT_EQ(run(data, 4), RunOutcome::completed) << host.failureWhere;
  const std::map<std::string, std::string> undisturbed = outputFiles(directory);
  // The distance file, the group file and three population files.
  ASSERT_EQ(undisturbed.size(), 5u);
  const struct {
    const char* name;
    int failFrom;
  } cases[] = {
      {"no thread starts: the calling thread computes and writes alone", 1},
      {"one distance worker, no writing helper", 2},
      {"three distance workers of four", 4},
      {"every distance worker finished, then every writing helper fails", 5},
      {"one writing helper of three", 6},
  };
  // Starts are counted from 1 and fail from failFrom on: with 4, workers 1 to 3 start and the
  // fourth does not; with 6, all four workers and one writing helper start.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory fresh;
    settings.outputDirectory = fresh.prefix();
    settings.dataFilePath = fresh.file("data.dat");
    WorkerGroup::failStartsFrom(c.failFrom);
    const RunOutcome outcome = run(data, 4);
    // Must come before the assertion: a failed ASSERT leaves the test at once, and this
    // process-wide setting would then disturb the tests that follow.
    WorkerGroup::failStartsFrom(0);
    ASSERT_EQ(outcome, RunOutcome::completed) << host.failureWhere;
    EXPECT_TRUE(outputFiles(fresh) == undisturbed);
    // The workers that did start must be gone as well, whichever start failed.
    EXPECT_EQ(threadsOnceSettledTo(threadsBefore), threadsBefore);
  }
}

// The exception arises in the host's callback while workers may still be computing. The run has to
// turn it into the general error, end its threads and leave no output, and a later run in the same
// process must still complete.
TEST_F(RunTest, ARowCaptionThatFailsWhileTheDistancesAreComputedEndsTheRunCleanly) {
  // A front end whose caption throws once the distances are under way.
  struct FailingHost : RecordingHost {
    bool computing = false;
    void setStageCaption(std::string_view text) override {
      // Row 2 is also reported during extraction; the flag keeps the exception back until the
      // distance stage has been announced.
      computing = text == messages::calculatingDistances;
      RecordingHost::setStageCaption(text);
    }
    void setRowCaption(std::string_view text, RowProgress progress) override {
      if (computing && progress.row == 2) throw std::runtime_error("the caption cannot be shown");
      RecordingHost::setRowCaption(text, progress);
    }
  } failing;
  failing.inputs = host.inputs;
  failing.recordRows = false;
  // Wide rows in many blocks: the workers are still busy when row 2 is reported.
  writeFile(settings.dataFilePath, distinctFingerprints(3000, 1000));
  // Taken before the run, as the count to which the process must return once the workers have
  // ended.
  const int threadsBefore = threadsOfThisProcess();
  EXPECT_EQ(startRun(failing, settings, RunOptions{4}), RunOutcome::generalError);
  EXPECT_EQ(failing.messages, std::vector<std::string>{messages::generalError});
  EXPECT_EQ(failing.events.back(), "close");
  EXPECT_EQ(threadsOnceSettledTo(threadsBefore), threadsBefore);
  // The failure comes before the writing stage, so neither an output nor a temporary file may
  // exist.
  EXPECT_EQ(directory.fileNames(), std::vector<std::string>{"data.dat"});
  // The next run is whole.
  host.recordRows = false;
  EXPECT_EQ(startRun(host, settings, RunOptions{4}), RunOutcome::completed);
  EXPECT_EQ(outputFiles(directory).size(), 5u);
}

// A requested stop differs from a failure: the dialog closes, but no message appears. Even a stop
// at the writing stage must leave an earlier distance file as it was.
TEST_F(RunTest, AStopRequestedAtAnyStageEndsTheRunWithoutAMessageOrAPartialFile) {
  // A front end that asks the run to stop when a stage caption appears.
  struct StoppingHost : RecordingHost {
    StopFlag stop;
    std::string stopAtStage;
    void setStageCaption(std::string_view text) override {
      RecordingHost::setStageCaption(text);
      // The request comes after the caption is recorded and from inside the callback, so the run
      // can notice it only at a later check of the flag.
      if (text == stopAtStage) stop.request();
    }
  };
  writeFile(settings.dataFilePath, distinctFingerprints(3000, 200));
  for (const char* stage : {messages::readingData, messages::extractingFingerprints, messages::calculatingDistances,
                            messages::writingFiles}) {
    SCOPED_TRACE(stage);
    writeFile(directory.file("d.dis"), "earlier");
    // A new host for each stage brings a new flag; one already raised would end the next run
    // before its stage was reached.
    StoppingHost stopping;
    stopping.inputs = host.inputs;
    stopping.recordRows = false;
    stopping.stopAtStage = stage;
    RunOptions options{4};
    // The run gets a pointer to the host's flag, so the host must outlive the call.
    options.stop = &stopping.stop;
    EXPECT_EQ(startRun(stopping, settings, options), RunOutcome::interrupted);
    EXPECT_TRUE(stopping.messages.empty());
    EXPECT_EQ(stopping.events.back(), "close");
    EXPECT_EQ(directory.fileNames(), (std::vector<std::string>{"d.dis", "data.dat"}));
    EXPECT_EQ(output("d.dis"), "earlier");
  }
}

// The prefix keeps its final slash, so a file name can be put straight behind it. A bare name
// gives an empty prefix, meaning the working directory, while "/set.dat" must give "/" so that the
// output stays in the root.
TEST(OutputPaths, DirectoryPrefix) {
  struct Case {
    const char* path;
    const char* prefix;
  } cases[] = {
      {"/home/ana/data/set.dat", "/home/ana/data/"},
      {"/set.dat", "/"},
      {"set.dat", ""},
      {"Untitled", ""},
      {"rel/set.dat", "rel/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(directoryPrefixOf(c.path), c.prefix);
  }
  EXPECT_EQ(outputPath("/data/", "x.dis"), "/data/x.dis");
}

}  // namespace
}  // namespace velmora
