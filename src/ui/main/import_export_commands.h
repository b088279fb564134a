// SPDX-License-Identifier: GPL-3.0-or-later
// The commands that bring other formats in and take a run's files out:
// File > Import Data Set..., Make files > Export Arlequin Project... and
// Make files > Individuals File..., each
// with its own file dialog (ui/platform/file_dialog.h), so that each starts where it
// was left. The main window owns one object, and its document
// (ui/main/data_set_document.h) decides where what they read goes (the
// editor, or a data file too large for it); everything here is about the
// files and the messages.
//
// The import's dialog offers one filter per format; the filter chosen says
// how the file is read. Under All Files the file is read as the first of
// GenAlEx, STRUCTURE and CSV/TSV that it fits (every importer checks its
// whole input, so a file of one format never passes as another); when none
// fits, the message gives each one's reason. Errors name the file, the row
// and the column (velmora::FileError::what()).
#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "formats/data_set_import.h"
#include "formats/importers.h"
#include "ui/platform/file_dialog.h"
#include "ui/main/shared_settings.h"

class QWidget;

namespace velmora::ui {

// A file another program wrote, read as a data set.
struct ImportedDocument {
  formats::ImportedDataSet data;
  QString sourcePath;             // the file read
  formats::InputFormat format{};  // how it was read

  // Returns the data set as the editor shows it: LF line ends, and none after
  // the last record, since saving adds one (the saved file then holds the
  // data set's bytes exactly).
  QString editorText() const;
  // Returns true when the data set's file fits into an editor of `capacity` bytes.
  bool fitsIn(qint64 capacity) const { return static_cast<qint64>(data.dataSet.size()) <= capacity; }
  // Returns the import message: what was read and how ("Imported NAME as a
  // GenAlEx sheet: " and formats::importSummary()).
  QString summary() const;
  // Returns what the import changes beyond the data set, for below the
  // message: the missing-data choice's code when states are missing, and
  // where the names are saved.
  QString details() const;
};

class ImportExportCommands {
 public:
  // The import dialog's filters, one per format and All Files, in this order.
  static const QString importFilter;
  // The filter of the project's Save As dialog.
  static const QString projectFilter;
  // The filter of the individuals file's Save As dialog.
  static const QString individualsFilter;

  // Returns the name of `format` for messages ("a GenAlEx sheet").
  static QString formatDescription(formats::InputFormat format);
  // Returns the format of filter `index` (from 1) of importFilter; nothing for All Files.
  static std::optional<formats::InputFormat> formatOfFilter(int index);

  // Shows the import dialog over `parent` and reads the chosen file, missing
  // states written as `missingCode` (a valid import code); returns what it
  // read, or nothing after a cancel or a failure (whose message it showed).
  std::optional<ImportedDocument> importDataSet(QWidget* parent, int32_t missingCode);

  // Writes the Arlequin project of the run's `files` where the user says, in a
  // Save As dialog over `parent` that starts at the distance file's name with
  // ".arp"; the labels file, when the run's data file has one, names the
  // samples. Shows what came of it; returns true when the project was written.
  bool exportArlequinProject(QWidget* parent, const RunFiles& files);

  // Writes `table`, the individuals file of the run of `files` (velmora-prep
  // --individuals-file's bytes), where the user says, in a Save As dialog
  // over `parent` that starts beside the distance file; never over a file of
  // the run. Returns true when the file was written.
  bool exportIndividualsFile(QWidget* parent, const RunFiles& files, const std::string& table);

 private:
  FileDialog m_importDialog;
  FileDialog m_projectDialog;
  FileDialog m_individualsDialog;
};

}  // namespace velmora::ui
