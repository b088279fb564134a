// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/platform/message_box.h"

#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QQueue>

#include "ui/platform/modal_window_keeper.h"

namespace velmora::ui {

namespace {

struct TestState {
  bool on = false;
  QQueue<MessageBox::Answer> answers;
  QList<MessageBox::Shown> shown;
};

TestState& testState() {
  static TestState state;
  return state;
}

// Returns true when a box of `buttons` offers `answer`.
bool offers(MessageBox::Buttons buttons, MessageBox::Answer answer) {
  switch (buttons) {
    case MessageBox::Buttons::ok: return answer == MessageBox::Answer::ok;
    case MessageBox::Buttons::yesNo: return answer == MessageBox::Answer::yes || answer == MessageBox::Answer::no;
    case MessageBox::Buttons::yesNoCancel: return answer != MessageBox::Answer::ok;
  }
  return false;
}

}  // namespace

bool MessageBox::mayOverwrite(QWidget* parent, const QString& path, const QString& title) {
  // A dot file is "hidden" only by convention and is as precious as any
  // other file, so every existing file that is not a folder is asked about.
  const QFileInfo info(path);
  if (!info.exists() || info.isDir()) return true;
  return show(parent, QStringLiteral("Overwrite existing file?"), title, Buttons::yesNo, Icon::none) == Answer::yes;
}

MessageBox::Answer MessageBox::defaultAnswer(Buttons buttons) {
  switch (buttons) {
    case Buttons::ok: return Answer::ok;
    case Buttons::yesNo: return Answer::no;
    case Buttons::yesNoCancel: return Answer::yes;
  }
  return Answer::ok;
}

MessageBox::Answer MessageBox::show(QWidget* parent, const QString& text, const QString& title,
                                    Buttons buttons, Icon icon, const QString& informativeText) {
  TestState& state = testState();
  if (state.on) {
    state.shown.append({text, title, buttons, icon, informativeText});
    const Answer answer = state.answers.isEmpty() ? defaultAnswer(buttons) : state.answers.dequeue();
    // A queued answer that the box does not offer falls back to its default button.
    return offers(buttons, answer) ? answer : defaultAnswer(buttons);
  }

  QMessageBox box(icon == Icon::exclamation ? QMessageBox::Warning : QMessageBox::NoIcon, title,
                  text, QMessageBox::NoButton, parent);
  // The texts are the program's own and may hold paths: never read them as markup.
  box.setTextFormat(Qt::PlainText);
  if (!informativeText.isEmpty()) {
    box.setInformativeText(informativeText);
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
      label->setTextFormat(Qt::PlainText);
  }
  switch (buttons) {
    case Buttons::ok:
      box.setStandardButtons(QMessageBox::Ok);
      box.setDefaultButton(QMessageBox::Ok);
      box.setEscapeButton(QMessageBox::Ok);
      break;
    case Buttons::yesNo:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      box.setDefaultButton(QMessageBox::No);
      box.setEscapeButton(QMessageBox::No);
      break;
    case Buttons::yesNoCancel:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      box.setDefaultButton(QMessageBox::Yes);
      // Escape and the window system's close both mean: keep everything as it was.
      box.setEscapeButton(QMessageBox::Cancel);
      break;
  }
  // Minimised by a window manager that offers it anyway, the modal box would
  // take the program's windows out of sight with it.
  new ModalWindowKeeper(&box);
  box.exec();
  if (buttons == Buttons::ok) return Answer::ok;
  QAbstractButton* clicked = box.clickedButton();
  if (clicked == box.button(QMessageBox::Yes)) return Answer::yes;
  if (clicked == box.button(QMessageBox::No)) return Answer::no;
  return buttons == Buttons::yesNoCancel ? Answer::cancel : Answer::no;
}

void MessageBox::setTestMode(bool on) { testState().on = on; }

void MessageBox::queueAnswer(Answer answer) { testState().answers.enqueue(answer); }

QList<MessageBox::Shown> MessageBox::shown() { return testState().shown; }

void MessageBox::clearTestState() {
  testState().answers.clear();
  testState().shown.clear();
}

}  // namespace velmora::ui
