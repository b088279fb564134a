// Ending the program from outside: SIGTERM (the close reason
// terminatedByTaskManager) and the end of the desktop session (sessionEnding).
//
// The signal handler only writes one byte into a pipe; the event loop reads it
// and ends the program through exitOnUserClose, so nothing but the pipe write
// happens inside the handler.
#pragma once

namespace velmora::ui {

// Installs the SIGTERM handler and the session-end watch once per
// application; later calls do nothing. Needs a QGuiApplication.
void installTerminationWatch();

}  // namespace velmora::ui
