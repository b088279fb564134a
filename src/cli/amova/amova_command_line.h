// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of velmora-amova:
//
//   velmora-amova [--pairwise [--adjust none|bonferroni|holm|fdr]]
//                 [--permutations N] [--seed S] [--threads T]
//                 [--clone-correct] [--correction none|cailliez|lingoes]
//                 [--labels LABELS.csv] [--csv]
//                 DISTANCE_FILE GROUP_FILE POPULATION_BASE
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/common/program.h"
#include "analysis/amova/p_value_adjustment.h"
#include "analysis/euclidean/distance_correction.h"

namespace velmora::amova {

struct CommandLine {
  using Action = cli::Action;
  Action action = Action::run;
  std::string error;  // for usageError
  bool pairwise = false;
  int64_t permutations = 9999;  // 999 with --pairwise unless given
  uint64_t seed = 1;
  unsigned threadCount = 0;  // 0: all cores
  bool csv = false;
  bool cloneCorrect = false;
  DistanceCorrection correction = DistanceCorrection::none;
  PValueAdjustment adjustment = PValueAdjustment::holm;  // --adjust, with --pairwise
  std::string distancePath;
  std::string groupPath;
  std::string populationBase;
  std::string labelsPath;  // --labels: the populations' names ("" : none)
};

// Returns the command line read from `arguments` (without the program name).
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// Returns the text of --help.
std::string usageText();

}  // namespace velmora::amova
