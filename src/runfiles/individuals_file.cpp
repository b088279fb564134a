// SPDX-License-Identifier: GPL-3.0-or-later
#include "runfiles/individuals_file.h"

#include <charconv>

#include "base/delimited_reader.h"
#include "base/file_error.h"
#include "base/text_source.h"

namespace velmora {

namespace {

constexpr int64_t maxRecords = 32767;
constexpr int64_t maxPopulationNumber = 10000;
constexpr int64_t maxRegionNumber = 100;
constexpr std::size_t columns = 7;

void appendNumberOrEmpty(std::string& text, int32_t value) {
  if (value > 0) text += std::to_string(value);
}

// Returns cell `index` as a whole number from `low` to `high` (0 for an empty
// cell when `mayBeEmpty`), or throws naming `what`.
int32_t numberCell(const DelimitedReader& reader, std::size_t index, int64_t low, int64_t high, const char* what,
                   bool mayBeEmpty) {
  const std::string_view cell = reader.cell(index);
  if (cell.empty() && mayBeEmpty) return 0;
  int64_t value = 0;
  auto [ptr, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
  if (cell.empty() || ec != std::errc() || ptr != cell.data() + cell.size()) {
    reader.fail(index + 1, std::string(what) + " " + quotedForMessage(cell) + " is not a whole number");
  }
  if (value < low || value > high) {
    reader.fail(index + 1, std::string(what) + " " + std::string(cell) + " is not from " + std::to_string(low) +
                               " to " + std::to_string(high));
  }
  return static_cast<int32_t>(value);
}

std::vector<IndividualRow> parseFrom(TextSource& source) {
  DelimitedReader reader(source, Separator::comma);
  if (!reader.next()) {
    throw FileError(source.path(), 0, 0, "the file is empty; it must start with " + std::string(individualsHeader));
  }
  std::string header;
  for (std::size_t c = 0; c < reader.usedSize(); ++c) header += (c > 0 ? "," : "") + std::string(reader.cell(c));
  if (header != individualsHeader) reader.fail(0, "the header must read " + std::string(individualsHeader));
  std::vector<IndividualRow> rows;
  while (reader.next()) {
    if (reader.blank()) continue;
    if (reader.usedSize() > columns) reader.fail(reader.usedSize(), "a row of the individuals file holds seven cells");
    if (reader.size() < columns) {
      reader.fail(reader.size() + 1, "the row ends early; a row of the individuals file holds seven cells");
    }
    IndividualRow row;
    row.row = reader.row();
    row.record = numberCell(reader, 0, 1, maxRecords, "the record", false);
    const int64_t expected = static_cast<int64_t>(rows.size()) + 1;
    if (row.record != expected) {
      reader.fail(1, "record " + std::to_string(row.record) + " where record " + std::to_string(expected) +
                         " should follow; the rows list the records in order from 1");
    }
    row.individual = reader.cell(1);
    row.population = numberCell(reader, 2, 1, maxPopulationNumber, "the population", false);
    row.populationName = reader.cell(3);
    row.region = numberCell(reader, 4, 1, maxRegionNumber, "the region", true);
    row.regionName = reader.cell(5);
    row.fingerprint = numberCell(reader, 6, 1, maxRecords, "the fingerprint", true);
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

std::string individualsFileText(const std::vector<IndividualRow>& rows) {
  std::string text(individualsHeader);
  text += "\r\n";
  for (const IndividualRow& row : rows) {
    text += std::to_string(row.record) + "," + csvCell(row.individual) + "," + std::to_string(row.population) + "," +
            csvCell(row.populationName) + ",";
    appendNumberOrEmpty(text, row.region);
    text += "," + csvCell(row.regionName) + ",";
    appendNumberOrEmpty(text, row.fingerprint);
    text += "\r\n";
  }
  return text;
}

std::vector<IndividualRow> readIndividualsFile(const std::string& path) {
  TextSource source = TextSource::openFile(path);
  return parseFrom(source);
}

std::vector<IndividualRow> parseIndividualsFile(std::string_view text, const std::string& path) {
  TextSource source = TextSource::fromText(text, path);
  return parseFrom(source);
}

}  // namespace velmora
