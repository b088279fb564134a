// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/output_files.h"

#include <algorithm>
#include <memory>

#include "base/engine_error.h"
#include "base/output_file.h"
#include "base/file_error.h"
#include "base/stop_flag.h"

namespace velmora::formats {

// Writes a group of texts in two passes: the first sends each text through its own OutputFile, the
// second commits them in the order given. `current` follows the path in hand through both passes,
// so an EngineError from either is reported against the right file. A stop request is looked for
// before each piece and once before the commits, but not between commits, which would leave part
// of the group in place.
void writeTextFiles(const std::vector<std::pair<std::string, std::string>>& files, const StopFlag* stop) {
  std::vector<std::unique_ptr<OutputFile>> outputs;
  std::string current;
  try {
    // Every text reaches its temporary file (writeDirect bypasses the buffer)
    // before any file is renamed into place, so a full disk stops them all.
    for (const auto& [path, text] : files) {
      current = path;
      outputs.push_back(std::make_unique<OutputFile>(path));
      constexpr std::size_t piece = std::size_t{1} << 22;
      for (std::size_t at = 0; at < text.size(); at += piece) {
        throwIfStopRequested(stop);
        outputs.back()->writeDirect(text.data() + at, std::min(piece, text.size() - at));
      }
    }
    throwIfStopRequested(stop);
    for (std::size_t i = 0; i < outputs.size(); ++i) {
      current = files[i].first;
      outputs[i]->commit();
    }
  } catch (const EngineError& error) {
    throwOutputError(current, error.where());
  }
}

void writeTextFile(const std::string& path, const std::string& text, const StopFlag* stop) {
  writeTextFiles({{path, text}}, stop);
}

void throwOutputError(const std::string& path, std::string where) {
  // Matches the path only between a blank and a colon and keeps that blank; a message without it
  // passes unchanged.
  if (const std::size_t at = where.find(" " + path + ":"); at != std::string::npos) where.replace(at + 1, path.size(), "the file");
  throw FileError(path, 0, 0, std::move(where));
}

}  // namespace velmora::formats
