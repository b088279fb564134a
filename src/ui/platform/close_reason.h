// SPDX-License-Identifier: GPL-3.0-or-later
// Why a window is closing, in the program's four close reasons.
//
// Qt does not say why a window closes, so the program records it: a close the
// window system delivers (the title bar's close button, Alt+F4) is
// closedByUser; a close the program makes itself is closedByProgram unless a
// CloseReasonScope says otherwise (the desktop session ending, SIGTERM).
#pragma once

#include <optional>

class QCloseEvent;

namespace velmora::ui {

enum class CloseReason {
  closedByUser = 0,             // the window system's close command, Alt+F4
  closedByProgram = 1,          // the program closes the window itself
  sessionEnding = 2,            // the desktop session is ending
  terminatedByTaskManager = 3,  // SIGTERM
};

// Returns the close reason of `event`, the close event being delivered now.
CloseReason closeReasonOf(const QCloseEvent* event);

// While it lives, every close event reports `reason` (innermost scope wins).
class CloseReasonScope {
 public:
  explicit CloseReasonScope(CloseReason reason);
  ~CloseReasonScope();
  CloseReasonScope(const CloseReasonScope&) = delete;
  CloseReasonScope& operator=(const CloseReasonScope&) = delete;

 private:
  std::optional<CloseReason> m_previous;
};

}  // namespace velmora::ui
