// SPDX-License-Identifier: GPL-3.0-or-later
// What the results windows share: a window of its own (not modal; one per
// run, titled with the run's files or data file), the notes of the run above
// its content, and the buttons below it.
//
// - Copy puts the tables on the clipboard tab-separated (they paste into a
//   spreadsheet's cells): the command line's CSV with tabs for commas.
// - Save Table writes the command line's CSV (velmora-amova --csv,
//   velmora-pcoa --csv, velmora-diversity --csv TABLE, velmora-mantel
//   --csv) byte for byte, through a temporary file; a window of another text renames it
//   (setSavedFile(): the Tree window's Save Tree and its Newick text).
// - Save Figure saves one of the window's figures as PNG or SVG (figure_export.h).
// - Help opens the window's help topic; Close (Ctrl+W) closes the window.
//
// The notes are those the command line writes on its error stream: whether
// the distances are Euclidean, and why a labels file gave no names.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <string>

#include "ui/analysis/analysis_results.h"
#include "ui/charts/figure_export.h"
#include "ui/platform/file_dialog.h"

class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace velmora::ui {

class ResultsWindow : public QWidget {
  Q_OBJECT

 public:
  ~ResultsWindow() override;

  // Returns the title of a results window of `analysis` ("AMOVA") on `files`.
  static QString titleFor(const QString& analysis, const RunFiles& files);
  // Returns the title of a results window of `analysis` ("Tree") on the data file `dataFilePath`.
  static QString titleFor(const QString& analysis, const std::string& dataFilePath);
  // Returns `csv` with its cells separated by tabs, for the clipboard.
  static QString tabSeparated(const std::string& csv);

 protected:
  // `analysis` names the analysis in the title; `helpKeyword` is the help
  // topic; `parent` owns the window (it is a window of its own all the same).
  ResultsWindow(const QString& analysis, const ResultsCommon& common, const char* helpKeyword,
                const QString& programDirectory, QWidget* parent);
  // The same for a window titled `title` with `notes` above its content.
  ResultsWindow(const QString& title, const QStringList& notes, const char* helpKeyword,
                const QString& programDirectory, QWidget* parent);

  // Puts `content` between the notes and the buttons; called once, by the
  // subclass's constructor.
  void setContent(QWidget* content);
  // Returns a read-only view of `text` in a fixed-width font, named "reportText".
  QPlainTextEdit* newReportView(const std::string& text);

  // Returns the CSV of the window's tables, as the command line prints it.
  virtual std::string csvText() const = 0;
  // Returns the figures Save Figure offers, the one shown first.
  virtual QList<Figure> figures() const = 0;
  // Returns what Copy puts on the clipboard: the tables, tab-separated.
  virtual QString clipboardText() const;
  // Enables Save Table, or disables it while the window shows no table.
  void setSaveTableEnabled(bool enabled);

  // What Save Table saves when it is not a CSV table (a tree's Newick text):
  // the button's object name, text and tooltip, the Save As dialog's file
  // types and the extension a name without one gets, and the message when
  // the file cannot be written.
  struct SavedFile {
    QString buttonName;
    QString buttonText;
    QString toolTip;
    QString filter;
    QString extension;
    QString failure;
  };
  void setSavedFile(const SavedFile& file);

  // Words the tooltips of Copy, Save Table and Save Figure for what this
  // window copies and saves; an empty text keeps a button's tooltip.
  void setButtonToolTips(const QString& copy, const QString& saveTable, const QString& saveFigure);

 private:
  void copyTable();
  void saveTable();
  void saveFigure();

  QVBoxLayout* m_layout = nullptr;
  QPushButton* m_copyButton = nullptr;
  QPushButton* m_saveTableButton = nullptr;
  QPushButton* m_saveFigureButton = nullptr;
  SavedFile m_savedFile;
  QString m_helpKeyword;
  QString m_programDirectory;
  FileDialog m_tableDialog;
  FileDialog m_figureDialog;
};

}  // namespace velmora::ui
