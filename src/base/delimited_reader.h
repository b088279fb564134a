// SPDX-License-Identifier: GPL-3.0-or-later
// Rows of cells from a text source: CSV, TSV and semicolon-separated sheets as
// spreadsheets save them, and blank-separated tables such as STRUCTURE files.
//
// Separated cells follow the usual CSV rules: a cell that starts with a double
// quote runs to the closing quote, may hold separators and line breaks, and
// writes a quote as two; blanks around a cell are not part of it. Lines end
// with LF, CR LF or CR alone. A UTF-8 byte-order mark at the start of the
// text (its first byte that is not blank) is skipped; UTF-16 text
// is refused with a clear reason. The separator can be detected from the
// first row that is not empty (the commonest of comma, tab and semicolon
// outside quotes).
//
// A row may hold at most maxCells cells of at most maxCellBytes bytes, and at
// most maxRowBytes bytes in all: a hostile file fails at the first row that
// breaks a limit, in bounded memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/text_source.h"

namespace velmora {

enum class Separator { detect, comma, semicolon, tab, blanks };

class DelimitedReader {
 public:
  static constexpr std::size_t maxRowBytes = std::size_t{4} << 20;
  static constexpr std::size_t maxCellBytes = 1024;
  static constexpr std::size_t maxCells = 65536;

  DelimitedReader(TextSource& source, Separator separator);

  // Reads the next row; returns false at the end of the input. Throws FileError.
  bool next();

  // Returns the number of the current row, from 1.
  int64_t row() const { return m_row; }
  // Returns the number of cells of the current row.
  std::size_t size() const { return m_cells.size(); }
  // Returns the number of cells up to the last one that is not empty.
  std::size_t usedSize() const { return m_usedSize; }
  // Returns whether every cell of the current row is empty.
  bool blank() const { return m_usedSize == 0; }
  // Returns cell `index` (from 0) of the current row; "" past its end.
  std::string_view cell(std::size_t index) const {
    if (index >= m_cells.size()) return {};
    return std::string_view(m_text).substr(m_cells[index].first, m_cells[index].second);
  }
  // Returns the separator in use (after the first row when it was detected).
  Separator separator() const { return m_separator; }
  // Returns the path of the source.
  const std::string& path() const { return m_source.path(); }

  // Throws FileError at column `column` (from 1; 0: the whole row) of the current row.
  [[noreturn]] void fail(std::size_t column, const std::string& problem) const;

 private:
  bool gatherRow();
  void chooseSeparator();
  void splitSeparated(char separator);
  void splitBlanks();
  void addCell(std::size_t begin, std::size_t column);

  TextSource& m_source;
  Separator m_separator;
  int64_t m_row = 0;
  std::string m_raw;   // the bytes of the current row, line end excluded
  std::string m_text;  // the cells' contents, one after the other
  std::vector<std::pair<uint32_t, uint32_t>> m_cells;  // offset and length in m_text
  std::size_t m_usedSize = 0;
  bool m_sawText = false;  // a row with anything in it was read
  std::size_t m_candidateCounts[3] = {0, 0, 0};  // comma, tab, semicolon outside quotes in the row read
};

// Returns the character of `separator` (',', ';' or '\t'); ' ' for blanks.
char separatorChar(Separator separator);

// Returns `text` as one CSV cell for `separator`: quoted (quotes doubled) when
// it holds the separator or another one a reader might detect (comma, tab,
// semicolon), a quote, a line break, or blanks at either end.
std::string csvCell(std::string_view text, char separator = ',');

}  // namespace velmora
