// velmora-prep: the preparation of AMOVA input files from the command line.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/terminal_host.h"
#include "engine/run_driver.h"

// Exit status: 0 for a completed run, help or version, 2 for a rejected command line or name, 1
// for the other failures.
int main(int argc, char** argv) {
  using velmora::cli::CommandLine;
  std::vector<std::string> arguments(argv + 1, argv + argc);
  CommandLine commandLine = velmora::cli::parseCommandLine(arguments);
  switch (commandLine.action) {
    case CommandLine::Action::help:
      std::fputs(velmora::cli::usageText().c_str(), stdout);
      return 0;
    case CommandLine::Action::version:
      std::puts("velmora-prep (VELMORA) 1.01");
      return 0;
    case CommandLine::Action::usageError:
      std::fprintf(stderr, "velmora-prep: %s\nTry 'velmora-prep --help'.\n", commandLine.error.c_str());
      return 2;
    case CommandLine::Action::run:
      break;
  }

  velmora::RunOptions options;
  // Without the variable the default thread count stands; text that does not start with a number
  // becomes 0 through atoi.
  if (const char* threads = std::getenv("VELMORA_THREADS")) options.threadCount = std::atoi(threads);
  options.missingReportPath = commandLine.missingReportPath;
  // Progress goes to a terminal only, so a redirected stderr gets none even without the quiet
  // option.
  bool showProgress = !commandLine.quiet && ::isatty(STDERR_FILENO) == 1;
  velmora::cli::TerminalHost host(commandLine.inputs, showProgress);
  switch (velmora::startRun(host, commandLine.settings, options)) {
    case velmora::RunOutcome::completed: return 0;
    case velmora::RunOutcome::nameRejected: return 2;
    case velmora::RunOutcome::noDataSet:
    case velmora::RunOutcome::markerCodeError:
    case velmora::RunOutcome::generalError: return 1;
  }
  // The switch above has no default; an outcome outside its cases ends here and counts as a
  // failure.
  return 1;
}
