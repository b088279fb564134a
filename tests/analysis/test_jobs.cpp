// SPDX-License-Identifier: GPL-3.0-or-later
// The job layer: a run held in memory is analysed exactly as its files are,
// and the option rules refuse in the command lines' words.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "analysis/jobs/amova_job.h"
#include "analysis/jobs/data_set_input.h"
#include "analysis/jobs/option_rules.h"
#include "analysis/jobs/run_input.h"
#include "analysis/amova/amova_report.h"
#include "analysis/pcoa/pcoa_report.h"
#include "base/file_error.h"
#include "prep/distance_file_writer.h"
#include "prep/distances.h"
#include "prep/individuals_table.h"
#include "prep/output_writers.h"
#include "support/temporary_directory.h"
#include "support/test_support.h"

namespace {

using velmora::AnalysisControl;
using velmora::DistanceMeasure;
using velmora::testing::TemporaryDirectory;
using velmora::testing::writeFile;

// Three regions of two populations; three markers, so that simple matching
// gives 200/3, whose float (66.66666412) is written 66.66666 and reads back
// as 66.66665649.
const char* const threeLevelSet =
    "12 3 1 0\n"
    "1 1 1 0 0\n1 1 1 1 0\n1 2 0 1 1\n1 2 1 1 1\n"
    "2 1 0 0 1\n2 1 1 0 1\n2 2 0 0 0\n2 2 1 1 0\n"
    "3 1 0 1 0\n3 1 1 1 1\n3 2 0 1 1\n3 2 0 0 1\n";

// Keeps the paths of a written run beside the prepared set it came from, so that a test can
// analyse the same data from the files and from memory. The paths lie in the caller's
// TemporaryDirectory, which has to stay in scope while the files are read.
struct RunOnDisk {
  velmora::RunFiles files;
  velmora::jobs::PreparedDataSet prepared;
};

// Writes the run of `text` under `measure` into `directory` as velmora-prep does.
RunOnDisk writeRun(const TemporaryDirectory& directory, const std::string& text, DistanceMeasure measure) {
  const std::string dataFile = directory.file("set.dat");
  writeFile(dataFile, text);
  RunOnDisk run;
  run.prepared = velmora::jobs::prepareDataSet({dataFile, false, {}, {}}, AnalysisControl{});
  // The run starts without a labels file; tests that need one set files.labels afterwards.
  run.files = {directory.file("dist"), directory.file("groups"), directory.file("pop"), {}};
  const velmora::DistanceTriangle triangle =
      velmora::computeDistances(run.prepared.fingerprints, measure, 2, [](int32_t, int32_t) {});
  velmora::writeDistanceFile(run.files.distance, triangle, 2);
  velmora::writeGroupFile(run.files.group, run.prepared.dataSet.layout);
  velmora::writePopulationFiles(run.files.populationBase, run.prepared.dataSet.layout, run.prepared.fingerprints);
  return run;
}

// Compares the stored bytes, which is stricter than ==: 0.0f and -0.0f compare equal with == but
// differ here.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Sends each measure down both routes, writing the files and loading them again on one side and
// calling runInMemory() on the other, then compares the two inputs value by value. An analysis
// that starts from equal inputs need not care which route was taken.
TEST(RunInMemory, GivesTheDistancesAndDesignTheFilesGiveBack) {
  const DistanceMeasure measures[] = {DistanceMeasure::excoffier, DistanceMeasure::huff,
                                      DistanceMeasure::simpleMatching};
  for (DistanceMeasure measure : measures) {
    SCOPED_TRACE(static_cast<int>(measure));
    // Created inside the loop, so each measure writes its files to a directory object of its own.
    TemporaryDirectory directory;
    const RunOnDisk run = writeRun(directory, threeLevelSet, measure);
    const velmora::amova::AmovaInput read =
        velmora::amova::loadAmovaInput(run.files.distance, run.files.group, run.files.populationBase, 2);
    const velmora::amova::AmovaInput held = velmora::jobs::runInMemory(
        run.prepared.fingerprints, run.prepared.dataSet.layout, measure, AnalysisControl{});
    ASSERT_EQ(held.distances.fingerprintCount(), read.distances.fingerprintCount());
    // Indexing on from row(0) walks the whole triangle, which relies on the rows lying one after
    // another in memory.
    for (std::size_t k = 0; k < read.distances.valueCount(); ++k) {
      // An ASSERT, so the first differing value ends the test instead of reporting every later one
      // as well.
      ASSERT_TRUE(sameBits(held.distances.row(0)[k], read.distances.row(0)[k])) << "value " << k;
    }
    ASSERT_EQ(held.design.populations.size(), read.design.populations.size());
    for (std::size_t p = 0; p < read.design.populations.size(); ++p) {
      // Populations are compared by position, so both routes must also list them in the same
      // order.
      EXPECT_EQ(held.design.populations[p].number, read.design.populations[p].number);
      EXPECT_EQ(held.design.populations[p].fingerprints, read.design.populations[p].fingerprints);
      EXPECT_EQ(held.design.populations[p].counts, read.design.populations[p].counts);
    }
    EXPECT_EQ(held.design.regions.size(), read.design.regions.size());
    EXPECT_EQ(held.design.notes, read.design.notes);
  }
}

// Pins the number itself. The comparison of the two routes would still pass if both changed their
// rounding in the same way; this test would not.
TEST(RunInMemory, HoldsTheValueTheDistanceFileReadsBack) {
  TemporaryDirectory directory;
  const RunOnDisk run = writeRun(directory, threeLevelSet, DistanceMeasure::simpleMatching);
  const velmora::amova::AmovaInput held = velmora::jobs::runInMemory(
      run.prepared.fingerprints, run.prepared.dataSet.layout, DistanceMeasure::simpleMatching, AnalysisControl{});
  // The loop's own expectation also holds when no distance of two thirds turns up at all, so
  // `found` demands that the rounded value does occur. The set provides it: markers 1 0 0 and 1 1
  // 1, both in region 1, differ at two of three.
  bool found = false;
  for (std::size_t k = 0; k < held.distances.valueCount(); ++k) {
    const float value = held.distances.row(0)[k];
    EXPECT_FALSE(sameBits(value, 200.0f / 3.0f)) << "the float computed before printing";
    found = found || sameBits(value, 66.66665649f);
  }
  EXPECT_TRUE(found);
}

// Compares the finished reports as CSV text, so a difference in any printed figure shows, for the
// AMOVA, the pairwise table and the PCoA.
TEST(RunInMemory, AnalysesEqualThoseOfTheFiles) {
  TemporaryDirectory directory;
  const RunOnDisk run = writeRun(directory, threeLevelSet, DistanceMeasure::simpleMatching);
  velmora::jobs::AmovaRequest onDisk;
  onDisk.input.files = run.files;
  onDisk.options.permutations = 99;
  // Copying the request gives both runs the same options, which the permutation results need in
  // order to agree. The copy still names the files; the held input is added beside them.
  velmora::jobs::AmovaRequest held = onDisk;
  // The input is shared and const, so the PCoA request below, which copies held.input, uses this
  // same object instead of a second one.
  held.input.inMemory = std::make_shared<const velmora::amova::AmovaInput>(velmora::jobs::runInMemory(
      run.prepared.fingerprints, run.prepared.dataSet.layout, DistanceMeasure::simpleMatching, AnalysisControl{}));
  EXPECT_EQ(velmora::amova::formatCsv(velmora::jobs::runAmovaJob(held, {}).report),
            velmora::amova::formatCsv(velmora::jobs::runAmovaJob(onDisk, {}).report));
  EXPECT_EQ(velmora::amova::formatPairwiseCsv(velmora::jobs::runPairwiseJob(held, {}).report),
            velmora::amova::formatPairwiseCsv(velmora::jobs::runPairwiseJob(onDisk, {}).report));
  velmora::jobs::PcoaRequest pcoaOnDisk{onDisk.input, 3, false};
  velmora::jobs::PcoaRequest pcoaHeld{held.input, 3, false};
  EXPECT_EQ(velmora::amova::formatPcoaCsv(velmora::jobs::runPcoaJob(pcoaHeld, {}).result),
            velmora::amova::formatPcoaCsv(velmora::jobs::runPcoaJob(pcoaOnDisk, {}).result));
}

// Runs one request twice and changes nothing but namesMayFail: without it the missing file ends
// the job with an exception, with it the job finishes without names and says so in a note.
TEST(RunJobs, ALabelsFileThatCannotBeReadEndsTheJobOrCostsTheNames) {
  TemporaryDirectory directory;
  const RunOnDisk run = writeRun(directory, threeLevelSet, DistanceMeasure::excoffier);
  velmora::jobs::AmovaRequest request;
  request.input.files = run.files;
  // Nothing writes this path, so opening it has to fail.
  request.input.files.labels = directory.file("missing.labels.csv");
  // The subject is the names, so the job is asked for no permutations.
  request.options.permutations = 0;
  EXPECT_ANY_THROW(velmora::jobs::runAmovaJob(request, {}));
  request.namesMayFail = true;
  const velmora::jobs::AmovaJobResults results = velmora::jobs::runAmovaJob(request, {});
  EXPECT_TRUE(results.report.populationNames.empty());
  EXPECT_NE(results.notes.namesNote.find("could not be read"), std::string::npos) << results.notes.namesNote;
}

// Here the labels file can be read but disagrees with the run. The strict jobs must refuse it
// whether the distances come from files or from memory, while a request with namesMayFail set
// takes the names it finds.
TEST(RunJobs, ALabelsFileMustFitTheRunUnlessNamesMayFail) {
  TemporaryDirectory directory;
  const RunOnDisk run = writeRun(directory, threeLevelSet, DistanceMeasure::excoffier);
  // Six populations of two records; the labels give population 6 one record only.
  std::string labels = "record,individual,population_name,population,region_name,region\r\n";
  // Follows the record order of the data set: records 1 and 2 give population 1, record 11 gives
  // (11 + 1) / 2 = 6, and populations 5 and 6 give region 3. Stopping at 11 leaves out record 12,
  // the second one of population 6.
  for (int record = 1; record <= 11; ++record) {
    const int population = (record + 1) / 2;
    labels += std::to_string(record) + ",i,P" + std::to_string(population) + "," + std::to_string(population) + ",R," +
              std::to_string((population + 1) / 2) + "\r\n";
  }
  writeFile(directory.file("set.labels.csv"), labels);
  velmora::jobs::AmovaRequest request;
  request.input.files = run.files;
  request.input.files.labels = directory.file("set.labels.csv");
  request.options.permutations = 0;
  // Copied after the labels path is set, so the in-memory request names the same unfitting file.
  velmora::jobs::AmovaRequest held = request;
  held.input.inMemory = std::make_shared<const velmora::amova::AmovaInput>(velmora::jobs::runInMemory(
      run.prepared.fingerprints, run.prepared.dataSet.layout, DistanceMeasure::excoffier, AnalysisControl{}));
  for (const velmora::jobs::AmovaRequest* asked : {&request, &held}) {
    SCOPED_TRACE(asked->input.inMemory ? "in memory" : "from the files");
    // Caught by hand because the message matters as well as the type; an exception of another type
    // escapes and fails the test.
    try {
      velmora::jobs::runPairwiseJob(*asked, {});
      ADD_FAILURE() << "taken";
    } catch (const velmora::FileError& error) {
      EXPECT_NE(std::string(error.what()).find("population 6 has 1 record, fewer than the 2 individuals"),
                std::string::npos)
          << error.what();
    }
    // namesMayFail is not set for the PCoA, so the same labels file must end that job too.
    velmora::jobs::PcoaRequest pcoa{asked->input, 2, false};
    EXPECT_THROW(velmora::jobs::runPcoaJob(pcoa, {}), velmora::FileError);
    // The desktop program's rule: the names of a labels file it can read.
    velmora::jobs::AmovaRequest lenient = *asked;
    lenient.namesMayFail = true;
    const velmora::jobs::PairwiseJobResults results = velmora::jobs::runPairwiseJob(lenient, {});
    // The key is the population's running number, not an index from 0. Population 6 gets its name
    // from its single row although the count does not fit.
    EXPECT_EQ(results.report.populationNames.at(6), "P6");
    // The file was read, so there is no reading failure to note.
    EXPECT_EQ(results.notes.namesNote, "");
  }
}

// Hands the same individuals to the PCoA once as a written table and once as rows in memory;
// names, coordinates and report text must not depend on which.
TEST(RunJobs, ThePcoaGivesEveryIndividualItsCoordinates) {
  TemporaryDirectory directory;
  const RunOnDisk run = writeRun(directory, threeLevelSet, DistanceMeasure::excoffier);
  std::vector<velmora::IndividualRow> rows =
      velmora::individualRowsOf(velmora::recordPlacesOf(run.prepared.dataSet), run.prepared.dataSet,
                                run.prepared.fingerprints, nullptr);
  // The run has no labels file, so the names expected below have to come from these rows.
  for (velmora::IndividualRow& row : rows) row.populationName = "P" + std::to_string(row.population);
  writeFile(directory.file("who.csv"), velmora::individualsFileText(rows));
  velmora::jobs::PcoaRequest fromFile;
  fromFile.input.files = run.files;
  fromFile.axes = 2;
  fromFile.individualsPath = directory.file("who.csv");
  velmora::jobs::PcoaRequest held = fromFile;
  // With the path cleared, the second request has nothing but the held rows to take its
  // individuals from.
  held.individualsPath.clear();
  held.heldIndividuals = std::make_shared<const std::vector<velmora::IndividualRow>>(rows);
  const velmora::jobs::PcoaJobResults read = velmora::jobs::runPcoaJob(fromFile, {});
  const velmora::jobs::PcoaJobResults kept = velmora::jobs::runPcoaJob(held, {});
  // One row per record, not per distinct marker pattern: the twelve records show eight patterns, 1
  // 1 0 for one occurring twice.
  ASSERT_EQ(read.individuals.size(), 12u);
  EXPECT_EQ(read.names.at(3), "P3");
  const std::string table = velmora::amova::formatPcoaIndividualsCsv(read.result, read.individuals);
  EXPECT_EQ(table, velmora::amova::formatPcoaIndividualsCsv(kept.result, kept.individuals));
  // The leading line break shows that text stands before the header. Record 1 has an empty
  // individual name, hence the two commas, and the match stops before the fingerprint so as not to
  // fix its value.
  EXPECT_NE(table.find("\nrecord,individual,population,population_name,fingerprint,axis_1,axis_2\n1,,1,P1,"),
            std::string::npos)
      << table;
  EXPECT_EQ(read.reportText, kept.reportText);
}

// Each reader returns the refusal text, or an empty string when it accepts, and delivers the value
// through its second argument. The tests check both sides, since a refused option must leave the
// caller's value as it was.
TEST(OptionRules, RefuseInTheCommandLinesWords) {
  int64_t permutations = 7;
  // One above the upper limit; the 7 set beforehand must survive the refusal.
  EXPECT_EQ(velmora::jobs::readPermutations("100000001", permutations),
            "--permutations takes a whole number from 0 to 100000000, not '100000001'");
  EXPECT_EQ(permutations, 7);
  EXPECT_EQ(velmora::jobs::readPermutations("0", permutations), "");
  EXPECT_EQ(permutations, 0);
  uint64_t seed = 0;
  // Some C number readers wrap "-1" round to the largest unsigned value, so the sign must be
  // refused explicitly and not taken as a huge seed.
  EXPECT_EQ(velmora::jobs::readSeed("-1", seed), "--seed takes a whole number from 0 to 18446744073709551615, not '-1'");
  // The largest 64-bit value is still a valid seed.
  EXPECT_EQ(velmora::jobs::readSeed("18446744073709551615", seed), "");
  unsigned threads = 0;
  EXPECT_EQ(velmora::jobs::readThreads("0", threads), "--threads takes a whole number from 1 to 4096, not '0'");
  velmora::amova::DistanceCorrection correction{};
  // The words are case-sensitive: "Cailliez" is refused although "cailliez" is accepted.
  EXPECT_EQ(velmora::jobs::readCorrection("Cailliez", correction),
            "--correction takes none, cailliez or lingoes, not 'Cailliez'");
  EXPECT_EQ(velmora::jobs::readCorrection("lingoes", correction), "");
  EXPECT_EQ(correction, velmora::amova::DistanceCorrection::lingoes);
  // Starts from a value other than the type's plain default, so a refusal that reset the variable
  // would show.
  velmora::amova::PValueAdjustment adjustment = velmora::amova::PValueAdjustment::holm;
  EXPECT_EQ(velmora::jobs::readAdjustment("BH", adjustment), "--adjust takes none, bonferroni, holm or fdr, not 'BH'");
  EXPECT_EQ(adjustment, velmora::amova::PValueAdjustment::holm);
  EXPECT_EQ(velmora::jobs::readAdjustment("fdr", adjustment), "");
  EXPECT_EQ(adjustment, velmora::amova::PValueAdjustment::fdr);
}

}  // namespace
