// SPDX-License-Identifier: GPL-3.0-or-later
// The font dialog, through which the Fonts command picks the editor's font.
//
// The dialog starts on the font as the screen draws it: the family the font
// matching chose, which is one the dialog lists. Minimised by the window
// manager, it comes back at once (ModalWindowKeeper). In test mode no dialog is
// drawn: each call takes the next queued font (a cancel when nothing is
// queued) and records the font it started from.
#pragma once

#include <QFont>
#include <QList>
#include <optional>

class QWidget;

namespace velmora::ui {

class FontDialog {
 public:
  // Shows the font dialog over `parent`, starting at `initial`; returns the
  // chosen font, or nothing when the user cancelled.
  static std::optional<QFont> getFont(QWidget* parent, const QFont& initial);

  // Returns `font` as it is drawn: the installed family, style and weight the
  // font matching found for it, at its point size.
  static QFont drawnFont(const QFont& font);

  // Test seam: in test mode dialogs are recorded and answered from the queue.
  static void setTestMode(bool on);
  // Queues the font chosen in the next dialog.
  static void queueFont(const QFont& font);
  // Queues a cancel as the answer of the next dialog.
  static void queueCancel();
  // Returns the starting font of every dialog asked for since the last clear.
  static QList<QFont> requests();
  // Forgets the recorded dialogs and the queued answers.
  static void clearTestState();
};

}  // namespace velmora::ui
