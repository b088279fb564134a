// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/stop_signals.h"

#include <signal.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace velmora {

namespace {

StopFlag flag;
volatile std::sig_atomic_t caught = 0;

void onStopSignal(int signal) {
  caught = signal;
  flag.request();
}

}  // namespace

StopFlag& stopSignalFlag() noexcept { return flag; }

void installStopSignalHandlers() noexcept {
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocking read returns, and the run looks at the flag
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

int caughtStopSignal() noexcept { return caught; }

void endByCaughtSignal() noexcept {
  const int signal = caught;
  std::fflush(nullptr);
  std::signal(signal, SIG_DFL);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal);
  ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  std::raise(signal);
  std::_Exit(128 + signal);  // not reached: the default action ends the program
}

}  // namespace velmora
