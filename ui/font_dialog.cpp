/*
 * Asks the user for a font, or answers from a queue in test mode, where each request's initial
 * font is recorded as well. The switch, queue and record are shared by the whole program and last
 * until they are changed or cleared.
 */
#include "ui/font_dialog.h"

#include <QFontDialog>
#include <QQueue>

namespace velmora::ui {

namespace {

struct TestState {
  bool on = false;
  QQueue<std::optional<QFont>> answers;
  QList<QFont> requests;
};

TestState& testState() {
  static TestState state;
  return state;
}

}  // namespace

std::optional<QFont> FontDialog::getFont(QWidget* parent, const QFont& initial) {
  TestState& state = testState();
  if (state.on) {
    state.requests.append(initial);
    // An unprepared request counts as cancelled, so a test never blocks on a real dialog.
    if (state.answers.isEmpty()) return std::nullopt;
    return state.answers.dequeue();
  }
  bool accepted = false;
  const QFont font = QFontDialog::getFont(&accepted, initial, parent);
  if (!accepted) return std::nullopt;
  return font;
}

void FontDialog::setTestMode(bool on) { testState().on = on; }

void FontDialog::queueFont(const QFont& font) { testState().answers.enqueue(font); }

void FontDialog::queueCancel() { testState().answers.enqueue(std::nullopt); }

QList<QFont> FontDialog::requests() { return testState().requests; }

void FontDialog::clearTestState() {
  testState().answers.clear();
  testState().requests.clear();
}

}  // namespace velmora::ui
