// SPDX-License-Identifier: GPL-3.0-or-later
// Writing what a conversion made: each file goes to a temporary file beside
// its name and is renamed into place only when every file of the conversion
// is complete, so a failure leaves no half-written file and an existing file
// of that name as it was.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/stop_flag.h"

namespace velmora::formats {

// Writes each (path, text) pair; throws FileError (row 0) when one cannot be
// written, before any file is renamed into place.
void writeTextFiles(const std::vector<std::pair<std::string, std::string>>& files, const StopFlag* stop = nullptr);

// Writes `text` to `path` as writeTextFiles() does.
void writeTextFile(const std::string& path, const std::string& text, const StopFlag* stop = nullptr);

// Throws the FileError of an output file `path` that failed with the
// engine's `where` ("cannot create PATH: reason" reads "PATH: cannot create
// the file: reason").
[[noreturn]] void throwOutputError(const std::string& path, std::string where);

}  // namespace velmora::formats
