// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/platform/program_exit.h"

#include <QCoreApplication>

namespace velmora::ui {

namespace {

// Closes the program's windows and ends it. exitOnUserClose closes them under a closedByProgram
// scope, then calls endProgram, which runs the handler kept here or, when that is empty, leaves
// the event loops.
std::function<void()>& endProgramHandler() {
  static std::function<void()> handler;
  return handler;
}

}  // namespace

void exitOnUserClose(CloseReason reason, const ProgramWindows& windows) {
  if (reason != CloseReason::closedByUser && reason != CloseReason::terminatedByTaskManager) return;
  {
    CloseReasonScope scope(CloseReason::closedByProgram);
    // Each pointer is tested just before its use, since closing one window may destroy another.
    if (windows.aboutBox) windows.aboutBox->close();
    if (windows.mainWindow) windows.mainWindow->close();
    if (windows.outputFilesDialog) windows.outputFilesDialog->close();
  }
  endProgram();
}

void endProgram() {
  if (endProgramHandler()) {
    endProgramHandler()();
    return;
  }
  // exit() leaves every event loop, also that of a modal dialog.
  QCoreApplication::exit(0);
}

void setEndProgramHandler(std::function<void()> handler) { endProgramHandler() = std::move(handler); }

}  // namespace velmora::ui
