// The program-wide routines of the desktop program.
#pragma once

namespace velmora::app {

// Called by a window that is about to close, with its close reason
// (velmora::ui::CloseReason). For closedByUser and terminatedByTaskManager it
// closes the About box, the main window and the output-files dialog, in this
// order, and ends the program; for the other reasons it does nothing.
// Never cancels the closing.
void exitOnUserClose(int reason);

}  // namespace velmora::app
