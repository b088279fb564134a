// VELMORA's desktop program: the start-up sequence.
//
// The About box is the first window. Loading it records the program's
// directory, creates and shows the main window, and the box then stands in
// front of it until its timer or a click closes it.

#include <QApplication>

#include "app/window_registry.h"
#include "ui/about_box.h"
#include "ui/termination_watch.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName("VELMORA");
  // Lets the desktop match the windows to the installed menu entry.
  QGuiApplication::setDesktopFileName("io.github.velmora.Velmora");
  // SIGTERM and the end of the desktop session close the windows like the task manager did.
  velmora::ui::installTerminationWatch();

  auto* aboutBox = new velmora::ui::AboutBox();
  aboutBox->show();

  const int status = QApplication::exec();
  // The main window has no owner of its own; the About box, its child, goes with it.
  delete velmora::app::windowRegistry().mainWindow.data();
  return status;
}
