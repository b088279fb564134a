// The About box as the Help menu opens it.
#pragma once

class QWidget;

namespace velmora::app {

// Shows the About box modally over `mainWindow` until it is clicked; the caller
// has set aboutFromMenu to 1. When the start-up box still stands, it is kept
// open and its timed closing stopped instead.
void showAboutBoxFromMenu(QWidget* mainWindow);

}  // namespace velmora::app
