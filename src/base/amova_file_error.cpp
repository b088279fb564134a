#include "base/amova_file_error.h"

namespace velmora {

namespace {

// Returns "path, line N: problem" or "path: problem" for the whole file.
std::string describe(const std::string& path, int64_t line, const std::string& problem) {
  std::string text;
  text.reserve(path.size() + problem.size() + 32);
  text.append(path);
  if (line > 0) text.append(", line ").append(std::to_string(line));
  text.append(": ").append(problem);
  return text;
}

}  // namespace

AmovaFileError::AmovaFileError(std::string path, int64_t line, const std::string& problem)
    : std::runtime_error(describe(path, line, problem)), m_path(std::move(path)), m_line(line), m_problem(problem) {}

}  // namespace velmora
