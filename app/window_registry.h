// The program's three windows, as the program-wide routines reach them.
// Each window registers itself when it is created; QPointer forgets a window
// that has been destroyed, so a routine may close "whether or not it is open".
#pragma once

#include <QPointer>
#include <QWidget>

namespace velmora::app {

struct WindowRegistry {
  QPointer<QWidget> aboutBox;
  QPointer<QWidget> mainWindow;
  QPointer<QWidget> outputFilesDialog;
};

// Returns the program-wide registry.
WindowRegistry& windowRegistry();

}  // namespace velmora::app
