// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of velmora-tree:
//
//   velmora-tree --levels 2|3 [--missing-code C] [--max-missing P]
//                [--max-missing-individual P] [--labels LABELS.csv]
//                [--of individuals|fingerprints|populations] [--measure M]
//                [--population-distance nei1972|nei1978|phi-pt] [--ploidy diploid|haploid]
//                [--method upgma|nj] [--outgroup LABEL] [--bootstrap B] [--seed S] [--threads T]
//                [--negative keep|zero] [--newick FILE] DATAFILE
#pragma once

#include <string>
#include <vector>

#include "analysis/jobs/tree_job.h"
#include "cli/common/program.h"

namespace velmora::cli {

struct TreeCommandLine {
  Action action = Action::run;
  std::string error;  // for usageError
  jobs::TreeRequest request;
  unsigned threadCount = 0;  // 0: all cores
  std::string newickPath;    // --newick: where the Newick text goes too ("": nowhere)
};

// Returns the command line read from `arguments` (without the program name).
TreeCommandLine parseTreeCommandLine(const std::vector<std::string>& arguments);

// Returns the text of --help.
std::string treeUsageText();

}  // namespace velmora::cli
