// SPDX-License-Identifier: GPL-3.0-or-later
// The one error of a file a user named that is malformed, or that cannot be
// read or written: the run's own files, the labels and individuals files,
// other programs' formats.
//
// It names the file and the place at fault. A table read cell by cell (a
// sheet, a labels file) names its row and column, counted from 1 as a
// spreadsheet numbers them (a row is one line, or more when a quoted cell
// holds line breaks): "PATH: row R, column C: PROBLEM". A file read line by
// line (the distance, group and population files) names its line:
// "PATH, line L: PROBLEM". Place 0 means the file as a whole, or the whole
// row. Front ends show what(); the desktop program can also put the cursor
// at row() and column().
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velmora {

class FileError : public std::runtime_error {
 public:
  // A fault at a row and column of a table.
  FileError(std::string path, int64_t row, int64_t column, std::string problem);
  // A fault on a line of a file read line by line.
  FileError(std::string path, int64_t line, std::string problem);

  // Returns the path of the file at fault.
  const std::string& path() const noexcept { return m_path; }
  // Returns the row (or line) at fault, from 1; 0 for the file as a whole.
  int64_t row() const noexcept { return m_row; }
  // Returns the line at fault of a file read line by line (its row()).
  int64_t line() const noexcept { return m_row; }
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

// How a message quotes a piece of its input. Each reader keeps the form its
// users know: the data set reader escapes and never cuts, the importers
// escape and cut after 40 characters, the readers of a run's files cut long
// items to 37 characters inside the quotes.
struct QuoteStyle {
  bool escape;          // bytes that are not printable ASCII, '"' and '\\' as \xNN
  std::size_t longest;  // longer texts are cut
  std::size_t kept;     // to this many characters
  bool cutInside;       // "..." inside the quotes, else after them
};
inline constexpr QuoteStyle wholeEscaped{true, std::string_view::npos, std::string_view::npos, false};
inline constexpr QuoteStyle escapedCutAt40{true, 40, 40, false};
inline constexpr QuoteStyle plainCutTo37{false, 40, 37, true};

// Returns `text` in double quotes for a message, in `style`.
std::string quotedForMessage(std::string_view text, const QuoteStyle& style = escapedCutAt40);

}  // namespace velmora
