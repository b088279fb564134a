// VELMORA's desktop program: the application object, the shared settings
// and the start-up sequence (app/start_up.h).

#include <QApplication>

#include "app/start_up.h"
#include "ui/main_window.h"
#include "ui/shared_settings.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName("VELMORA");
  // Lets the desktop match the windows to the installed menu entry.
  QGuiApplication::setDesktopFileName("io.github.velmora.Velmora");

  // The program's one copy of the shared settings, alive as long as its windows.
  velmora::ui::SharedSettings settings;
  const std::unique_ptr<velmora::ui::MainWindow> mainWindow = velmora::app::startUp(settings);
  return QApplication::exec();
}
