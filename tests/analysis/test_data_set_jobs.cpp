// SPDX-License-Identifier: GPL-3.0-or-later
// The jobs of a data set held in memory: its records read back as the data
// file, its run equal to the run of the file, the distances between its
// individuals, and the files of a run written as velmora-prep writes them.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "analysis/amova/amova_report.h"
#include "analysis/jobs/amova_job.h"
#include "analysis/jobs/data_set_records.h"
#include "analysis/jobs/data_set_run.h"
#include "analysis/jobs/run_files_job.h"
#include "base/engine_error.h"
#include "base/file_error.h"
#include "prep/data_set_reader.h"
#include "prep/run_driver.h"
#include "support/temporary_directory.h"
#include "support/error_of.h"
#include "support/test_support.h"

namespace {

using velmora::AnalysisControl;
using velmora::DistanceMeasure;
using velmora::testing::errorOf;
using velmora::testing::TemporaryDirectory;
using velmora::testing::writeFile;
namespace jobs = velmora::jobs;

// Three regions, codes 2 and 1, missing states written 9; population 2 of
// region 3 stays empty beside population 3.
const char* const threeLevelSet =
    "10 4\n2 1\n"
    "1 1 2 1 9 1\n1 1 2 1 1 1\n1 2 1 2 2 1\n1 2 1 2 2 2\n"
    "2 1 2 2 2 2\n2 1 1 1 1 1\n2 2 9 1 2 1\n"
    "3 1 1 2 1 2\n3 3 2 2 1 1\n3 3 2 1 9 1\n";
const char* const threeLevelLabels =
    "record,individual,population_name,population,region_name,region\n"
    "1,a1,Oak,1,North,1\n2,a2,Oak,1,North,1\n3,b1,Elm,2,North,1\n4,b2,Elm,2,North,1\n"
    "5,c1,Ash,3,South,2\n6,c2,Ash,3,South,2\n7,d1,Oak,4,South,2\n"
    "8,e1,Yew,5,East,3\n9,f1,Fir,7,East,3\n10,f2,Fir,7,East,3\n";

// Each record line opens with its region and its population within that region, whereas the labels
// file numbers populations through the whole run. Region 3 therefore starts at 5, and its
// population 3 is number 7, because the empty population 2 still takes number 6.
TEST(DataSetRecords, AreTheRecordsTheReaderReadsNamedByTheLabels) {
  TemporaryDirectory directory;
  writeFile(directory.file("set.dat"), threeLevelSet);
  writeFile(directory.file("set.labels.csv"), threeLevelLabels);
  const jobs::DataSetRecords records =
      jobs::readDataSetRecords(directory.file("set.dat"), false, 9, directory.file("set.labels.csv"));
  EXPECT_FALSE(records.twoLevelAnalysis);
  EXPECT_EQ(records.presenceCode, 2);
  EXPECT_EQ(records.absenceCode, 1);
  EXPECT_EQ(records.missingCode, 9);
  ASSERT_EQ(records.recordCount(), 10);
  EXPECT_EQ(records.markerCount, 4);
  // Regions and populations are held as the file writes them, so the last two records keep
  // population 3 and not the 7 of the labels.
  EXPECT_EQ(records.regions, (std::vector<int32_t>{1, 1, 1, 1, 2, 2, 2, 3, 3, 3}));
  EXPECT_EQ(records.populations, (std::vector<int32_t>{1, 1, 2, 2, 1, 1, 2, 1, 3, 3}));
  // The first two records show the recoding. Presence code 2 becomes 1, absence code 1 becomes 0
  // and missing code 9 becomes -1, so "2 1 9 1" is held as 1, 0, -1, 0.
  EXPECT_EQ(std::vector<int8_t>(records.states.begin(), records.states.begin() + 8),
            (std::vector<int8_t>{1, 0, -1, 0, 1, 0, 0, 0}));
  ASSERT_TRUE(records.named());
  EXPECT_EQ(records.individualNames[8], "f1");
  EXPECT_EQ(records.populationNames[6], "Oak");
  EXPECT_EQ(records.regionNames[9], "East");

  // Labels of other records, and the reader's own failures.
  struct Case {
    std::string labels;
    std::string message;
  } cases[] = {
      {"record,individual,population_name,population,region_name,region\n1,a,A,1,N,1\n",
       "it lists 1 records, " + directory.file("set.dat") + " 10; the labels file does not fit the run"},
      {std::string(threeLevelLabels).replace(std::string(threeLevelLabels).find("9,f1,Fir,7"), 10, "9,f1,Fir,6"),
       "row 10, column 4: record 9 is in population 6, but in population 7 in " + directory.file("set.dat")},
  };
  // The first case lists 1 record against the 10 of the data. The second moves record 9 to
  // population 6, which exists but is empty, and the message says row 10 because the header is row
  // 1.
  for (const Case& c : cases) {
    writeFile(directory.file("other.labels.csv"), c.labels);
    const std::string message = errorOf<std::exception>(
        [&] { jobs::readDataSetRecords(directory.file("set.dat"), false, 9, directory.file("other.labels.csv")); });
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
  try {
    jobs::readDataSetRecords(directory.file("set.dat"), false, std::nullopt);
    ADD_FAILURE() << "a missing state without its code";
  } catch (const velmora::EngineError& error) {
    EXPECT_EQ(error.kind(), velmora::ErrorKind::markerCode);
    EXPECT_NE(error.where().find("line 3"), std::string::npos) << error.where();
  }
}

// Each text is read twice, once directly and once by way of the held records and the text made
// from them, and the two data sets must agree. The second case has populations out of order (2, 1,
// 2, 4) and none numbered 3, so the population total also shows whether the gap survives the round
// trip.
TEST(DataSetRecords, TheirTextReadsBackAsTheDataFile) {
  struct Case {
    std::string text;
    bool twoLevel;
    std::optional<int32_t> code;
  } cases[] = {
      {threeLevelSet, false, 9},
      {"4 3\n1 0\n2 1 0 1\n1 1 1 1\n2 0 0 0\n4 1 0 0\n", true, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const velmora::DataSet file = velmora::readDataSetFromText(c.text, c.twoLevel, c.code);
    TemporaryDirectory directory;
    writeFile(directory.file("set.dat"), c.text);
    const jobs::DataSetRecords records = jobs::readDataSetRecords(directory.file("set.dat"), c.twoLevel, c.code);
    const velmora::DataSet back = velmora::readDataSetFromText(jobs::dataSetTextOf(records), c.twoLevel, c.code);
    EXPECT_EQ(back.presenceCode, file.presenceCode);
    EXPECT_EQ(back.absenceCode, file.absenceCode);
    EXPECT_EQ(back.states.bits, file.states.bits);
    EXPECT_EQ(back.states.scored, file.states.scored);
    EXPECT_EQ(back.regionOf, file.regionOf);
    EXPECT_EQ(back.populationOf, file.populationOf);
    EXPECT_EQ(back.layout.populationTotal(), file.layout.populationTotal());
  }

  // Records filled in by hand skip the reader, so the writer has to check the states itself. State
  // 2 is refused because only 1, 0 and -1 have a meaning, and -1 is refused as long as no missing
  // code says how to write it.
  jobs::DataSetRecords records;
  records.markerCount = 2;
  records.regions = {1};
  records.populations = {1};
  records.states = {1, 2};
  EXPECT_THROW(jobs::dataSetTextOf(records), std::invalid_argument);
  records.states = {1, -1};
  EXPECT_THROW(jobs::dataSetTextOf(records), std::invalid_argument);
  records.missingCode = -1;
  // The fields not set above give a two-level text with codes 1 and 0. The record line is
  // population 1, then state 1, then the missing state written as its code.
  EXPECT_EQ(jobs::dataSetTextOf(records), "1 2\n1 0\n1 1 -1\n");
}

// The records of the three-level set, as a front end holds them.
std::shared_ptr<const jobs::DataSetRecords> heldRecords(const TemporaryDirectory& directory) {
  // Both files stay in the caller's directory. The run test below reads set.dat and set.labels.csv
  // again from there, so these names must not change on their own.
  writeFile(directory.file("set.dat"), threeLevelSet);
  writeFile(directory.file("set.labels.csv"), threeLevelLabels);
  return std::make_shared<const jobs::DataSetRecords>(
      jobs::readDataSetRecords(directory.file("set.dat"), false, 9, directory.file("set.labels.csv")));
}

// One data set takes two ways to the AMOVA: kept in memory from the records to the report, and
// written out as files that are then read back. Both must end in the same report.
TEST(DataSetRun, IsTheRunOfTheDataFileWithItsFiles) {
  TemporaryDirectory directory;
  velmora::MissingDataChoice filters;
  filters.code = 9;
  // Marker 3 is missing in 20% of the records and goes. Marker 1 is missing in record 7 alone,
  // which is 10%, and stays, so the filtered data still hold a missing state.
  filters.maxMissingPerMarker = 15;  // leaves out marker 3, missing in two of ten
  const jobs::DataSetSource held = jobs::sourceOfRecords(heldRecords(directory), filters, "set");
  EXPECT_EQ(held.missingData.code, 9);
  const jobs::DataSetRun run = jobs::runOfDataSet(held, DistanceMeasure::huff, AnalysisControl{});
  ASSERT_TRUE(run.prepared.tally);
  EXPECT_EQ(run.prepared.tally->leftOutMarkers, std::vector<int32_t>{3});

  jobs::RunFilesRequest files;
  files.settings.dataFilePath = directory.file("set.dat");
  files.settings.outputDirectory = directory.prefix();
  files.settings.missingData = filters;
  files.inputs = {"set.dis", "set.grp", "pop", "", DistanceMeasure::huff};
  const jobs::RunFilesResults written = jobs::writeRunFiles(files, AnalysisControl{});
  ASSERT_FALSE(written.messages.empty());
  EXPECT_EQ(written.messages.back(), "AMOVA imput files created.");

  // The records held in memory, written first, give the same files.
  jobs::RunFilesRequest fromRecords = files;
  // Here the data path names a file this test has not written. The job puts the held records there
  // before it runs on them.
  fromRecords.records = held.records;
  fromRecords.settings.dataFilePath = directory.file("held.dat");
  // The output directory is used as a plain prefix of the file names, so adding "held-" keeps
  // these files beside the first ones instead of overwriting them.
  fromRecords.settings.outputDirectory = directory.prefix() + "held-";
  jobs::writeRunFiles(fromRecords, AnalysisControl{});
  // Population 7 comes after the empty population 6, so its file also shows that the numbers are
  // not closed up.
  for (const char* name : {"set.dis", "set.grp", "pop1.pop", "pop7.pop"}) {
    EXPECT_EQ(velmora::testing::readFile(directory.file(std::string("held-") + name)),
              velmora::testing::readFile(directory.file(name)))
        << name;
  }

  jobs::AmovaRequest fromFiles;
  fromFiles.input.files = {directory.file("set.dis"), directory.file("set.grp"), directory.file("pop"),
                           directory.file("set.labels.csv")};
  fromFiles.options.permutations = 99;
  // Copied before the input is replaced, so that both requests have the same options and only the
  // source of the distances differs.
  jobs::AmovaRequest inMemory = fromFiles;
  inMemory.input = run.input;
  const jobs::AmovaJobResults a = jobs::runAmovaJob(inMemory, AnalysisControl{});
  const jobs::AmovaJobResults b = jobs::runAmovaJob(fromFiles, AnalysisControl{});
  EXPECT_EQ(velmora::amova::formatCsv(a.report), velmora::amova::formatCsv(b.report));
  EXPECT_EQ(a.report.populationNames, b.report.populationNames);
  EXPECT_EQ(a.report.populationNames.at(7), "Fir");
  // No distance file exists for the run in memory, so a description made of the measure and the
  // name given to the source stands in place of a path.
  EXPECT_EQ(run.input.files.distance, "(huff distances of set)");

  // Its individuals are those of velmora-prep's individuals file.
  velmora::testing::RecordingHost host;
  // The output names differ from those of the first run because this run writes to the same
  // directory.
  host.inputs = {"again.dis", "again.grp", "again", "", DistanceMeasure::huff};
  velmora::RunOptions options;
  options.nameLengthLimits = false;
  options.individualsFilePath = directory.file("set.ind");
  options.labelsPath = directory.file("set.labels.csv");
  ASSERT_EQ(velmora::startRun(host, files.settings, options), velmora::RunOutcome::completed);
  EXPECT_EQ(velmora::individualsFileText(*run.individuals), velmora::testing::readFile(directory.file("set.ind")));
}

TEST(DataSetRun, TheIndividualsAreAsFarApartAsTheirFingerprints) {
  TemporaryDirectory directory;
  // A limit of 100 percent leaves out no marker. No missing code is set here, as the records bring
  // their own.
  velmora::MissingDataChoice keepAll;
  keepAll.maxMissingPerMarker = 100;
  const jobs::DataSetRun run = jobs::runOfDataSet(jobs::sourceOfRecords(heldRecords(directory), keepAll, "set"),
                                                  DistanceMeasure::excoffier, AnalysisControl{});
  const int32_t n = run.prepared.dataSet.individualCount;
  ASSERT_EQ(jobs::individualPairCount(run), static_cast<std::size_t>(n * (n - 1) / 2));
  // Filled with -1, which is no distance, so that a pair left unwritten by one of the threads
  // fails the comparison below.
  std::vector<double> distances(jobs::individualPairCount(run), -1);
  AnalysisControl control;
  control.threadCount = 3;
  jobs::individualDistances(run, distances.data(), control);
  const std::vector<int32_t>& fingerprintOf = run.prepared.fingerprints.fingerprintOf;
  // Pairs are stored row by row above the diagonal: (0,1) to (0,9), then (1,2) and so on, 45 for
  // ten individuals. Fingerprint numbers start at 1, hence the subtraction when the matrix is
  // read.
  std::size_t k = 0;
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t j = i + 1; j < n; ++j, ++k) {
      EXPECT_EQ(distances[k], run.input.inMemory->distances.at(fingerprintOf[i] - 1, fingerprintOf[j] - 1));
    }
  }
  // Records 1 and 2 differ in marker 3 alone, missing in record 1: two
  // fingerprints compared where both are scored; records 2 and 3 differ in three markers.
  EXPECT_NE(fingerprintOf[0], fingerprintOf[1]);
  EXPECT_EQ(distances[0], 0.0);
  // The first individual takes the n - 1 = 9 entries 0 to 8, so entry 9 is the pair of records 2
  // and 3.
  EXPECT_EQ(distances[static_cast<std::size_t>(n) - 1], 3.0);
}

TEST(RunFilesJob, RefusesFailsAndStopsAsTheRunDoes) {
  TemporaryDirectory directory;
  writeFile(directory.file("set.dat"), threeLevelSet);
  jobs::RunFilesRequest request;
  request.settings.dataFilePath = directory.file("set.dat");
  request.settings.outputDirectory = directory.prefix();
  request.inputs = {"set.dis", "set.grp", "pop", "", DistanceMeasure::excoffier};

  jobs::RunFilesRequest unnamed = request;
  // A name that still holds the wildcard counts as no name given.
  unnamed.inputs.distanceFileName = "*.dis";
  EXPECT_EQ(errorOf<std::exception>([&] { jobs::writeRunFiles(unnamed, {}); }), "Please specify a name for the distance file.");
  try {
    jobs::writeRunFiles(request, {});  // 9 is no code without --missing-code
    ADD_FAILURE() << "the run succeeded";
  } catch (const velmora::EngineError& error) {
    EXPECT_EQ(error.kind(), velmora::ErrorKind::markerCode);
    EXPECT_EQ(error.nextStep().kind, velmora::NextStep::Kind::giveMissingCode);
  }
  // The stop is requested before the job starts, and the missing code is now given, so the
  // cancellation is what ends this call and not the marker code error above.
  std::stop_source stop;
  stop.request_stop();
  AnalysisControl stopped;
  stopped.stop = stop.get_token();
  request.settings.missingData.code = 9;
  EXPECT_THROW(jobs::writeRunFiles(request, stopped), velmora::AnalysisCancelled);
  // Neither the two refused calls nor the cancelled one may leave an output file behind. The same
  // request then succeeds in the same directory once it runs without the stop.
  EXPECT_EQ(directory.fileNames(), std::vector<std::string>{"set.dat"});
  const jobs::RunFilesResults results = jobs::writeRunFiles(request, {});
  EXPECT_EQ(results.messages.front().rfind("Missing data:", 0), 0u) << results.messages.front();
}

}  // namespace
