// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/platform/font_dialog.h"

#include <QFontDialog>
#include <QFontInfo>
#include <QQueue>

#include "ui/platform/modal_window_keeper.h"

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

QFont FontDialog::drawnFont(const QFont& font) {
  const QFontInfo info(font);
  QFont drawn(info.family());
  drawn.setStyleName(info.styleName());
  drawn.setWeight(static_cast<QFont::Weight>(info.weight()));
  drawn.setItalic(info.italic());
  drawn.setPointSizeF(font.pointSizeF() > 0 ? font.pointSizeF() : info.pointSizeF());
  return drawn;
}

std::optional<QFont> FontDialog::getFont(QWidget* parent, const QFont& initial) {
  // The dialog lists installed families only: a family asked for but stood in
  // for ("Courier New" drawn as another monospaced font) would start it on
  // the system's font.
  const QFont start = drawnFont(initial);
  TestState& state = testState();
  if (state.on) {
    state.requests.append(start);
    if (state.answers.isEmpty()) return std::nullopt;
    return state.answers.dequeue();
  }
  QFontDialog dialog(start, parent);
  new ModalWindowKeeper(&dialog);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.selectedFont();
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
