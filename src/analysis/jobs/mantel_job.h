// SPDX-License-Identifier: GPL-3.0-or-later
// The Mantel test of a run as the command line, the desktop program and the
// R package ask for it: isolation by distance between the run's populations
// (pairwise Phi_PT, linearized or not, or a matrix of the user's own) or its
// single individuals (the distance file's values through the run's
// individuals file), and the great-circle, logarithmic or planar distances
// of a coordinates file; a partial test given a control matrix.
//
// The job reads the small files first (coordinates, matrices, labels, the
// individuals file, the last two checked to fit the run), so that one that
// cannot be read ends it before the long work, then the run, and keeps everything a front end shows: every
// pair's values, r, p, the permuted values when asked, the least-squares
// line, the notes and the text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/euclidean/distance_correction.h"
#include "analysis/jobs/amova_job.h"
#include "analysis/jobs/run_input.h"
#include "analysis/mantel/mantel_report.h"
#include "base/analysis_control.h"
#include "runfiles/individuals_file.h"

namespace velmora::jobs {

struct MantelRequest {
  RunInput input;  // the run's files; files.labels names the populations
  std::string coordinatesPath;
  mantel::Level level = mantel::Level::population;
  // The run's individuals file (velmora-prep --individuals-file), needed at
  // the individual level; it must be that of the run.
  std::string individualsPath;
  // When set, the run's own individuals (the desktop program keeps its run's
  // table), taken as they are instead of an individuals file.
  std::shared_ptr<const std::vector<IndividualRow>> heldIndividuals;
  // phiPT or linearized for populations, distance for individuals; matrix
  // with geneticMatrixPath.
  mantel::GeneticSource genetic = mantel::GeneticSource::phiPT;
  std::string geneticMatrixPath;
  mantel::Geography geography = mantel::Geography::km;
  mantel::Method method = mantel::Method::pearson;
  std::string controlPath;  // "" : a simple test
  bool cloneCorrect = false;
  amova::DistanceCorrection correction = amova::DistanceCorrection::none;
  int64_t permutations = 9999;
  uint64_t seed = 1;
  // For a histogram: the permuted r of permutations 0, 1, ... (a window asks
  // for at most its histogramValueLimit); 0: none (the command line).
  int64_t keptPermutedValues = 0;
  // A labels file that cannot be read costs the names, with a note (the
  // desktop program), instead of ending the job (the command line).
  bool namesMayFail = false;
};

struct MantelJobResults {
  // What was tested and its outcome: every pair's values (the items of
  // pair k are report.geneticDistances.pairAt(k)), r, p, the permuted
  // values kept, the least-squares line, the notes.
  mantel::MantelReport report;
  RunAnalysisNotes notes;
  std::string reportText;  // the text velmora-mantel prints
};

// Returns why `request` cannot run as it stands, in the command line's
// words (options that do not go together, a file that is needed); "" when it can.
std::string mantelRequestRefusal(const MantelRequest& request);

// Returns the test of `request`. Throws AnalysisRefused (what
// mantelRequestRefusal() says, fewer than 3 items, an undefined genetic
// distance, a pair 0 km apart under log-km, a correction above its limit),
// FileError (the coordinates, matrix, individuals and labels files and the
// run's own), AnalysisCancelled.
MantelJobResults runMantelJob(const MantelRequest& request, const AnalysisControl& control);

}  // namespace velmora::jobs
