/*
 * A plain-text editor without wrapping that leaves the clipboard commands to its owner. A cut,
 * copy or paste key is first claimed in event(), while Qt is still asking whether it is a
 * shortcut, and then arrives in keyPressEvent(), which emits its index instead of changing the
 * text. Every other key takes the base class's path.
 */
#include "ui/data_set_editor.h"

#include <QFontDatabase>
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
  const QString courierNew = QStringLiteral("Courier New");
  QFont font = QFontDatabase::families().contains(courierNew, Qt::CaseInsensitive)
                   ? QFont(courierNew)
                   : QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // Both settings steer the font matching towards a monospaced face if the family itself can't be
  // used.
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setPointSizeF(9.75);
  return font;
}

// The order 0, 1, 2 is the one MainWindow::onClipboardKey() turns back into actions; -1 means any
// other key.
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
