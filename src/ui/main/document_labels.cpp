// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main/document_labels.h"

#include <QFile>
#include <QFileInfo>
#include <exception>
#include <utility>

#include "base/file_error.h"
#include "runfiles/labels.h"
#include "runfiles/run_files.h"
#include "formats/output_files.h"

namespace velmora::ui {

// Finds, reads and writes the labels file that goes with a data file. Paths cross to the run-file
// functions as encoded bytes and come back decoded, so one naming rule serves all. The labels stay
// in m_text as raw bytes, which a read replaces and a write puts out unchanged.
QString DocumentLabels::pathBeside(const QString& dataFilePath) {
  // The rule of the run files, which the command lines follow too.
  return QFile::decodeName(QByteArray::fromStdString(labelsPathBeside(QFile::encodeName(dataFilePath).toStdString())));
}

QString DocumentLabels::existingBeside(const QString& dataFilePath) {
  const std::string path = existingLabelsBeside(QFile::encodeName(dataFilePath).toStdString());
  return path.empty() ? QString() : QFile::decodeName(QByteArray::fromStdString(path));
}

bool DocumentLabels::isLabelsFile(const QString& path) {
  // The rule velmora-convert follows too.
  return velmora::isLabelsFile(QFile::encodeName(path).toStdString());
}

void DocumentLabels::readBeside(const QString& dataFilePath) {
  // Cleared first, so that every early return below leaves no labels from the previous data file.
  m_text.clear();
  const QString path = existingBeside(dataFilePath);
  if (path.isEmpty()) return;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > maxBytes) return;
  QByteArray text = file.readAll();
  // A read that fails partway is dropped whole; half a list is never kept.
  if (file.error() == QFileDevice::NoError) m_text = std::move(text);
}

QString DocumentLabels::writeBeside(const QString& dataFilePath) const {
  // An empty result means success, so having no labels to write is no failure.
  if (m_text.isEmpty()) return {};
  const QString path = pathBeside(dataFilePath);
  const QFileInfo info(path);
  // An existing labels file is replaced without a question; a directory or any other file is
  // refused.
  if (info.exists() && (info.isDir() || !isLabelsFile(path)))
    return QStringLiteral("%1 is there already and is not a labels file; it was left as it was.").arg(path);
  try {
    formats::writeTextFile(QFile::encodeName(path).toStdString(), m_text.toStdString());
    return {};
  } catch (const velmora::FileError& error) {
    return QFile::decodeName(QByteArray(error.what()));
  } catch (const std::exception& error) {
    return path + QStringLiteral(": ") + QString::fromUtf8(error.what());
  }
}

}  // namespace velmora::ui
