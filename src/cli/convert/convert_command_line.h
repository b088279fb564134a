// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of velmora-convert:
//
//   velmora-convert --from genalex|csv|structure [--levels 2|3] [--missing-code C]
//                   [--labels LABELS.csv] INPUT OUTPUT.dat
//   velmora-convert --to structure|genalex|csv --levels 2|3 [--missing-code C]
//                   [--labels LABELS.csv] DATAFILE OUTPUT
//   velmora-convert --to arlequin|r --distance-file X.dis --group-file X.grp
//                   --population-base BASE [--labels LABELS.csv] OUTPUT
//                   (--to r also [--correction none|cailliez|lingoes])
//
// With --from, --labels names the labels file to write; with --to, the one to read.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/common/program.h"
#include "analysis/euclidean/distance_correction.h"
#include "base/stop_flag.h"
#include "formats/importers.h"

namespace velmora::formats {

enum class ExportFormat { structure, genalex, csv, arlequin, r };

struct ConvertCommandLine {
  using Action = cli::Action;
  Action action = Action::run;
  std::string error;  // for usageError
  std::optional<InputFormat> from;
  std::optional<ExportFormat> to;
  int levels = 0;  // 0: not given
  std::optional<int32_t> missingCode;
  std::string labelsPath;
  std::string distancePath;
  std::string groupPath;
  std::string populationBase;
  amova::DistanceCorrection correction = amova::DistanceCorrection::none;  // --to r
  std::string input;   // INPUT or DATAFILE; empty for --to arlequin|r
  std::string output;  // OUTPUT, OUTPUT.arp or OUTPUT_DIR
};

// Returns the command line read from `arguments` (without the program name).
ConvertCommandLine parseConvertCommandLine(const std::vector<std::string>& arguments);

// Returns the text of --help.
std::string convertUsageText();

// Runs the conversion `commandLine` asks for (action run), writing what it
// made to `out` and notes and errors to `err`; returns the exit status: 0
// done, 1 malformed input or a file that cannot be written, or a stop asked
// through `stop` (may be null), which leaves no output in place.
int runConvert(const ConvertCommandLine& commandLine, std::FILE* out, std::FILE* err,
               const StopFlag* stop = nullptr);

}  // namespace velmora::formats
