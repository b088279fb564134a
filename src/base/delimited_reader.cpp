// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/delimited_reader.h"

#include <algorithm>
#include <iterator>

#include "base/file_error.h"

namespace velmora {

namespace {

// Returns whether `c` is a blank around cells that `separator` does not use.
inline bool isBlankFor(int c, char separator) { return c == ' ' || (c == '\t' && separator != '\t'); }

// Returns whether `raw` is the start of a UTF-8 byte-order mark, which does not end a cell's start.
inline bool startsByteOrderMark(std::string_view raw) {
  // True while what follows the leading blanks is 0 to 3 bytes that begin the mark. gatherRow()
  // asks after each byte, so a partly read mark counts too.
  const std::size_t start = std::min(raw.find_first_not_of(" \t"), raw.size());
  return raw.size() - start <= 3 && std::string_view("\xEF\xBB\xBF").starts_with(raw.substr(start));
}

}  // namespace

char separatorChar(Separator separator) {
  switch (separator) {
    case Separator::semicolon: return ';';
    case Separator::tab: return '\t';
    case Separator::blanks: return ' ';
    case Separator::comma:
    // While detecting, gatherRow() tests the three candidates itself and does not use this comma;
    // it serves next() for an empty row read before a separator was chosen.
    case Separator::detect: break;
  }
  return ',';
}

std::string csvCell(std::string_view text, char separator) {
  // The reader trims blanks around an unquoted cell, so a name that begins or ends with one keeps
  // it only inside quotes.
  bool quote = !text.empty() && (text.front() == ' ' || text.front() == '\t' || text.back() == ' ' || text.back() == '\t');
  // Every separator a reader might detect is quoted, so that no name can sway the detection.
  for (char c : text) {
    if (c == separator || c == ',' || c == ';' || c == '\t' || c == '"' || c == '\r' || c == '\n') quote = true;
  }
  if (!quote) return std::string(text);
  std::string cell = "\"";
  for (char c : text) {
    // A quote inside the cell is doubled, as splitSeparated() expects: 5" is written as "5""".
    if (c == '"') cell.push_back('"');
    cell.push_back(c);
  }
  cell.push_back('"');
  return cell;
}

DelimitedReader::DelimitedReader(TextSource& source, Separator separator) : m_source(source), m_separator(separator) {}

// Always throws, and the callers rely on it not returning. Column 0 stands for the row as a whole.
void DelimitedReader::fail(std::size_t column, const std::string& problem) const {
  throw FileError(m_source.path(), m_row, static_cast<int64_t>(column), problem);
}

// The steps depend on their order: the row is gathered, a byte-order mark removed, the separator
// chosen, and only then are the cells split. The cells of the previous row are dropped here.
bool DelimitedReader::next() {
  if (!gatherRow()) return false;
  // A byte-order mark belongs to the start of the text: the first byte that
  // is not blank (blank lines and blanks before it change nothing). So a
  // name that starts with those bytes is read alike wherever the first row
  // of a file starts.
  if (!m_sawText) {
    const std::size_t start = m_raw.find_first_not_of(" \t");
    if (start != std::string::npos) {
      m_sawText = true;
      const std::string_view text = std::string_view(m_raw).substr(start);
      if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) {
        fail(0, "the file is UTF-16 text; save it as CSV (UTF-8) or plain text");
      }
      if (text.starts_with("\xEF\xBB\xBF")) m_raw.erase(start, 3);
    }
  }
  // The first row with a byte in it settles the separator for the rest of the source, since
  // m_separator is then no longer `detect`.
  if (m_separator == Separator::detect && !m_raw.empty()) chooseSeparator();
  m_text.clear();
  m_cells.clear();
  m_usedSize = 0;
  if (m_separator == Separator::blanks) {
    splitBlanks();
  } else {
    splitSeparated(separatorChar(m_separator));
  }
  return true;
}

// Collects one row in m_raw without its line end, leaving quotes in place for splitSeparated().
// Line breaks inside a quoted cell belong to the row, so m_row counts rows, which may span several
// lines. An empty line is a row too; false comes only at the end of the source.
bool DelimitedReader::gatherRow() {
  m_raw.clear();
  int c = m_source.peek();
  if (c == -1) return false;
  ++m_row;
  // In blank-separated text a quote is an ordinary character.
  const bool quotes = m_separator != Separator::blanks;
  const bool detecting = m_separator == Separator::detect;
  const char separator = separatorChar(m_separator);
  bool atCellStart = true;
  bool inQuotes = false;
  std::fill(std::begin(m_candidateCounts), std::end(m_candidateCounts), 0);
  std::size_t cellsSoFar = 1;
  for (;;) {
    c = m_source.peek();
    if (c == -1) {
      if (inQuotes) fail(cellsSoFar, "the file ends inside a quoted cell (a closing \" is missing)");
      return true;
    }
    // Checked as the row grows, so that a quote left open cannot pull a large file into memory.
    if (m_raw.size() >= maxRowBytes) fail(0, "the row is longer than 4 MiB");
    m_source.advance();
    if (inQuotes) {
      if (c == '"') {
        if (m_source.peek() == '"') {
          // One quote of the pair is added here and the other by the push below, so both stay in
          // m_raw and splitSeparated() can tell them from a closing quote.
          m_raw.push_back('"');
          m_source.advance();
        } else {
          inQuotes = false;
        }
      }
      m_raw.push_back(static_cast<char>(c));
      continue;
    }
    if (c == '\n') return true;
    // CR LF and a lone CR each end one row.
    if (c == '\r') {
      if (m_source.peek() == '\n') m_source.advance();
      return true;
    }
    m_raw.push_back(static_cast<char>(c));
    if (!quotes) continue;
    // Until the separator is known, each candidate starts a new cell, so a quote after it opens a
    // quoted cell.
    const bool isSeparator = detecting ? (c == ',' || c == '\t' || c == ';') : c == separator;
    if (isSeparator) {
      atCellStart = true;
      ++cellsSoFar;
      // Only characters outside quotes get here: the row "a,b";c;d counts no comma and two
      // semicolons.
      if (detecting) ++m_candidateCounts[c == ',' ? 0 : c == '\t' ? 1 : 2];
    } else if (c == '"' && atCellStart) {
      inQuotes = true;
      atCellStart = false;
    } else if (c != ' ' && (c != '\t' || detecting) && !(!m_sawText && startsByteOrderMark(m_raw))) {
      // Blanks and the bytes of a leading byte-order mark do not reach this line, so a quote after
      // them still opens a quoted cell. After other text a quote is plain, as in 5"x.
      atCellStart = false;
    }
  }
}

void DelimitedReader::chooseSeparator() {
  // Ties go to the comma, then the tab: the forms spreadsheets save most.
  m_separator = Separator::comma;
  // Strict comparisons keep the earlier candidate on a tie: 1 comma, 2 tabs and 2 semicolons
  // choose the tab. A row without candidates stays with the comma.
  if (m_candidateCounts[1] > m_candidateCounts[0]) m_separator = Separator::tab;
  if (m_candidateCounts[2] > m_candidateCounts[0] && m_candidateCounts[2] > m_candidateCounts[1]) {
    m_separator = Separator::semicolon;
  }
}

void DelimitedReader::addCell(std::size_t begin, std::size_t column) {
  const std::size_t length = m_text.size() - begin;
  if (length > maxCellBytes) fail(column, "the cell is longer than 1024 characters");
  if (m_cells.size() == maxCells) fail(column, "the row has more than 65536 cells");
  // Cells are kept as offsets into m_text, which stay valid when the string grows and moves.
  m_cells.emplace_back(static_cast<uint32_t>(begin), static_cast<uint32_t>(length));
  // m_usedSize ends after the last cell that is not empty: a,,b,, has 5 cells, of which 3 are
  // used.
  if (length > 0) m_usedSize = m_cells.size();
}

void DelimitedReader::splitSeparated(char separator) {
  const std::string_view raw = m_raw;
  std::size_t i = 0;
  for (;;) {
    const std::size_t column = m_cells.size() + 1;
    while (i < raw.size() && isBlankFor(raw[i], separator)) ++i;
    const std::size_t begin = m_text.size();
    if (i < raw.size() && raw[i] == '"') {
      // Quoted: gatherRow() kept doubled quotes as two and the closing quote.
      ++i;
      for (;;) {
        if (i >= raw.size()) fail(column, "a quoted cell has no closing \"");
        if (raw[i] == '"') {
          if (i + 1 < raw.size() && raw[i + 1] == '"') {
            m_text.push_back('"');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        m_text.push_back(raw[i++]);
        if (m_text.size() - begin > maxCellBytes) fail(column, "the cell is longer than 1024 characters");
      }
      while (i < raw.size() && isBlankFor(raw[i], separator)) ++i;
      // Only blanks may stand between the closing quote and the separator: "a" ,b is accepted,
      // "a"b is refused.
      if (i < raw.size() && raw[i] != separator) {
        fail(column, "text after the closing quote of a quoted cell: " + quotedForMessage(raw.substr(i, 20)));
      }
    } else {
      std::size_t end = i;
      while (end < raw.size() && raw[end] != separator) ++end;
      // Trims the blanks at the end but keeps those inside, so "New York" stays one cell.
      std::size_t last = end;
      while (last > i && isBlankFor(raw[last - 1], separator)) --last;
      if (last - i > maxCellBytes) fail(column, "the cell is longer than 1024 characters");
      m_text.append(raw.substr(i, last - i));
      i = end;
    }
    addCell(begin, column);
    // If the row is not used up, `i` is at a separator, and another cell follows even when nothing
    // comes after it: a,b, gives three cells. An empty row gives one empty cell.
    if (i >= raw.size()) return;
    ++i;  // the separator
  }
}

// A run of spaces and tabs is one gap, so no cell is empty, blanks at either end add none, and a
// blank row has no cells.
void DelimitedReader::splitBlanks() {
  const std::string_view raw = m_raw;
  std::size_t i = 0;
  for (;;) {
    while (i < raw.size() && (raw[i] == ' ' || raw[i] == '\t')) ++i;
    if (i >= raw.size()) return;
    const std::size_t start = i;
    while (i < raw.size() && raw[i] != ' ' && raw[i] != '\t') ++i;
    if (i - start > maxCellBytes) fail(m_cells.size() + 1, "the cell is longer than 1024 characters");
    const std::size_t begin = m_text.size();
    m_text.append(raw.substr(start, i - start));
    addCell(begin, m_cells.size() + 1);
  }
}

}  // namespace velmora
