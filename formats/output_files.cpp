/*
 * Writes a group of text files in two passes: commits begin only after the last write has
 * succeeded, so an EngineError while writing commits none. It is rethrown as a FormatError.
 */
#include "formats/output_files.h"

#include <memory>

#include "engine/engine_error.h"
#include "engine/output_file.h"
#include "formats/format_error.h"

namespace velmora::formats {

void writeTextFiles(const std::vector<std::pair<std::string, std::string>>& files) {
  std::vector<std::unique_ptr<OutputFile>> outputs;
  // Kept outside the try block so the handler knows which path failed.
  std::string current;
  try {
    for (const auto& [path, text] : files) {
      current = path;
      outputs.push_back(std::make_unique<OutputFile>(path));
      outputs.back()->write(text);
    }
    for (std::size_t i = 0; i < outputs.size(); ++i) {
      current = files[i].first;
      outputs[i]->commit();
    }
  } catch (const EngineError& error) {
    // "cannot create PATH: reason" reads "PATH: cannot create the file: reason".
    std::string problem = error.where();
    // The space and colon around the path prevent matches inside longer names; without a match the
    // text stays unchanged.
    if (const std::size_t at = problem.find(" " + current + ":"); at != std::string::npos) {
      problem.replace(at + 1, current.size(), "the file");
    }
    throw FormatError(current, 0, 0, problem);
  }
}

void writeTextFile(const std::string& path, const std::string& text) { writeTextFiles({{path, text}}); }

}  // namespace velmora::formats
