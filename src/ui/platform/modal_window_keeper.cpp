// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/platform/modal_window_keeper.h"

#include <QEvent>
#include <QTimer>

namespace velmora::ui {

// Turns the minimising of a dialog, or of a window behind it, into one restore of them all. The
// constructor filters the events of the dialog and its parent windows, and eventFilter gathers the
// parents again on a show or a new parent. A minimise queues restore() on the event loop.
ModalWindowKeeper::ModalWindowKeeper(QWidget* dialog) : QObject(dialog), m_dialog(dialog) {
  setObjectName(QStringLiteral("modalWindowKeeper"));
  m_dialog->installEventFilter(this);
  watchParents();
}

void ModalWindowKeeper::watchParents() {
  // Goes from window to window, not widget to widget; a window already listed is not added twice.
  for (QWidget* parent = m_dialog->parentWidget(); parent != nullptr; parent = parent->window()->parentWidget()) {
    QWidget* window = parent->window();
    if (m_parents.contains(window)) continue;
    m_parents.append(window);
    window->installEventFilter(this);
  }
}

bool ModalWindowKeeper::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_dialog && (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)) {
    watchParents();
  }
  // A dialog and main window minimised together send two events; the flag lets the first queue the
  // restore for both.
  if (event->type() == QEvent::WindowStateChange && m_dialog->isVisible() && !m_restorePending) {
    auto* window = static_cast<QWidget*>(watched);
    if (window->isMinimized()) {
      m_restorePending = true;
      // After the window manager has finished minimising, never inside its event.
      QTimer::singleShot(0, this, &ModalWindowKeeper::restore);
    }
  }
  return false;
}

void ModalWindowKeeper::restore() {
  m_restorePending = false;
  // The dialog may have been closed between the event and this call.
  if (!m_dialog->isVisible()) return;
  // The farthest window first, so each comes back behind the one in front of it.
  for (auto it = m_parents.crbegin(); it != m_parents.crend(); ++it) {
    QWidget* window = *it;
    // Clearing this one bit keeps the others, so a maximised window comes back maximised.
    if (window != nullptr && window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  }
  if (m_dialog->isMinimized()) m_dialog->setWindowState(m_dialog->windowState() & ~Qt::WindowMinimized);
  m_dialog->raise();
  m_dialog->activateWindow();
}

}  // namespace velmora::ui
