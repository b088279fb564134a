// SPDX-License-Identifier: GPL-3.0-or-later
#include "runfiles/individuals_file.h"

#include "base/delimited_reader.h"
#include "base/text_source.h"
#include "runfiles/record_rows.h"

namespace velmora {

namespace {

using record_rows::maxPopulationNumber;
using record_rows::maxRecords;
using record_rows::maxRegionNumber;
using record_rows::numberCell;

// Turns individuals' rows into comma-separated text and such text back into rows. The two public
// readers differ only in their text source and share parseFrom(), which checks the header and then
// builds one row at a time until nextRow() reports the end. Writer and parser must keep the same
// column order.
constexpr std::size_t columns = 7;

// Zero stands for "none" and adds nothing, so the separators meet; a row without a fingerprint
// ends in a comma.
void appendNumberOrEmpty(std::string& text, int32_t value) {
  if (value > 0) text += std::to_string(value);
}

std::vector<IndividualRow> parseFrom(TextSource& source) {
  DelimitedReader reader(source, Separator::comma);
  record_rows::readHeader(reader, source, individualsHeader);
  std::vector<IndividualRow> rows;
  while (record_rows::nextRow(reader, columns, "a row of the individuals file holds seven cells")) {
    IndividualRow row;
    row.row = reader.row();
    // The expected number follows from the rows already kept: after two rows the next record must
    // be 3.
    row.record = record_rows::recordCell(reader, static_cast<int64_t>(rows.size()) + 1);
    row.individual = reader.cell(1);
    row.population = numberCell(reader, 2, 1, maxPopulationNumber, "the population");
    row.populationName = reader.cell(3);
    // The final `true` is given just for region and fingerprint, the two number cells the writer
    // may leave empty; the row then holds 0.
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
