// The error of a malformed or inconsistent input file of velmora-amova.
//
// It names the file and, where one line is at fault, the line (counted from 1),
// so that the user can open the file at the place that is wrong. Line 0 means
// the file as a whole (it cannot be opened, or its parts do not add up).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace velmora {

class AmovaFileError : public std::runtime_error {
 public:
  AmovaFileError(std::string path, int64_t line, const std::string& problem);

  // Returns the path of the file at fault.
  const std::string& path() const noexcept { return m_path; }
  // Returns the line at fault, counted from 1; 0 for the file as a whole.
  int64_t line() const noexcept { return m_line; }
  // Returns the problem alone, without file and line.
  const std::string& problem() const noexcept { return m_problem; }

 private:
  std::string m_path;
  int64_t m_line;
  std::string m_problem;
};

}  // namespace velmora
