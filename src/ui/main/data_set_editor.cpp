// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main/data_set_editor.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QKeyEvent>

namespace velmora::ui {

DataSetEditor::DataSetEditor(QWidget* parent) : QPlainTextEdit(parent) {
  setObjectName(QStringLiteral("dataSetEditor"));
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setWordWrapMode(QTextOption::NoWrap);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The editor's own context menu would cut and paste past the Edit commands.
  setContextMenuPolicy(Qt::NoContextMenu);
  setFont(defaultFont());
}

QFont DataSetEditor::defaultFont() {
  // Courier New, or what the system's font matching puts in its place when that
  // is monospaced; else fonts drawn to its measures or its shapes; else the
  // system's own fixed-pitch font.
  static const char* const candidates[] = {"Courier New", "Liberation Mono", "Cousine",
                                           "Nimbus Mono PS", "Courier", "FreeMono",
                                           "DejaVu Sans Mono"};
  auto sized = [](QFont font) {
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSizeF(9.75);
    return font;
  };
  for (const char* candidate : candidates) {
    const QFont font = sized(QFont(QLatin1String(candidate)));
    if (QFontInfo(font).fixedPitch()) return font;
  }
  QFont font = sized(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  font.setFixedPitch(true);
  return font;
}

int DataSetEditor::clipboardIndexOf(const QKeyEvent* event) {
  if (event->matches(QKeySequence::Cut)) return 0;
  if (event->matches(QKeySequence::Copy)) return 1;
  if (event->matches(QKeySequence::Paste)) return 2;
  return -1;
}

bool DataSetEditor::event(QEvent* event) {
  // Claim the clipboard keys, so that they reach keyPressEvent whatever
  // shortcuts the window has.
  if (event->type() == QEvent::ShortcutOverride &&
      clipboardIndexOf(static_cast<QKeyEvent*>(event)) >= 0) {
    event->accept();
    return true;
  }
  return QPlainTextEdit::event(event);
}

void DataSetEditor::keyPressEvent(QKeyEvent* event) {
  const int index = clipboardIndexOf(event);
  if (index < 0) {
    QPlainTextEdit::keyPressEvent(event);
    return;
  }
  event->accept();
  emit clipboardKeyPressed(index);
}

}  // namespace velmora::ui
