// SPDX-License-Identifier: GPL-3.0-or-later
#include "runfiles/record_rows.h"

#include <charconv>
#include <string>

#include "base/delimited_reader.h"
#include "base/file_error.h"
#include "base/text_source.h"

namespace velmora::record_rows {

// Checks comma-separated rows through one reader that holds the current row. The header is read
// first; each nextRow() that returns true then sets the row that numberCell() and recordCell()
// look at. Faults are reported with columns counted from 1, hence the index + 1 below.
void readHeader(DelimitedReader& reader, const TextSource& source, std::string_view header) {
  if (!reader.next()) {
    throw FileError(source.path(), 0, 0, "the file is empty; it must start with " + std::string(header));
  }
  std::string given;
  for (std::size_t c = 0; c < reader.usedSize(); ++c) given += (c > 0 ? "," : "") + std::string(reader.cell(c));
  if (given != header) reader.fail(0, "the header must read " + std::string(header));
}

bool nextRow(DelimitedReader& reader, std::size_t columns, std::string_view widthRule) {
  while (reader.next()) {
    if (reader.blank()) continue;
    if (reader.usedSize() > columns) reader.fail(reader.usedSize(), std::string(widthRule));
    // Points at the first missing cell: with six columns and four cells, column 5.
    if (reader.size() < columns) reader.fail(reader.size() + 1, "the row ends early; " + std::string(widthRule));
    return true;
  }
  return false;
}

int32_t numberCell(const DelimitedReader& reader, std::size_t index, int64_t low, int64_t high, const char* what,
                   bool mayBeEmpty) {
  const std::string_view cell = reader.cell(index);
  // An allowed empty cell gives 0 even when `low` is 1, skipping the range check.
  if (cell.empty() && mayBeEmpty) return 0;
  int64_t value = 0;
  auto [ptr, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
  // The end check refuses "12x"; a value too big for 64 bits sets `ec`.
  if (cell.empty() || ec != std::errc() || ptr != cell.data() + cell.size()) {
    reader.fail(index + 1, std::string(what) + " " + quotedForMessage(cell) + " is not a whole number");
  }
  // Compared in 64 bits before narrowing, so 4294967297 cannot pass as 1; `low` and `high` must
  // themselves fit int32_t.
  if (value < low || value > high) {
    reader.fail(index + 1, std::string(what) + " " + std::string(cell) + " is not from " + std::to_string(low) +
                               " to " + std::to_string(high));
  }
  return static_cast<int32_t>(value);
}

int32_t recordCell(const DelimitedReader& reader, int64_t expected) {
  const int32_t record = numberCell(reader, 0, 1, maxRecords, "the record");
  // Repeated and skipped records both fail here: after record 2, only 3 passes.
  if (record != expected) {
    reader.fail(1, "record " + std::to_string(record) + " where record " + std::to_string(expected) +
                       " should follow; the rows list the records in order from 1");
  }
  return record;
}

}  // namespace velmora::record_rows
