// SPDX-License-Identifier: GPL-3.0-or-later
// The names behind the numbers of the main window's document: the labels
// file of an imported data set (record, individual, population and region
// names), kept with the editor's text and written beside its data file.
//
// A data file's labels file is NAME.labels.csv in its folder, NAME being the
// data file's name without its last extension (oaks.dat: oaks.labels.csv;
// Untitled: Untitled.labels.csv). An import hands its labels to the document;
// a load takes those of the labels file beside the data file, when there is
// one. Every save of the document writes them beside the file saved, so Save
// As to another name takes them along. A file of that name is replaced only
// when it is a labels file itself (its first line the labels header); any
// other file there is never written over. The labels follow the records as
// imported: edits in the editor that add, remove or move records do not
// change them.
#pragma once

#include <QByteArray>
#include <QString>

namespace velmora::ui {

class DocumentLabels {
 public:
  // The largest labels file a load keeps in memory, in bytes.
  static constexpr qint64 maxBytes = 256 * 1024 * 1024;

  // Returns the path of the labels file that belongs to the data file `dataFilePath`.
  static QString pathBeside(const QString& dataFilePath);
  // Returns pathBeside(dataFilePath) when that file is a labels file, else "".
  static QString existingBeside(const QString& dataFilePath);
  // Returns true when the file at `path` can be read and begins with the labels header.
  static bool isLabelsFile(const QString& path);

  // Returns true while the document holds no labels.
  bool isEmpty() const { return m_text.isEmpty(); }
  // Returns the labels' text, as a labels file holds it.
  const QByteArray& text() const { return m_text; }
  // The document holds no labels any more; returns nothing.
  void clear() { m_text.clear(); }
  // The document's labels become `text` (a labels file's bytes); returns nothing.
  void set(const QByteArray& text) { m_text = text; }
  // The document's labels become those of the labels file beside the data
  // file `dataFilePath`, or none when it has none (or one that cannot be read
  // or is larger than maxBytes); returns nothing.
  void readBeside(const QString& dataFilePath);
  // Writes the labels beside the data file `dataFilePath`; returns "" when
  // they were written (or there are none), else what went wrong, for a message.
  QString writeBeside(const QString& dataFilePath) const;

 private:
  QByteArray m_text;
};

}  // namespace velmora::ui
