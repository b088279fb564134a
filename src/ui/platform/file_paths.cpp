// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/platform/file_paths.h"

#include <QFile>

namespace velmora::ui {

// Converts paths between Qt text and the file system's byte encoding, with QFile's name encoding
// used in both directions.
std::string filePath(const QString& text) { return QFile::encodeName(text).toStdString(); }

QString displayPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

}  // namespace velmora::ui
