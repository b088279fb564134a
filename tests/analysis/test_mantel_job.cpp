// SPDX-License-Identifier: GPL-3.0-or-later
// The Mantel job: Phi_PT as velmora-amova --pairwise computes it (with its
// corrections), its linearization, the single individuals of a run made by
// velmora-prep through its individuals file, matrices of the user's own,
// and the faults that end a job before or during it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "analysis/jobs/amova_job.h"
#include "analysis/jobs/mantel_job.h"
#include "analysis/mantel/correlation.h"
#include "base/file_error.h"
#include "runfiles/individuals_file.h"
#include "runfiles/run_file_readers.h"
#include "support/amova_test_support.h"
#include "support/error_of.h"

namespace velmora::jobs {
namespace {

using amova::testing::TemporaryDirectory;
using amova::testing::writeFile;

// The build passes both directories in as string literals. The line below this one depends on
// that, because it joins its macro to the path by literal concatenation before any std::string
// exists.
const std::string runsDir = VELMORA_AMOVA_DATA_DIR;
const std::string individualsDir = VELMORA_SOURCE_DIR "/tests/data/mantel/individuals";

// The third member is a prefix and not a file: the job reads the counts of population 1 from
// "/pop1.pop", as the messages expected further down show. A data directory therefore has to hold
// dist, groups and one such file per population.
RunFiles runFiles(const std::string& dir) { return {dir + "/dist", dir + "/groups", dir + "/pop", ""}; }

// Returns a coordinates file of populations 1..count in `directory`, spread over a few degrees.
std::string populationCoordinates(const TemporaryDirectory& directory, int count) {
  std::string text = "population,latitude,longitude\n";
  for (int p = 1; p <= count; ++p) {
    // The factors scatter the places without randomness, so each run sees the same file.
    // Population 1 gets 37 % 11 = 4, latitude 42.8, and 53 % 13 = 1, longitude 5.9; population 2
    // gets 45.6 and 6.8. As 11 and 13 share no factor, no two populations fall on one place before
    // number 144, which keeps the geographic distances above 0.
    text += std::to_string(p) + "," + std::to_string(40.0 + (p * 37 % 11) * 0.7) + "," +
            std::to_string(5.0 + (p * 53 % 13) * 0.9) + "\n";
  }
  // The name is fixed, so a second call with the same directory replaces the first file. The tests
  // that loop over cases rely on this and keep one directory for them all.
  const std::string path = directory.file("coordinates.csv");
  writeFile(path, text);
  return path;
}

// The pairwise job serves as the reference: both jobs get the same input, clone correction and
// distance correction, and the Mantel job has to arrive at the same Phi_PT for each pair. The
// three cases cover no correction, clone correction alone and a distance correction alone.
TEST(MantelJob, PhiPTIsThatOfThePairwiseJobLinearizedOrNot) {
  TemporaryDirectory directory;
  struct Case {
    const char* name;
    const char* set;
    bool cloneCorrect;
    amova::DistanceCorrection correction;
  } cases[] = {
      {"as read", "larger", false, amova::DistanceCorrection::none},
      {"clone-corrected", "clonal", true, amova::DistanceCorrection::none},
      {"Lingoes", "non_euclidean", false, amova::DistanceCorrection::lingoes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AmovaRequest pairwise;
    pairwise.input.files = runFiles(runsDir + "/" + c.set);
    // The comparison below needs the Phi_PT values and the notes of the pairwise job, not its
    // p-values, so no permutations are spent on them.
    pairwise.options.permutations = 0;
    pairwise.options.cloneCorrect = c.cloneCorrect;
    pairwise.options.correction = c.correction;
    const PairwiseJobResults expected = runPairwiseJob(pairwise, AnalysisControl{});

    MantelRequest request;
    request.input = pairwise.input;
    request.cloneCorrect = c.cloneCorrect;
    request.correction = c.correction;
    // Twenty places are written whatever the number of populations in the set. Rows for
    // populations the run does not have do no harm, but a population without a row would end the
    // job.
    request.coordinatesPath = populationCoordinates(directory, 20);
    request.permutations = 99;
    for (const auto genetic : {mantel::GeneticSource::phiPT, mantel::GeneticSource::linearized}) {
      request.genetic = genetic;
      const MantelJobResults results = runMantelJob(request, AnalysisControl{});
      const mantel::MantelReport& report = results.report;
      // Both sizes are asserted before the loop, since it indexes the two pair lists with the same
      // k. A differing count would read past an end, and a differing order of pairs would show up
      // as unequal values.
      ASSERT_EQ(report.items.size(), expected.report.result.populations.size());
      ASSERT_EQ(report.geneticDistances.pairCount(), expected.report.result.pairs.size());
      for (std::size_t k = 0; k < expected.report.result.pairs.size(); ++k) {
        const double phi = expected.report.result.pairs[k].phiPT;
        // The comparison is exact, so the job must form the linearized value by this very
        // expression; an algebraically equal one may differ in the last bit. A Phi_PT of 0.2
        // becomes 0.2 / 0.8 = 0.25.
        EXPECT_EQ(report.geneticDistances.values()[k],
                  genetic == mantel::GeneticSource::phiPT ? phi : phi / (1.0 - phi));
      }
      EXPECT_EQ(report.cloneCorrection, expected.report.cloneCorrection);
      EXPECT_EQ(report.distanceCorrection, expected.report.distanceCorrection);
      EXPECT_EQ(results.notes.euclideanNote, expected.notes.euclideanNote);
      EXPECT_EQ(report.outcome.test.permutations, 99);
      // The coefficient is recomputed from the two pair lists of the report, which ties the
      // reported r to the distances reported beside it. The tolerance leaves room for sums taken
      // in another order.
      EXPECT_NEAR(report.outcome.r,
                  mantel::pearsonCorrelation(report.geneticDistances.values(), report.geographicDistances.values()),
                  1e-12);
      EXPECT_NE(results.reportText.find(mantel::geneticDescription(report)), std::string::npos);
    }
  }
}

// Twelve records enter and eleven items come out, so from the seventh item on, index and record
// number drift apart: index 5 is record 6, index 6 is record 8, index 10 is record 12. The
// expected values below count by item index, not by record.
TEST(MantelJob, SingleIndividualsThroughTheIndividualsFile) {
  MantelRequest request;
  request.input.files = runFiles(individualsDir);
  request.level = mantel::Level::individual;
  request.genetic = mantel::GeneticSource::distance;
  request.individualsPath = individualsDir + "/individuals.csv";
  request.coordinatesPath = individualsDir + "/coordinates.csv";
  request.permutations = 999;
  // A cap on the permuted coefficients handed back, lower than the 999 permutations on purpose:
  // the list must then hold 50 values while the test still counts them all.
  request.keptPermutedValues = 50;
  const MantelJobResults results = runMantelJob(request, AnalysisControl{});
  const mantel::MantelReport& report = results.report;
  // Record 7 is left out by the missing-data filter.
  ASSERT_EQ(report.items.size(), 11u);
  EXPECT_EQ(report.items.items[6].number, 8);
  EXPECT_EQ(report.items.items[6].population, 2);
  EXPECT_NE(std::find(report.notes.begin(), report.notes.end(),
                      "Note: 1 record of " + request.individualsPath +
                          " (left out by the missing-data filter) has no fingerprint and takes no part."),
            report.notes.end());
  const amova::DistanceTriangle distances = amova::readDistanceFile(individualsDir + "/dist", 1);
  // Records 1 and 2 share fingerprint 1, 9 and 10 fingerprint 7.
  const std::vector<int32_t> fingerprints = {1, 1, 2, 3, 4, 5, 6, 7, 7, 8, 9};
  for (std::size_t i = 0; i < 11; ++i) {
    for (std::size_t j = i + 1; j < 11; ++j) {
      // Fingerprints are numbered from 1 and the triangle from 0, hence the subtraction. Items 2
      // and 7 are records 3 and 9 with fingerprints 2 and 7, so their distance is the one at (1,
      // 6).
      EXPECT_EQ(report.geneticDistances.at(i, j), distances.at(fingerprints[i] - 1, fingerprints[j] - 1));
    }
  }
  // Individuals with one fingerprint are at distance 0. The literal pins this down independently
  // of what the distance triangle returns for an entry paired with itself in the loop above.
  EXPECT_EQ(report.geneticDistances.at(0, 1), 0.0);
  EXPECT_EQ(report.geneticDistances.at(7, 8), 0.0);
  EXPECT_EQ(report.outcome.test.permutedValues.size(), 50u);
  EXPECT_GT(report.outcome.r, 0.0);

  // The desktop program's run holds its individuals: the same test.
  MantelRequest held = request;
  held.individualsPath.clear();
  // The rows are read through the path of the first request, because the path of this copy has
  // just been emptied. With no path left, the job can take its individuals from the held rows
  // alone.
  held.heldIndividuals = std::make_shared<const std::vector<IndividualRow>>(readIndividualsFile(request.individualsPath));
  const MantelJobResults fromHeld = runMantelJob(held, AnalysisControl{});
  EXPECT_EQ(fromHeld.report.geneticDistances.values(), report.geneticDistances.values());
  // Equal counts need the same permutations in both runs. The second request is a copy of the
  // first and differs in nothing but the source of the individuals, so the count must not depend
  // on that source.
  EXPECT_EQ(fromHeld.report.outcome.test.atLeastObserved, report.outcome.test.atLeastObserved);

  // A file of the populations' places gives every individual its population's.
  request.coordinatesPath = individualsDir + "/populations.csv";
  const MantelJobResults byPopulation = runMantelJob(request, AnalysisControl{});
  // Items 0 and 3 are records 1 and 4, both of population 1, and so share its place at 0 km. Item
  // 4 is record 5, the first of population 2. This works under plain kilometres; a logarithm would
  // refuse the 0.
  EXPECT_EQ(byPopulation.report.geographicDistances.at(0, 3), 0.0);
  EXPECT_GT(byPopulation.report.geographicDistances.at(0, 4), 0.0);
}

// Each case writes an individuals file that agrees with the run except for one fingerprint. The
// job has to notice by counting the individuals per population and fingerprint and comparing the
// counts with the population files, or by the range of the distance file.
TEST(MantelJob, AnIndividualsFileOfAnotherRunIsRefused) {
  TemporaryDirectory directory;
  const std::string path = directory.file("individuals.csv");
  const std::string header = "record,individual,population,population_name,region,region_name,fingerprint\r\n";
  std::string rows;
  // These two arrays restate the twelve records of the run in the data directory, record r at
  // index r - 1. The empty fingerprint is record 7, which the missing-data filter left out. If the
  // data change, these must change with them.
  const int populationOf[] = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3};
  const char* fingerprintOf[] = {"1", "1", "2", "3", "4", "5", "", "6", "7", "7", "8", "9"};
  // Rows count the header, so record r stands in row r + 1. Moving record 4 to fingerprint 2 is
  // nevertheless reported at row 4, which is record 3, the first individual of population 1 with
  // that fingerprint. When record 12 loses its fingerprint, no row is left to point at, and the
  // message names none.
  struct Case {
    const char* name;
    int record;  // its fingerprint changed to `fingerprint`
    const char* fingerprint;
    std::string message;
  } cases[] = {
      {"a fingerprint moved", 4, "2",
       path + ": row 4: population 1 has 2 individuals with fingerprint 2 here, 1 in " + individualsDir +
           "/pop1.pop; the individuals file is not that of the run"},
      {"a fingerprint beyond the distance file", 12, "10",
       path + ": row 13, column 7: fingerprint 10 is above the 9 of the distance file; the individuals file is not "
              "that of the run"},
      {"a record left out here", 12, "",
       path + ": population 3 has 0 individuals with fingerprint 9 here, 1 in " + individualsDir +
           "/pop3.pop; the individuals file is not that of the run"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = header;
    for (int r = 1; r <= 12; ++r) {
      // The two commas after the record leave the individual's name empty, and the four after the
      // population skip its name, the region and the region's name, so that the fingerprint lands
      // in column 7, the column the second message names.
      text += std::to_string(r) + ",," + std::to_string(populationOf[r - 1]) + ",,,," +
              (r == c.record ? c.fingerprint : fingerprintOf[r - 1]) + "\r\n";
    }
    writeFile(path, text);
    MantelRequest request;
    request.input.files = runFiles(individualsDir);
    request.level = mantel::Level::individual;
    request.genetic = mantel::GeneticSource::distance;
    request.individualsPath = path;
    request.coordinatesPath = individualsDir + "/coordinates.csv";
    try {
      runMantelJob(request, AnalysisControl{});
      // This marks the case as failed but lets the loop go on to the next one. An exception other
      // than FileError is not caught here and ends the whole test.
      ADD_FAILURE() << "accepted";
    } catch (const FileError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

TEST(MantelJob, MatricesOfTheUsersOwnAndThePartialTest) {
  TemporaryDirectory directory;
  // A matrix that lists population 5, which has no individuals in the run.
  writeFile(directory.file("genetic.csv"),
            "\"\",\"1\",\"2\",\"3\",\"4\",\"5\"\n1,0,1,2,3,9\n2,1,0,4,5,9\n3,2,4,0,6,9\n4,3,5,6,0,9\n5,9,9,9,9,0\n");
  // The labels run backwards here, so values taken by position instead of by label would come out
  // in another order. Row 1 reads 2, 1, 2 for populations 4, 3, 2, which gives pairs 1-2, 1-3 and
  // 1-4 the values 2, 1, 2.
  writeFile(directory.file("control.csv"), ",4,3,2,1\n4,0,1,1,2\n3,1,0,3,1\n2,1,3,0,2\n1,2,1,2,0\n");
  MantelRequest request;
  request.input.files = runFiles(runsDir + "/two_level");
  request.coordinatesPath = populationCoordinates(directory, 4);
  request.geneticMatrixPath = directory.file("genetic.csv");
  request.controlPath = directory.file("control.csv");
  request.permutations = 0;
  const MantelJobResults results = runMantelJob(request, AnalysisControl{});
  const mantel::MantelReport& report = results.report;
  // The request never names this source; the job derives it from the path of the genetic matrix.
  // The values then follow the order of the run's populations, and the 9s of population 5 are
  // dropped.
  EXPECT_EQ(report.genetic, mantel::GeneticSource::matrix);
  EXPECT_EQ(report.geneticDistances.values(), (std::vector<double>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(report.controlDistances.values(), (std::vector<double>{2, 1, 2, 3, 1, 1}));
  EXPECT_TRUE(report.partial());
  EXPECT_NE(std::find(report.notes.begin(), report.notes.end(),
                      "Note: " + request.geneticMatrixPath + ": 1 population that takes no part in the test is ignored."),
            report.notes.end());
  EXPECT_FALSE(std::isnan(report.outcome.rGeneticControl));
  EXPECT_NE(results.reportText.find("Partial Mantel r"), std::string::npos) << results.reportText;
}

// A run in memory of `populations`, each a list of fingerprint counts over
// the fingerprints of `distances`.
RunInput runOf(const std::vector<std::vector<double>>& distances, const std::vector<std::vector<int64_t>>& populations) {
  auto input = std::make_shared<amova::AmovaInput>();
  input->distances = amova::testing::triangleOf(distances);
  // The number of fingerprints is the size of the distance matrix, so each count list must have
  // that many entries, zeros included.
  input->design = amova::testing::designOf(static_cast<int32_t>(distances.size()), {populations});
  RunInput run;
  run.files.distance = "(memory)";
  run.inMemory = input;
  return run;
}

// Returns the message of what the job throws for `request`, "" when it does not.
std::string jobFault(const MantelRequest& request) {
  return velmora::testing::errorOf<std::exception>([&] { runMantelJob(request, AnalysisControl{}); });
}

TEST(MantelJob, FaultsOfTheRunAndOfItsPlaces) {
  TemporaryDirectory directory;
  // Four fingerprints on a line, the distance between two being the difference of their positions.
  // Each pair of different fingerprints is more than 0 apart, so variation vanishes only where
  // individuals share a fingerprint.
  const std::vector<std::vector<double>> four = {{0, 1, 2, 3}, {1, 0, 1, 2}, {2, 1, 0, 1}, {3, 2, 1, 0}};
  MantelRequest request;
  request.coordinatesPath = populationCoordinates(directory, 4);
  request.permutations = 9;
  // Each run breaks at one chosen pair. With {2,1,0,0}, {0,0,1,0} and {0,0,0,1}, pairs 1-2 and 1-3
  // still vary within population 1, and 2-3 is the first without any. With {2,0,0,0} and {0,3,0,0}
  // the variation lies wholly between the two, so Phi_PT is 1 and the linearized form divides by
  // 0.
  struct Case {
    const char* name;
    RunInput run;
    mantel::GeneticSource genetic;
    std::string message;
  } cases[] = {
      {"two populations", runOf(four, {{2, 1, 0, 0}, {0, 0, 1, 2}}), mantel::GeneticSource::phiPT,
       "a Mantel test needs at least 3 populations with individuals, and the run has 2"},
      {"two single individuals", runOf(four, {{2, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}), mantel::GeneticSource::phiPT,
       "Phi_PT of populations 2 and 3 is undefined (each holds a single individual, so nothing varies within them); "
       "a Mantel test needs the genetic distance of every pair"},
      {"one fingerprint for all", runOf(four, {{2, 0, 0, 0}, {3, 0, 0, 0}, {0, 1, 1, 1}}), mantel::GeneticSource::phiPT,
       "Phi_PT of populations 1 and 2 is undefined (all their individuals share one fingerprint); a Mantel test "
       "needs the genetic distance of every pair"},
      {"Phi_PT 1 linearized", runOf(four, {{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 1, 1}}), mantel::GeneticSource::linearized,
       "Phi_PT of populations 1 and 2 is 1 (nothing varies within them), so Phi_PT / (1 - Phi_PT) is undefined; use "
       "--genetic phi-pt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    request.input = c.run;
    request.genetic = c.genetic;
    EXPECT_EQ(jobFault(request), c.message);
  }
  // Phi_PT itself is 1 there, and tested.
  request.input = cases[3].run;
  // This run and source stay in the request for the checks below. They are known to pass, so the
  // messages that follow can come from nothing but the coordinates.
  request.genetic = mantel::GeneticSource::phiPT;
  EXPECT_EQ(runMantelJob(request, AnalysisControl{}).report.geneticDistances.at(0, 1), 1.0);

  // Two populations at one place under log-km.
  writeFile(request.coordinatesPath, "population,latitude,longitude\n1,45,7\n2,46,8\n3,45,7\n");
  request.geography = mantel::Geography::logKm;
  EXPECT_EQ(jobFault(request),
            "populations 1 and 3 are 0 km apart, and ln(0) is undefined; use --geographic km for distances that may be 0");
  // Populations 1 and 3 still share a place in the next file, so the scale goes back to
  // kilometres; the fault left is then the absent row of population 2.
  request.geography = mantel::Geography::km;
  writeFile(request.coordinatesPath, "population,latitude,longitude\n1,45,7\n3,45,7\n");
  EXPECT_EQ(jobFault(request), request.coordinatesPath +
                                   ": there is no row for population 2; every population of the test needs one");
}

// A request is checked for contradictions before anything is read: the file names used here stand
// for no real files, and the job must still answer with the refusal and not with a file error.
TEST(MantelJob, RequestsThatDoNotGoTogether) {
  struct Case {
    const char* name;
    mantel::Level level;
    mantel::GeneticSource genetic;
    const char* individuals;
    const char* matrix;
    bool cloneCorrect;
    amova::DistanceCorrection correction;
    std::string refusal;
  } cases[] = {
      {"populations", mantel::Level::population, mantel::GeneticSource::phiPT, "", "", true,
       amova::DistanceCorrection::cailliez, ""},
      {"individuals", mantel::Level::individual, mantel::GeneticSource::distance, "i.csv", "", false,
       amova::DistanceCorrection::none, ""},
      {"individuals without their file", mantel::Level::individual, mantel::GeneticSource::distance, "", "", false,
       amova::DistanceCorrection::none,
       "--level individual needs --individuals INDIVIDUALS.csv, the run's individuals file (velmora-prep "
       "--individuals-file writes it)"},
      {"an individuals file for populations", mantel::Level::population, mantel::GeneticSource::phiPT, "i.csv", "",
       false, amova::DistanceCorrection::none, "--individuals is for --level individual"},
      {"Phi_PT of individuals", mantel::Level::individual, mantel::GeneticSource::phiPT, "i.csv", "", false,
       amova::DistanceCorrection::none, "--level individual takes --genetic distance, the distances of the distance file"},
      {"distances of populations", mantel::Level::population, mantel::GeneticSource::distance, "", "", false,
       amova::DistanceCorrection::none, "--genetic distance is for --level individual; populations take phi-pt or linearized"},
      {"clone correction of individuals", mantel::Level::individual, mantel::GeneticSource::distance, "i.csv", "", true,
       amova::DistanceCorrection::none, "--clone-correct applies to Phi_PT, not to --level individual"},
      {"correction of a matrix", mantel::Level::population, mantel::GeneticSource::phiPT, "", "m.csv", false,
       amova::DistanceCorrection::lingoes, "--correction applies to Phi_PT, not to --genetic-matrix"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MantelRequest request;
    // Set for each case because a request without coordinates is refused on that ground, as the
    // end of the test shows, which would hide the refusal under test.
    request.coordinatesPath = "c.csv";
    request.level = c.level;
    request.genetic = c.genetic;
    request.individualsPath = c.individuals;
    request.geneticMatrixPath = c.matrix;
    request.cloneCorrect = c.cloneCorrect;
    request.correction = c.correction;
    EXPECT_EQ(mantelRequestRefusal(request), c.refusal);
    // An empty refusal means the request is acceptable. The job is not run for those, since it
    // would go on to look for its input and fail there.
    if (!c.refusal.empty()) {
      EXPECT_EQ(jobFault(request), c.refusal);
    }
  }
  MantelRequest request;
  EXPECT_EQ(mantelRequestRefusal(request), "--coordinates COORDS.csv is needed: the place of every population or individual");
}

}  // namespace
}  // namespace velmora::jobs
