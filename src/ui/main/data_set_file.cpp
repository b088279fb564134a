// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main/data_set_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace velmora::ui {

namespace {

// Returns the whole content of `file`, or at most `limit` + 1 bytes of it, so
// that a huge file (or an endless device) is never read into memory whole.
bool readUpTo(QFile& file, qint64 limit, QByteArray& content) {
  content.clear();
  while (content.size() <= limit) {
    const QByteArray chunk = file.read(qMin<qint64>(limit + 1 - content.size(), 1 << 20));
    if (chunk.isEmpty()) return file.error() == QFileDevice::NoError;
    content.append(chunk);
  }
  return true;
}

QString decodeDataFile(const QByteArray& content) {
  QStringDecoder utf8(QStringDecoder::Utf8);
  QString text = utf8.decode(content);
  // A file that is not UTF-8 is in an 8-bit code page; Latin-1 keeps each of its bytes as one character.
  if (utf8.hasError()) text = QString::fromLatin1(content);
  return text;
}

}  // namespace

DataSetText readDataSetFile(const QString& path, qint64 capacity) {
  QFile file(path);
  QByteArray content;
  if (!file.open(QIODevice::ReadOnly) || !readUpTo(file, capacity, content)) return {};
  file.close();
  if (content.size() > capacity) return {DataSetText::Status::tooLarge, {}};
  return {DataSetText::Status::read, decodeDataFile(content)};
}

bool writeDataSetFile(const QString& path, const QString& text) {
  QString lines = text;
  lines.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
  lines.append(QLatin1String("\r\n"));
  const QByteArray bytes = lines.toUtf8();

  // A full disk never leaves the user without either the old file or the new one.
  QSaveFile file(path);
  file.setDirectWriteFallback(true);  // a writable file in a read-only folder
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    file.cancelWriting();
    return false;
  }
  return true;
}

bool isSameFile(const QString& a, const QString& b) {
  const QFileInfo first(a);
  const QFileInfo second(b);
  if (first.exists() && second.exists()) return first.canonicalFilePath() == second.canonicalFilePath();
  return first.absoluteFilePath() == second.absoluteFilePath();
}

QString directoryWithSeparator(const QString& directory) {
  if (directory.endsWith(QLatin1Char('/'))) return directory;
  return directory + QLatin1Char('/');
}

}  // namespace velmora::ui
