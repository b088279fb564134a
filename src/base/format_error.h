// The error of a malformed input or a failed output of the import and export
// of other formats.
//
// It names the file, the row and the column at fault, counted from 1 as a
// spreadsheet numbers them (a row is one line of the file, or more when a
// quoted cell holds line breaks); 0 means the file as a whole, or the whole
// row. Front ends show what(); the desktop program can also place a cursor
// with row() and column().
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velmora {

class FormatError : public std::runtime_error {
 public:
  FormatError(std::string path, int64_t row, int64_t column, std::string problem);

  // Returns the path of the file at fault.
  const std::string& path() const noexcept { return m_path; }
  // Returns the row at fault, from 1; 0 for the file as a whole.
  int64_t row() const noexcept { return m_row; }
  // Returns the column at fault, from 1; 0 for the whole row.
  int64_t column() const noexcept { return m_column; }
  // Returns the problem alone, without file, row and column.
  const std::string& problem() const noexcept { return m_problem; }

 private:
  std::string m_path;
  int64_t m_row;
  int64_t m_column;
  std::string m_problem;
};

// Returns "PATH: row R, column C: PROBLEM", leaving out what is 0.
std::string describeFault(const std::string& path, int64_t row, int64_t column, const std::string& problem);

// Returns `text` in double quotes for a message: bytes that are not printable
// ASCII as \xNN, and a long text cut after 40 characters with "...".
std::string quotedForMessage(std::string_view text);

}  // namespace velmora
