// SPDX-License-Identifier: GPL-3.0-or-later
// The mouse pointer: the busy pointer (hourglass) while the program works
// without returning to the event loop, the arrow otherwise.
//
// The busy pointer covers every window of the program, since a run holds
// them all until it ends; `over` names the window that asked, for the record.
// Every change is recorded in test mode so a test can check the order of
// busy and arrow.
#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace velmora::ui {

class Pointer {
 public:
  // One change as it was asked for.
  struct Change {
    QString over;  // objectName of the asking window, empty without one
    bool busy = false;
  };

  // Shows the busy pointer (busy true) or the arrow (false); returns nothing.
  // Repeated calls with the same state change nothing on the screen.
  static void setBusy(QWidget* over, bool busy);
  // Returns true while the busy pointer is shown.
  static bool isBusy();

  // Test seam: records every change while on.
  static void setTestMode(bool on);
  // Returns the changes recorded since the last clear, oldest first.
  static QList<Change> changes();
  // Forgets the recorded changes.
  static void clearTestState();
};

}  // namespace velmora::ui
