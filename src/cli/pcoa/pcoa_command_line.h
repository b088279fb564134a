// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of velmora-pcoa:
//
//   velmora-pcoa [--axes K] [--threads T] [--labels LABELS.csv] [--individuals FILE]
//                [--csv] DISTANCE_FILE GROUP_FILE POPULATION_BASE
#pragma once

#include <string>
#include <vector>

#include "cli/common/program.h"

namespace velmora::amova {

struct PcoaCommandLine {
  using Action = cli::Action;
  Action action = Action::run;
  std::string error;  // for usageError
  int axes = 10;
  unsigned threadCount = 0;  // 0: all cores
  bool csv = false;
  std::string distancePath;
  std::string groupPath;
  std::string populationBase;
  std::string labelsPath;       // --labels: the names ("" : none)
  std::string individualsPath;  // --individuals: the run's individuals file ("" : none)
};

// Returns the command line read from `arguments` (without the program name).
PcoaCommandLine parsePcoaCommandLine(const std::vector<std::string>& arguments);

// Returns the text of --help.
std::string pcoaUsageText();

}  // namespace velmora::amova
