// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of velmora-diversity:
//
//   velmora-diversity --levels 2|3 [--missing-code C] [--max-missing P]
//                     [--max-missing-individual P] [--labels LABELS.csv]
//                     [--by population|region] [--ploidy diploid|haploid]
//                     [--polymorphic all|5] [--lm-min-absent K]
//                     [--permutations N] [--seed S] [--threads T]
//                     [--csv TABLE] DATAFILE
//
// The missing-data options mean what they mean for velmora-prep and are
// read by the same functions.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/diversity/diversity_csv.h"
#include "analysis/jobs/diversity_job.h"
#include "cli/common/program.h"

namespace velmora::cli {

struct DiversityCommandLine {
  using Action = cli::Action;
  Action action = Action::run;
  std::string error;  // for usageError
  jobs::DiversityRequest request;
  unsigned threadCount = 0;  // 0: every core
  std::optional<diversity::DiversityTableKind> csvTable;  // --csv: that table alone
};

// Returns the command line read from `arguments` (without the program name).
DiversityCommandLine parseDiversityCommandLine(const std::vector<std::string>& arguments);

// Returns the text of --help.
std::string diversityUsageText();

}  // namespace velmora::cli
