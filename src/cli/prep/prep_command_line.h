// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of velmora-prep.
//
//   velmora-prep --levels 2|3 --distance-file NAME --group-file NAME
//                --population-name NAME [--fingerprint-file NAME]
//                [--measure excoffier|huff|simple-matching]
//                [--missing-code C [--max-missing PERCENT]
//                 [--max-missing-individual PERCENT] [--missing-report FILE]]
//                [--individuals-file FILE [--labels LABELS.csv]]
//                [--output-dir DIR] [--quiet] DATAFILE
//
// The four names are the output-files dialog's fields, used exactly as given;
// a name left out keeps the dialog's default, so the run's name tests speak.
// The missing-data options fill the run's MissingDataChoice, as the desktop
// program's "Missing Data..." dialog does; the report is the command line's own.
#pragma once

#include <string>
#include <vector>

#include "cli/common/program.h"
#include "prep/run_host.h"

namespace velmora::cli {

struct PrepCommandLine {
  using Action = cli::Action;
  Action action = Action::usageError;
  std::string error;  // for usageError: what is wrong
  RunInputs inputs;
  RunSettings settings;
  bool quiet = false;
  std::string missingReportPath = {};  // --missing-report, as given
  std::string individualsFilePath = {};  // --individuals-file, as given
  std::string labelsPath = {};           // --labels, as given
};

// Returns the parsed `arguments` (without the program name).
PrepCommandLine parsePrepCommandLine(const std::vector<std::string>& arguments);

// Returns the --help text.
std::string prepUsageText();

}  // namespace velmora::cli
