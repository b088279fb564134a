// Ending the program from outside: SIGTERM (the close reason
// terminatedByTaskManager) and the end of the desktop session (sessionEnding).
//
// The signal handler only writes one byte into a pipe; the event loop reads it
// and hands the close reason on, so nothing but the pipe write happens inside
// the handler.
#pragma once

#include <functional>

#include "ui/close_reason.h"

namespace velmora::ui {

// What the watch calls, on the event loop, with the close reason.
using TerminationHandler = std::function<void(CloseReason reason)>;

// Installs the SIGTERM handler and the session-end watch once per application
// and makes them call `handler` (the start-up sequence gives the main window's
// exitOnUserClose); a later call replaces the handler. Needs a QGuiApplication.
void installTerminationWatch(TerminationHandler handler);

}  // namespace velmora::ui
