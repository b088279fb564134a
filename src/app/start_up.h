// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up sequence of the desktop program, and the wiring of the windows
// to the ways the program ends.
#pragma once

#include <QString>
#include <memory>

namespace velmora::ui {
class MainWindow;
struct SharedSettings;
}  // namespace velmora::ui

namespace velmora::app {

// Starts the desktop program over `settings`, the program's one copy of the
// shared settings, which must outlive what it returns: builds the main window
// and the About box in front of it (loading the box records programDirectory),
// shows both, the box non-modal with its timed closing, and connects the box,
// SIGTERM and the end of the desktop session to the main window's
// exitOnUserClose; the box's window-system close asks first to save unsaved
// changes, as the main window's does. A non-empty `dataFile` (an absolute
// path) is then opened as File > Open Data File opens a file, once the event
// loop runs. Returns the main window; destroying it destroys the box too.
std::unique_ptr<ui::MainWindow> startUp(ui::SharedSettings& settings, const QString& dataFile = QString());

}  // namespace velmora::app
