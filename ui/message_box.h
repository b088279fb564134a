// Message boxes of the program, the one way every window shows a message.
//
// A message box is modal, shows a fixed text and title, offers OK alone or
// Yes and No (No being the default and the Escape answer), and carries no icon
// or the exclamation mark. In test mode no box is ever drawn: each call takes
// the next queued answer (or the default button when none is queued) and is
// recorded, so a test can check every box the program showed without blocking.
#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace velmora::ui {

class MessageBox {
 public:
  enum class Buttons { ok, yesNo };
  enum class Icon { none, exclamation };
  enum class Answer { ok, yes, no };

  // One box as it was shown.
  struct Shown {
    QString text;
    QString title;
    Buttons buttons = Buttons::ok;
    Icon icon = Icon::none;
  };

  // Shows the box over `parent` (may be null) until it is answered; returns the
  // answer: ok for Buttons::ok, yes or no for Buttons::yesNo.
  static Answer show(QWidget* parent, const QString& text, const QString& title,
                     Buttons buttons = Buttons::ok, Icon icon = Icon::none);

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
