// SPDX-License-Identifier: GPL-3.0-or-later
// One whole analysis of the files VELMORA wrote, from the files read to the
// report: the AMOVA with its tests, or pairwise Phi_PT.
//
// Both start the same way (prepareInput): the clone correction of the
// design when asked, the check whether the distances are Euclidean, and the
// correction of the distances when asked. The command line and the desktop
// program call these same functions, so that their results agree.
#pragma once

#include <cstdint>
#include <string>

#include "runfiles/run_file_readers.h"
#include "analysis/amova/amova_report.h"
#include "base/analysis_control.h"
#include "analysis/euclidean/analysis_distances.h"
#include "analysis/euclidean/distance_correction.h"
#include "analysis/euclidean/euclidean_check.h"
#include "analysis/amova/p_value_adjustment.h"
#include "analysis/amova/pairwise_report.h"
#include "analysis/amova/permutation_test.h"

namespace velmora::amova {

struct AnalysisOptions {
  int64_t permutations = 9999;
  uint64_t seed = 1;
  bool cloneCorrect = false;
  DistanceCorrection correction = DistanceCorrection::none;
  EuclideanSettings euclidean;
  CorrectionSettings correctionSettings;
  // How many permuted values of each AMOVA test the report keeps (those of
  // permutations 0, 1, ...), for a histogram; 0: none (the command line).
  int64_t keptPermutedValues = 0;
  // How pairwise Phi_PT's p-values are adjusted for the number of pairs tested.
  PValueAdjustment adjustment = PValueAdjustment::holm;
};

// The input as an analysis uses it.
struct PreparedInput {
  AmovaDesign design;  // clone-corrected when asked
  int64_t individualsAsRead = 0;
  bool cloneCorrected = false;
  EuclideanCheck check;          // of the distances as read
  CorrectedDistances corrected;  // kind none when not corrected

  // Returns the distances to analyse: those of `input`, or the corrected ones.
  AnalysisDistances distances(const AmovaInput& input) const;
  // Returns the clone-correction line, "" when not corrected.
  std::string cloneCorrectionLine() const;
  // Returns the distance-correction line, "" when not corrected.
  std::string distanceCorrectionLine() const;
};

// Returns why the correction `kind` cannot be done on the distances of
// `fingerprints` fingerprints (above correctionLimit); "" when it can.
std::string correctionRefusal(DistanceCorrection kind, int32_t fingerprints);

// Returns `input` prepared under `options`. Throws AnalysisRefused (a
// correction above correctionLimit fingerprints), AnalysisCancelled.
PreparedInput prepareInput(const AmovaInput& input, const AnalysisOptions& options, const AnalysisControl& control);

// Returns the AMOVA of `input` read from `distancePath` under `options`:
// the table of the distances whole, the tests on the walked triangle. The
// stages are reported through `control` ("checking the distances",
// "Phi_ST permutations", ...). Throws what prepareInput() throws.
AmovaReport runAmova(const AmovaInput& input, const std::string& distancePath, const AnalysisOptions& options,
                     const AnalysisControl& control);

// Returns pairwise Phi_PT of `input` under `options`. Throws what prepareInput() throws.
PairwiseReport runPairwise(const AmovaInput& input, const std::string& distancePath, const AnalysisOptions& options,
                           const AnalysisControl& control);

}  // namespace velmora::amova
