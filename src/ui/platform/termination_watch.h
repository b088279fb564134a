// SPDX-License-Identifier: GPL-3.0-or-later
// Ending the program from outside: SIGTERM (the close reason
// terminatedByTaskManager) and the end of the desktop session (sessionEnding).
//
// The signal handler only sets a stop flag and writes one byte into a pipe;
// the event loop reads it and hands the close reason on, so nothing else
// happens inside the handler. A run holds the event loop until it ends; the
// flag stops it at once (leaving no temporary file), and the program then
// ends through its close reason.
#pragma once

#include <functional>

#include "base/stop_flag.h"
#include "ui/platform/close_reason.h"

namespace velmora::ui {

// What the watch calls, on the event loop, with the close reason.
using TerminationHandler = std::function<void(CloseReason reason)>;

// Installs the SIGTERM handler and the session-end watch once per application
// and makes them call `handler` (the start-up sequence gives the main window's
// exitOnUserClose); a later call replaces the handler. Needs a QGuiApplication.
void installTerminationWatch(TerminationHandler handler);

// Returns the flag SIGTERM sets, which a run started from the program watches.
StopFlag& terminationStopFlag();

}  // namespace velmora::ui
