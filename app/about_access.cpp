#include "app/about_access.h"

#include <QEventLoop>
#include <QPointer>

#include "app/window_registry.h"
#include "ui/about_box.h"

namespace velmora::app {

void showAboutBoxFromMenu(QWidget* mainWindow) {
  // The start-up display is already shown and cannot become modal: it stays
  // open, now without its timed closing, until it is clicked.
  if (auto* standing = qobject_cast<ui::AboutBox*>(windowRegistry().aboutBox.data());
      standing != nullptr && standing->isVisible()) {
    standing->stopTimedClosing();
    standing->raise();
    standing->activateWindow();
    return;
  }

  QPointer<ui::AboutBox> box = new ui::AboutBox(mainWindow);
  box->setWindowModality(Qt::ApplicationModal);
  QEventLoop loop;
  QObject::connect(box, &ui::AboutBox::closed, &loop, &QEventLoop::quit);
  QObject::connect(box, &QObject::destroyed, &loop, &QEventLoop::quit);
  box->show();
  loop.exec(QEventLoop::DialogExec);
}

}  // namespace velmora::app
