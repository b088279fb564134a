#include "ui/message_box.h"

#include <QMessageBox>
#include <QQueue>

namespace velmora::ui {

namespace {

struct TestState {
  bool on = false;
  QQueue<MessageBox::Answer> answers;
  QList<MessageBox::Shown> shown;
};

TestState& testState() {
  // Built on first use and kept until the program ends; there is no lock, so callers must stay on
  // one thread.
  static TestState state;
  return state;
}

MessageBox::Answer defaultAnswer(MessageBox::Buttons buttons) {
  return buttons == MessageBox::Buttons::yesNo ? MessageBox::Answer::no : MessageBox::Answer::ok;
}

}  // namespace

MessageBox::Answer MessageBox::show(QWidget* parent, const QString& text, const QString& title,
                                    Buttons buttons, Icon icon) {
  TestState& state = testState();
  if (state.on) {
    state.shown.append({text, title, buttons, icon});
    // The answer leaves the queue even if it does not fit: a queued yes met by an OK-only box is
    // used up, and ok is returned.
    Answer answer = state.answers.isEmpty() ? defaultAnswer(buttons) : state.answers.dequeue();
    // A queued answer that the box does not offer falls back to its default button.
    const bool offered = buttons == Buttons::yesNo ? answer != Answer::ok : answer == Answer::ok;
    return offered ? answer : defaultAnswer(buttons);
  }

  QMessageBox box(icon == Icon::exclamation ? QMessageBox::Warning : QMessageBox::NoIcon, title,
                  text, QMessageBox::NoButton, parent);
  // The texts are the program's own and may hold paths: never read them as markup.
  box.setTextFormat(Qt::PlainText);
  if (buttons == Buttons::yesNo) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
  } else {
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
  }
  box.exec();
  if (buttons == Buttons::ok) return Answer::ok;
  // Anything but Yes counts as no, including Escape.
  return box.clickedButton() == box.button(QMessageBox::Yes) ? Answer::yes : Answer::no;
}

void MessageBox::setTestMode(bool on) { testState().on = on; }

void MessageBox::queueAnswer(Answer answer) { testState().answers.enqueue(answer); }

QList<MessageBox::Shown> MessageBox::shown() { return testState().shown; }

// Leaves test mode itself on or off as it was.
void MessageBox::clearTestState() {
  testState().answers.clear();
  testState().shown.clear();
}

}  // namespace velmora::ui
