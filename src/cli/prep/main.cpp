// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-prep: the preparation of AMOVA input files from the command line.
//
// SIGINT, SIGTERM and SIGHUP stop the run (base/stop_signals.h); one line
// says so, and the program ends by the same signal.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli/common/program.h"
#include "cli/prep/prep_command_line.h"
#include "cli/prep/terminal_host.h"
#include "prep/run_driver.h"
#include "runfiles/run_files.h"
#include "base/platform.h"
#include "base/stop_signals.h"

// Turns the arguments into one preparation run and the run's outcome into an exit status. The
// parsed command line goes to program.answer first; a status from there ends the program before a
// handler is installed or a run started. Otherwise the settings and paths go to startRun, with a
// TerminalHost that supplies the inputs and shows the messages. A caught stop signal is looked at
// before the outcome, so it decides how the program ends.
int main(int argc, char** argv) {
  const velmora::cli::Program program("velmora-prep");
  const velmora::cli::PrepCommandLine commandLine =
      velmora::cli::parsePrepCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (auto status = program.answer(commandLine.action, commandLine.error, velmora::cli::prepUsageText())) return *status;

  velmora::installStopSignalHandlers();
  velmora::RunOptions options;
  // atoi reads leading digits: "4x" gives 4, and text without a number gives 0.
  if (const char* threads = std::getenv("VELMORA_THREADS")) options.threadCount = std::atoi(threads);
  options.stop = &velmora::stopSignalFlag();
  options.nameLengthLimits = false;  // the dialog's field sizes mean nothing here
  options.missingReportPath = commandLine.missingReportPath;
  options.individualsFilePath = commandLine.individualsFilePath;
  options.labelsPath = commandLine.labelsPath;
  options.labelsMustFit = true;
  // The parser refuses an empty --labels, so an empty path here means that the option was not
  // given.
  if (options.labelsPath.empty()) options.labelsPath = velmora::existingLabelsBeside(commandLine.settings.dataFilePath);
  bool showProgress = !commandLine.quiet && velmora::platform::errorStreamIsTerminal();
  velmora::cli::TerminalHost host(commandLine.inputs, showProgress);
  const velmora::RunOutcome outcome = velmora::startRun(host, commandLine.settings, options);
  if (velmora::caughtStopSignal() != 0) {
    std::fprintf(stderr, "velmora-prep: interrupted by SIG%s; %s\n", velmora::platform::signalName(velmora::caughtStopSignal()).c_str(),
                 outcome == velmora::RunOutcome::completed
                     ? "every file was complete"
                     : "no temporary file is left, and no output file was half written");
    velmora::endByCaughtSignal();
  }
  switch (outcome) {
    case velmora::RunOutcome::completed: return 0;
    case velmora::RunOutcome::nameRejected:
    case velmora::RunOutcome::declined: return 2;
    case velmora::RunOutcome::noDataSet:
    case velmora::RunOutcome::markerCodeError:
    case velmora::RunOutcome::generalError:
    case velmora::RunOutcome::interrupted: return 1;
  }
  // Reached for a value that no case lists; without this line main would return 0, which means
  // success.
  return 1;
}
