// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/file_error.h"

#include <string_view>

namespace velmora {

std::string describeFault(const std::string& path, int64_t row, int64_t column, const std::string& problem) {
  std::string text = path + ": ";
  if (row > 0) {
    text += "row " + std::to_string(row);
    // The column counts only within a row: row 0 with column 3 still gives "PATH: PROBLEM".
    if (column > 0) text += ", column " + std::to_string(column);
    text += ": ";
  }
  return text + problem;
}

namespace {

// Returns "PATH, line L: PROBLEM" or "PATH: PROBLEM" for the whole file.
std::string describeLineFault(const std::string& path, int64_t line, const std::string& problem) {
  std::string text;
  // 32 covers the fixed parts: ", line " takes 7 bytes, a positive 64-bit number at most 19 and ":
  // " 2, 28 in all.
  text.reserve(path.size() + problem.size() + 32);
  text.append(path);
  if (line > 0) text.append(", line ").append(std::to_string(line));
  text.append(": ").append(problem);
  return text;
}

}  // namespace

FileError::FileError(std::string path, int64_t row, int64_t column, std::string problem)
    : std::runtime_error(describeFault(path, row, column, problem)),
      m_path(std::move(path)),
      m_row(row),
      m_column(column),
      m_problem(std::move(problem)) {}

// The line is kept in m_row, so row() and line() agree, and column 0 marks the whole line.
FileError::FileError(std::string path, int64_t line, std::string problem)
    : std::runtime_error(describeLineFault(path, line, problem)),
      m_path(std::move(path)),
      m_row(line),
      m_column(0),
      m_problem(std::move(problem)) {}

std::string quotedForMessage(std::string_view text, const QuoteStyle& style) {
  static const char hex[] = "0123456789ABCDEF";
  const bool cut = text.size() > style.longest;
  // Lengths count input bytes before escaping, so an escaped result can be longer than `kept`.
  // With plainCutTo37, 40 bytes stay whole, while 41 become 37 plus "...", again 40 inside the
  // quotes.
  if (cut) text = text.substr(0, style.kept);
  std::string result = "\"";
  // The bytes are taken as unsigned so that those from 0x80 up give valid indexes into hex: 0xE9
  // yields 14 and 9, written \xE9.
  for (unsigned char c : text) {
    if (!style.escape || (c >= 0x20 && c < 0x7F && c != '"' && c != '\\')) {
      result.push_back(static_cast<char>(c));
    } else {
      result += "\\x";
      result.push_back(hex[c >> 4]);
      result.push_back(hex[c & 15]);
    }
  }
  if (cut && style.cutInside) result += "...";
  result.push_back('"');
  if (cut && !style.cutInside) result += "...";
  return result;
}

}  // namespace velmora
