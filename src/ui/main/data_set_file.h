// SPDX-License-Identifier: GPL-3.0-or-later
// A data file as the main window's editor moves it: read whole into the
// editor, or refused when it is larger than the editor takes; written whole
// from it, every line ended by CR LF and one more CR LF at the end. Nothing
// here looks inside the data set or shows a window.
#pragma once

#include <QString>

namespace velmora::ui {

// What reading a data file for the editor gave.
struct DataSetText {
  enum class Status { read, tooLarge, failed };
  Status status = Status::failed;
  QString text;  // the file's text when read; empty otherwise
};

// Reads the file at `path` when it holds at most `capacity` bytes: UTF-8, or
// Latin-1 when it is not valid UTF-8. A larger file (or an endless device) is
// never read further than capacity + 1 bytes.
DataSetText readDataSetFile(const QString& path, qint64 capacity);

// Writes `text` to `path` as a data file: "\n" becomes CR LF and one CR LF
// follows the whole, in UTF-8. The bytes go to a temporary file that replaces
// the file only when complete; a writable file in a read-only folder is
// written in place. Returns false when the file could not be written whole.
bool writeDataSetFile(const QString& path, const QString& text);

// Returns true when `a` and `b` name the same file (through links, when both exist).
bool isSameFile(const QString& a, const QString& b);

// Returns `directory` followed by one "/" (a root "/" stays "/").
QString directoryWithSeparator(const QString& directory);

}  // namespace velmora::ui
