// SPDX-License-Identifier: GPL-3.0-or-later
// How the desktop program ends: at once (File > Exit), or when the user closes
// one of its windows through the window system or the program is ended from
// outside (exitOnUserClose).
//
// Test seam: setEndProgramHandler() replaces what ending does, so a test
// records the end instead of leaving its own event loop.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "ui/platform/close_reason.h"

namespace velmora::ui {

// The program's three windows, closed by exitOnUserClose in this order. A
// window that is not open, or already destroyed, is skipped.
struct ProgramWindows {
  QPointer<QWidget> aboutBox;
  QPointer<QWidget> mainWindow;
  QPointer<QWidget> outputFilesDialog;
};

// Called when a window is about to close, with its close reason. For
// closedByUser and terminatedByTaskManager it closes `windows` in order and
// ends the program; for the other reasons it does nothing. Never cancels the
// closing. The windows it closes report closedByProgram, so they do not come
// back here as user closes.
void exitOnUserClose(CloseReason reason, const ProgramWindows& windows);

// Ends the program at once, asking nothing and saving nothing.
void endProgram();

// Replaces what endProgram does; an empty handler restores the default.
void setEndProgramHandler(std::function<void()> handler);

}  // namespace velmora::ui
