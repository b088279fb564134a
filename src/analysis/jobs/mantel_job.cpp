// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/jobs/mantel_job.h"

#include <optional>

#include "analysis/amova/pairwise_phi.h"
#include "analysis/euclidean/euclidean_check.h"
#include "analysis/jobs/amova_run.h"
#include "analysis/jobs/run_names.h"
#include "analysis/mantel/coordinates.h"
#include "analysis/mantel/individual_distances.h"
#include "analysis/mantel/matrix_file.h"
#include "analysis/mantel/population_distances.h"

namespace velmora::jobs {

namespace {

using mantel::GeneticSource;
using mantel::Level;

// Carries a Mantel test from the request to the finished report. Conflicting options are refused
// first, then the small files are read, and the run's distances are loaded only if no genetic
// matrix replaces them. The level decides where report.items comes from: the design's populations
// or the table of individuals. The genetic, geographic and control distances are all built for
// those items, so the items must be settled before the places and matrices are matched to them.
// The test and the text come last.
constexpr std::size_t fewestItems = 3;

// The design of the run: from memory, or the run's files without their distances.
amova::AmovaDesign designOf(const RunInput& input) {
  if (input.inMemory) return input.inMemory->design;
  return amova::checkAmovaFiles(input.files.distance, input.files.group, input.files.populationBase);
}

// Called at both levels as soon as the items are known, before their genetic distances are worked
// out. Three items give 3 pairs; two would give a single pair, on which no correlation is defined.
void requireEnoughItems(const mantel::MantelItems& items) {
  if (items.size() >= fewestItems) return;
  throw AnalysisRefused("a Mantel test needs at least 3 " + mantel::itemNoun(items.level, true) +
                        (items.level == Level::population ? " with individuals" : "") + ", and the run has " +
                        std::to_string(items.size()));
}

}  // namespace

// Looks only at the request and opens no file, so a dialog can call it before starting a job. The
// first conflict found is the one returned.
std::string mantelRequestRefusal(const MantelRequest& request) {
  const bool individual = request.level == Level::individual;
  const bool matrix = !request.geneticMatrixPath.empty();
  if (request.coordinatesPath.empty()) return "--coordinates COORDS.csv is needed: the place of every population or individual";
  // Individuals held in memory stand in for the file, so either one satisfies the individual
  // level.
  if (individual && request.individualsPath.empty() && !request.heldIndividuals) {
    return "--level individual needs --individuals INDIVIDUALS.csv, the run's individuals file (velmora-prep "
           "--individuals-file writes it)";
  }
  if (!individual && !request.individualsPath.empty()) return "--individuals is for --level individual";
  // With a matrix both checks of the source are skipped, because runMantelJob() then records
  // matrix whatever request.genetic holds. Without one, the default phiPT is refused at the
  // individual level, so the caller has to set distance.
  if (!matrix && individual && request.genetic != GeneticSource::distance) {
    return "--level individual takes --genetic distance, the distances of the distance file";
  }
  if (!matrix && !individual && request.genetic == GeneticSource::distance) {
    return "--genetic distance is for --level individual; populations take phi-pt or linearized";
  }
  // Clone correction and distance correction act only through prepareInput(), which runs for
  // populations without a matrix. Refusing them elsewhere keeps them from being silently ignored.
  if (individual || matrix) {
    const char* where = individual ? "--level individual" : "--genetic-matrix";
    if (request.cloneCorrect) return std::string("--clone-correct applies to Phi_PT, not to ") + where;
    if (request.correction != amova::DistanceCorrection::none) {
      return std::string("--correction applies to Phi_PT, not to ") + where;
    }
  }
  return {};
}

MantelJobResults runMantelJob(const MantelRequest& request, const AnalysisControl& control) {
  if (const std::string refusal = mantelRequestRefusal(request); !refusal.empty()) throw AnalysisRefused(refusal);
  MantelJobResults results;
  mantel::MantelReport& report = results.report;
  const bool individual = request.level == Level::individual;

  // The small files first: the places, the matrices, the names and the individuals.
  const mantel::CoordinatesFile coordinates =
      mantel::readCoordinatesFile(request.coordinatesPath, request.geography == mantel::Geography::planar);
  // The matrices are only read here; their values are matched to the items further down, once the
  // items are known.
  std::optional<mantel::MatrixFile> geneticMatrix, controlMatrix;
  if (!request.geneticMatrixPath.empty()) geneticMatrix = mantel::readMatrixFile(request.geneticMatrixPath);
  if (!request.controlPath.empty()) controlMatrix = mantel::readMatrixFile(request.controlPath);
  // Held individuals are used only at the individual level. A population run passes an empty
  // individuals path, as it needs no such table.
  const RunNames names =
      individual && request.heldIndividuals
          ? namesOfHeldRun(request.input, request.namesMayFail, *request.heldIndividuals, results.notes)
          : namesOfRun(request.input, request.namesMayFail, individual ? request.individualsPath : std::string(),
                       results.notes);

  report.distancePath = request.input.files.distance;
  report.genetic = geneticMatrix ? GeneticSource::matrix : request.genetic;
  report.geneticMatrixPath = request.geneticMatrixPath;
  report.geography = request.geography;
  report.coordinatesPath = request.coordinatesPath;
  report.controlPath = request.controlPath;
  report.method = request.method;
  report.seed = request.seed;

  // The items and, unless a matrix gives them, their genetic distances.
  std::shared_ptr<const amova::AmovaInput> input;
  // With a genetic matrix `input` stays null, and the later steps test it to decide whether
  // genetic distances have to come from the run.
  if (!geneticMatrix) input = loadRunInput(request.input, control);
  const amova::AmovaDesign design = input ? input->design : designOf(request.input);
  report.fingerprintCount = input ? input->distances.fingerprintCount() : design.fingerprintCount;
  if (request.level == Level::population) {
    // Stays empty when a matrix gives the distances; the populations then come from the design as
    // loaded.
    std::optional<amova::PreparedInput> prepared;
    if (input) {
      amova::AnalysisOptions options;
      options.cloneCorrect = request.cloneCorrect;
      options.correction = request.correction;
      prepared = amova::prepareInput(*input, options, control);
      report.cloneCorrection = prepared->cloneCorrectionLine();
      report.distanceCorrection = prepared->distanceCorrectionLine();
      results.notes.euclideanNote =
          amova::euclideanNote(prepared->check, request.correction == amova::DistanceCorrection::none);
    }
    // The items must come from the same design as the Phi_PT values below, so the prepared one is
    // used whenever there is one.
    const amova::AmovaDesign& tested = prepared ? prepared->design : design;
    report.notes = tested.notes;
    report.items = mantel::populationsOf(tested, names.populations);
    requireEnoughItems(report.items);
    if (prepared) {
      amova::PairwiseSettings settings;
      // Only the Phi_PT values are wanted, so no permutations are spent on testing each pair; the
      // permutations asked for go to the Mantel test.
      settings.permutations = 0;
      const amova::PairwiseResult pairwise =
          amova::pairwisePhiPT(prepared->design, prepared->distances(*input), settings, control);
      report.geneticDistances =
          mantel::phiPTDistances(pairwise, report.items, request.genetic == GeneticSource::linearized);
    }
  } else {
    // This assignment replaces the notes, so it has to come before the individuals, places and
    // matrices add theirs.
    report.notes = design.notes;
    // Held individuals have no path to name, so a fixed phrase takes its place. They win over a
    // path when both are set, as they did when the names were read.
    const std::string source = request.heldIndividuals ? std::string("the run's individuals") : request.individualsPath;
    mantel::RunIndividuals individuals = mantel::individualsOfRun(names.individuals, source, names.populations);
    // Only the items are moved out; the notes and fingerprints of `individuals` are still needed
    // below.
    report.items = std::move(individuals.items);
    report.notes.insert(report.notes.end(), individuals.notes.begin(), individuals.notes.end());
    requireEnoughItems(report.items);
    if (input) report.geneticDistances = mantel::individualDistances(input->distances, individuals.fingerprints, control);
  }
  throwIfCancelled(control);

  const std::vector<mantel::Point> places = mantel::placesOf(coordinates, report.items, report.notes);
  report.geographicDistances = mantel::geographicDistances(places, request.geography, report.items, control);
  // Fills the genetic distances that both branches above left empty because `input` was null.
  if (geneticMatrix) report.geneticDistances = mantel::pairsOf(*geneticMatrix, report.items, report.notes);
  if (controlMatrix) report.controlDistances = mantel::pairsOf(*controlMatrix, report.items, report.notes);
  throwIfCancelled(control);

  mantel::MantelSettings settings;
  settings.method = request.method;
  settings.permutations = request.permutations;
  settings.seed = request.seed;
  settings.keptPermutedValues = request.keptPermutedValues;
  // All three sets of distances were built from report.items, so they describe the same pairs. The
  // null pointer stands for a test without a control matrix.
  report.outcome = mantel::mantelTest(report.geneticDistances, report.geographicDistances,
                                      controlMatrix ? &report.controlDistances : nullptr, settings, control);
  // The text is formatted from the report, so it must follow the outcome.
  results.reportText = mantel::formatMantelReport(report);
  return results;
}

}  // namespace velmora::jobs
