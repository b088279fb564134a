// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of velmora-mantel:
//
//   velmora-mantel --coordinates COORDS.csv [--level population|individual]
//                  [--individuals INDIVIDUALS.csv] [--control MATRIX.csv]
//                  [--genetic phi-pt|linearized|distance]
//                  [--genetic-matrix MATRIX.csv] [--method pearson|spearman]
//                  [--geographic km|log-km|planar] [--clone-correct]
//                  [--correction none|cailliez|lingoes] [--permutations N]
//                  [--seed S] [--threads T] [--labels LABELS.csv]
//                  [--pairs PAIRS.csv] [--csv]
//                  DISTANCE_FILE GROUP_FILE POPULATION_BASE
//
// Options that do not go together are usage errors in the job layer's
// words (mantelRequestRefusal), as the desktop program's dialog refuses them.
#pragma once

#include <string>
#include <vector>

#include "analysis/jobs/mantel_job.h"
#include "cli/common/program.h"

namespace velmora::cli {

struct MantelCommandLine {
  using Action = cli::Action;
  Action action = Action::run;
  std::string error;  // for usageError
  jobs::MantelRequest request;
  unsigned threadCount = 0;  // 0: every core
  bool csv = false;
  std::string pairsPath;  // --pairs: every pair's values as CSV; "" : none
};

// Returns the command line read from `arguments` (without the program name).
MantelCommandLine parseMantelCommandLine(const std::vector<std::string>& arguments);

// Returns the text of --help.
std::string mantelUsageText();

}  // namespace velmora::cli
