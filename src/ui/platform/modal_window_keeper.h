// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps a dialog, and the windows it stands in front of, from staying
// minimised.
//
// The program's dialogs ask the window manager for no minimise button, but
// some window managers draw one anyway, and some minimise a dialog together
// with the main window it belongs to. A minimised modal dialog leaves a
// program that shows no window and takes no input. While the dialog is shown,
// the keeper watches it and every window up its chain of parents; when one of
// them becomes minimised it brings them all back and the dialog to the front.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace velmora::ui {

class ModalWindowKeeper : public QObject {
  Q_OBJECT

 public:
  // Watches `dialog` (a top-level window) and the windows of its parents; the
  // keeper belongs to `dialog` and goes with it.
  explicit ModalWindowKeeper(QWidget* dialog);

 protected:
  // Returns false (the events go on); notices a watched window being minimised.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Watches the windows of the dialog's parents, as they stand now.
  void watchParents();
  // Brings every watched window back from its minimised state, the dialog in front.
  void restore();

  QWidget* m_dialog;
  QList<QPointer<QWidget>> m_parents;  // the windows behind the dialog, nearest first
  bool m_restorePending = false;
};

}  // namespace velmora::ui
