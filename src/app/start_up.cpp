// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/start_up.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include "ui/help/about_box.h"
#include "ui/main/main_window.h"
#include "ui/platform/termination_watch.h"

namespace velmora::app {

std::unique_ptr<ui::MainWindow> startUp(ui::SharedSettings& settings, const QString& dataFile) {
  auto mainWindow = std::make_unique<ui::MainWindow>(settings);
  QPointer<ui::MainWindow> window = mainWindow.get();
  // Owned by the main window, the box stays in front of it while the user
  // works there. Loading it records programDirectory, which the main window's
  // own loading makes the working directory.
  auto* aboutBox = new ui::AboutBox(settings, mainWindow.get());
  QPointer<ui::AboutBox> box = aboutBox;
  aboutBox->setCloseGuard([window, box](ui::CloseReason reason) { return !window || window->mayClose(reason, box); });
  QObject::connect(aboutBox, &ui::AboutBox::closing, mainWindow.get(), &ui::MainWindow::exitOnUserClose);

  // SIGTERM (terminatedByTaskManager) and the end of the desktop session
  // (sessionEnding) reach the main window's exitOnUserClose.
  ui::installTerminationWatch([window](ui::CloseReason reason) {
    if (window) window->exitOnUserClose(reason);
  });

  mainWindow->show();
  aboutBox->show();
  // Once the windows stand, so that a message of the load shows in front of them.
  if (!dataFile.isEmpty()) {
    QTimer::singleShot(0, mainWindow.get(), [window, dataFile] {
      if (window) window->openDataFileAt(dataFile);
    });
  }
  return mainWindow;
}

}  // namespace velmora::app
