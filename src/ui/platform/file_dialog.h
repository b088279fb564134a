// SPDX-License-Identifier: GPL-3.0-or-later
// The Open and Save As file dialogs, one FileDialog object per window.
//
// An object keeps its filter list, its filter index and the path the last
// dialog returned, so each dialog's file-name field starts with that path
// (the main window's Open and Save As share one object). The
// filter list is written "label|pattern|label|pattern..." ("All Files
// (*.*)|*.*|Text Files (*.txt)|*.txt"), the index counts entries from 1, and
// the pattern "*.*" shows every file, names without a dot included. A chosen
// file makes its folder the working directory; a cancelled dialog returns no
// path and changes nothing. A dialog the window manager minimises comes back
// at once, with the windows behind it (ModalWindowKeeper).
//
// The filter the user had chosen when a dialog returned a path is kept as
// selectedFilterIndex(): a command whose filters name formats reads from it
// which format the file is in.
//
// In test mode no dialog is drawn: each call takes the next queued answer (a
// path, with the filter chosen, or a cancel; cancel when nothing is queued)
// and is recorded with what it asked for, and a queued path changes the
// working directory as a chosen file would.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace velmora::ui {

class FileDialog {
 public:
  enum class Kind { open, saveAs };

  // What one dialog was asked to show.
  struct Request {
    Kind kind = Kind::open;
    QString fileName;   // the file-name field's starting text
    QString filter;     // the filter list as set
    int filterIndex = 1;
    QString directory;  // the working directory when the dialog opened
    QString title;      // the caption set; empty: the platform's own ("Open", "Save As")
  };

  // Sets the filter list ("label|pattern|..."); returns nothing.
  void setFilter(const QString& filter) { m_filter = filter; }
  // Sets the pre-selected filter, counted from 1; returns nothing.
  void setFilterIndex(int index) { m_filterIndex = index; }
  // Sets the dialogs' caption (empty: the platform's own); returns nothing.
  void setTitle(const QString& title) { m_title = title; }
  // Sets the path the next dialog's file-name field starts with; returns nothing.
  void setFileName(const QString& path) { m_fileName = path; }
  // Returns the filter (from 1) chosen in the last dialog that returned a path;
  // 1 before any did.
  int selectedFilterIndex() const { return m_selectedFilterIndex; }

  // Shows the Open dialog over `parent`; returns the chosen path, or nothing
  // when the user cancelled.
  std::optional<QString> showOpen(QWidget* parent);
  // Shows the Save As dialog over `parent` (it does not ask about overwriting);
  // returns the chosen path, or nothing when the user cancelled.
  std::optional<QString> showSaveAs(QWidget* parent);

  // Returns the name filters Qt's dialog needs for `filter` ("label|pattern|..."):
  // one "label (patterns)" per entry, "*.*" turned into "*" so that it matches
  // every name, names without a dot included.
  static QStringList qtNameFilters(const QString& filter);
  // Returns the patterns of entry `index` (from 1) of `filter`, as Qt matches them.
  static QStringList patternsOf(const QString& filter, int index);

  // Test seam: in test mode dialogs are recorded and answered from the queue.
  static void setTestMode(bool on);
  // Queues a chosen path as the answer of the next dialog, chosen under the
  // filter `filterIndex` (from 1; 0: the pre-selected one).
  static void queuePath(const QString& path, int filterIndex = 0);
  // Queues a cancel as the answer of the next dialog.
  static void queueCancel();
  // Returns every dialog asked for in test mode since the last clear, oldest first.
  static QList<Request> requests();
  // Forgets the recorded dialogs and the queued answers.
  static void clearTestState();

 private:
  std::optional<QString> showDialog(Kind kind, QWidget* parent);

  QString m_filter;
  int m_filterIndex = 1;
  int m_selectedFilterIndex = 1;
  QString m_fileName;
  QString m_title;
};

}  // namespace velmora::ui
