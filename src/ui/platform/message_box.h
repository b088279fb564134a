// SPDX-License-Identifier: GPL-3.0-or-later
// Message boxes of the program, the one way every window shows a message.
//
// A message box is modal, shows a fixed text and title, and offers OK alone;
// Yes and No (No being the default and the Escape answer); or Yes, No and
// Cancel (Yes being the default, Cancel the Escape answer and the answer of a
// box closed through the window system). It carries no icon or the
// exclamation mark. An informative text, when given, stands below the text in
// the box's smaller print: what went wrong and where, say, under a fixed
// message that must keep its words. A box the window manager minimises comes
// back at once, with the windows behind it (ModalWindowKeeper).
//
// In test mode no box is ever drawn: each call takes the next queued answer
// (or the default button when none is queued) and is recorded, so a test can
// check every box the program showed without blocking.
#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace velmora::ui {

class MessageBox {
 public:
  enum class Buttons { ok, yesNo, yesNoCancel };
  enum class Icon { none, exclamation };
  enum class Answer { ok, yes, no, cancel };

  // One box as it was shown.
  struct Shown {
    QString text;
    QString title;
    Buttons buttons = Buttons::ok;
    Icon icon = Icon::none;
    QString informativeText;
  };

  // Shows the box over `parent` (may be null) until it is answered; returns the
  // answer: ok for Buttons::ok, yes or no for Buttons::yesNo, yes, no or cancel
  // for Buttons::yesNoCancel. An empty `informativeText` shows none.
  static Answer show(QWidget* parent, const QString& text, const QString& title,
                     Buttons buttons = Buttons::ok, Icon icon = Icon::none,
                     const QString& informativeText = {});

  // Returns whether `path` may be written: nothing of that name is there, a
  // folder is (which the writing then refuses), or the user answered Yes to
  // "Overwrite existing file?" in a box titled `title`.
  static bool mayOverwrite(QWidget* parent, const QString& path, const QString& title);

  // Returns the answer a box of `buttons` gives when Enter is pressed: its default button.
  static Answer defaultAnswer(Buttons buttons);

  // Test seam. Returns nothing; in test mode boxes are recorded and answered
  // from the queue instead of being drawn.
  static void setTestMode(bool on);
  // Queues the answer of the next box shown in test mode.
  static void queueAnswer(Answer answer);
  // Returns every box shown in test mode since the last clear, oldest first.
  static QList<Shown> shown();
  // Forgets the recorded boxes and the queued answers.
  static void clearTestState();
};

}  // namespace velmora::ui
