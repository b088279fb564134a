// SPDX-License-Identifier: GPL-3.0-or-later
// Stopping a command-line program cleanly on SIGINT, SIGTERM and SIGHUP.
//
// The handlers only set a StopFlag and remember the signal; the program's run
// notices the flag, unwinds as after any failure (its temporary files go with
// it), and the program then ends by that same signal, so that a calling shell
// or script sees the interruption and stops its loop.
#pragma once

#include "base/stop_flag.h"

namespace velmora {

// Returns the flag the handlers set.
StopFlag& stopSignalFlag() noexcept;

// Installs the handlers of SIGINT, SIGTERM and SIGHUP; returns nothing.
void installStopSignalHandlers() noexcept;

// Returns the stop signal caught (0 while none was).
int caughtStopSignal() noexcept;

// Ends the program by the signal caught, its default action restored. Precondition: one was caught.
[[noreturn]] void endByCaughtSignal() noexcept;

}  // namespace velmora
