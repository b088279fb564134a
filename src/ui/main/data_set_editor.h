// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's editor: the data set as plain text.
//
// Lines are never wrapped and both scroll bars are offered, since a data set
// is a table whose rows can be far wider than the window. The editor holds at
// most capacity() bytes of a data file; a larger file is not loaded into it
// (the run reads it from disk). The clipboard keys (Ctrl+X, Ctrl+C, Ctrl+V and
// their platform alternatives) do not act directly: they are reported through
// clipboardKeyPressed so that the Edit commands, with their enabled state,
// decide what happens.
#pragma once

#include <QPlainTextEdit>

namespace velmora::ui {

class DataSetEditor : public QPlainTextEdit {
  Q_OBJECT

 public:
  // Bytes of a data file the editor takes: 8 MiB.
  static constexpr qint64 defaultCapacity = 8 * 1024 * 1024;

  explicit DataSetEditor(QWidget* parent = nullptr);

  // Returns the largest data file, in bytes, that the editor takes.
  qint64 capacity() const { return m_capacity; }
  // Sets the capacity in bytes (tests use a small one); `bytes` >= 0.
  void setCapacity(qint64 bytes) { m_capacity = bytes; }

  // Returns the editor's font at start: "Courier New" 9.75 pt where installed,
  // else the closest monospaced font installed, at that size.
  static QFont defaultFont();

 signals:
  // A clipboard key was pressed: 0 Cut, 1 Copy, 2 Paste (the Edit items' indices).
  void clipboardKeyPressed(int index);

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  static int clipboardIndexOf(const QKeyEvent* event);

  qint64 m_capacity = defaultCapacity;
};

}  // namespace velmora::ui
