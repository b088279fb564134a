// velmora-prep: the preparation of AMOVA input files from the command line.
//
// SIGINT, SIGTERM and SIGHUP only set the run's stop flag; the run then
// unwinds as after a failure (its temporary files go with it), one line says
// so, and the program ends by the same signal, so that a calling shell or
// script sees that it was interrupted.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/terminal_host.h"
#include "engine/run_driver.h"
#include "engine/stop_flag.h"

namespace {

velmora::StopFlag stopFlag;
volatile std::sig_atomic_t stopSignal = 0;

void onStopSignal(int signal) {
  stopSignal = signal;
  stopFlag.request();
}

void installStopHandlers() {
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocking read returns, and the run looks at the flag
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

// Ends the program by `signal`, as if it had never been caught.
[[noreturn]] void dieBy(int signal) {
  std::fflush(nullptr);
  std::signal(signal, SIG_DFL);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal);
  ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  std::raise(signal);
  std::_Exit(128 + signal);  // not reached: the default action ends the program
}

}  // namespace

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

  installStopHandlers();
  velmora::RunOptions options;
  if (const char* threads = std::getenv("VELMORA_THREADS")) options.threadCount = std::atoi(threads);
  options.stop = &stopFlag;
  bool showProgress = !commandLine.quiet && ::isatty(STDERR_FILENO) == 1;
  velmora::cli::TerminalHost host(commandLine.inputs, showProgress);
  const velmora::RunOutcome outcome = velmora::startRun(host, commandLine.settings, options);
  if (stopFlag.requested()) {
    const int signal = stopSignal;
    std::fprintf(stderr, "velmora-prep: interrupted by SIG%s; %s\n", sigabbrev_np(signal),
                 outcome == velmora::RunOutcome::completed
                     ? "every file was complete"
                     : "no temporary file is left, and no output file was half written");
    dieBy(signal);
  }
  switch (outcome) {
    case velmora::RunOutcome::completed: return 0;
    case velmora::RunOutcome::nameRejected: return 2;
    case velmora::RunOutcome::noDataSet:
    case velmora::RunOutcome::markerCodeError:
    case velmora::RunOutcome::generalError:
    case velmora::RunOutcome::interrupted: return 1;
  }
  return 1;
}
