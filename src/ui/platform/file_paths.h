// SPDX-License-Identifier: GPL-3.0-or-later
// Paths between the windows and the libraries: the libraries take and give
// paths in the file system's encoding (std::string), the windows show them
// as text.
#pragma once

#include <QString>
#include <string>

namespace velmora::ui {

// Returns the path `text` names as the libraries take it (the file system's encoding).
std::string filePath(const QString& text);
// Returns the path `path` (the file system's encoding) for the screen.
QString displayPath(const std::string& path);

}  // namespace velmora::ui
