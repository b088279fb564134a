// SPDX-License-Identifier: GPL-3.0-or-later
#include "runfiles/labels.h"

#include <charconv>

#include "base/delimited_reader.h"
#include "base/file_error.h"
#include "base/text_source.h"

namespace velmora {

namespace {

constexpr int64_t maxRecords = 32767;
constexpr int64_t maxPopulationNumber = 10000;
constexpr int64_t maxRegionNumber = 100;

// Returns cell `index` as a whole number from `low` to `high`, or throws naming `what`.
int64_t numberCell(const DelimitedReader& reader, std::size_t index, int64_t low, int64_t high, const char* what) {
  const std::string_view cell = reader.cell(index);
  int64_t value = 0;
  auto [ptr, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
  if (cell.empty() || ec != std::errc() || ptr != cell.data() + cell.size()) {
    reader.fail(index + 1, std::string(what) + " " + quotedForMessage(cell) + " is not a whole number");
  }
  if (value < low || value > high) {
    reader.fail(index + 1, std::string(what) + " " + std::string(cell) + " is not from " + std::to_string(low) +
                               " to " + std::to_string(high));
  }
  return value;
}

}  // namespace

Labels Labels::read(const std::string& path) {
  TextSource source = TextSource::openFile(path);
  return parseFrom(source);
}

Labels Labels::parse(std::string_view text, const std::string& path) {
  TextSource source = TextSource::fromText(text, path);
  return parseFrom(source);
}

Labels Labels::parseFrom(TextSource& source) {
  DelimitedReader reader(source, Separator::comma);
  std::vector<LabelRecord> records;
  if (!reader.next()) throw FileError(source.path(), 0, 0, "the file is empty; it must start with " + std::string(labelsHeader));
  {
    std::string header;
    for (std::size_t c = 0; c < reader.usedSize(); ++c) header += (c > 0 ? "," : "") + std::string(reader.cell(c));
    if (header != labelsHeader) reader.fail(0, "the header must read " + std::string(labelsHeader));
  }
  while (reader.next()) {
    if (reader.blank()) continue;
    if (reader.usedSize() > 6) reader.fail(reader.usedSize(), "a labels row holds six cells");
    if (reader.size() < 6) reader.fail(reader.size() + 1, "the row ends early; a labels row holds six cells");
    LabelRecord record;
    record.row = reader.row();
    record.record = numberCell(reader, 0, 1, maxRecords, "the record");
    const int64_t expected = static_cast<int64_t>(records.size()) + 1;
    if (record.record != expected) {
      reader.fail(1, "record " + std::to_string(record.record) + " where record " + std::to_string(expected) +
                         " should follow; the rows list the records in order from 1");
    }
    record.individual = reader.cell(1);
    record.populationName = reader.cell(2);
    record.population = static_cast<int32_t>(numberCell(reader, 3, 1, maxPopulationNumber, "the population"));
    record.regionName = reader.cell(4);
    record.region = static_cast<int32_t>(numberCell(reader, 5, 1, maxRegionNumber, "the region"));
    records.push_back(std::move(record));
  }
  return checked(std::move(records), source.path());
}

Labels Labels::fromRecords(std::vector<LabelRecord> records, const std::string& path) {
  for (std::size_t i = 0; i < records.size(); ++i) {
    records[i].record = static_cast<int64_t>(i) + 1;
    records[i].row = static_cast<int64_t>(i) + 2;
  }
  return checked(std::move(records), path);
}

Labels Labels::checked(std::vector<LabelRecord> records, const std::string& path) {
  // One population number, one name and one region.
  std::map<int32_t, std::size_t> first;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const LabelRecord& record = records[i];
    auto [it, inserted] = first.emplace(record.population, i);
    if (inserted) continue;
    const LabelRecord& earlier = records[it->second];
    const std::string where = " than in row " + std::to_string(earlier.row) + " (record " + std::to_string(earlier.record) + ")";
    if (record.populationName != earlier.populationName) {
      throw FileError(path, record.row, 3,
                      "population " + std::to_string(record.population) + " has another name" + where);
    }
    if (record.region != earlier.region || record.regionName != earlier.regionName) {
      throw FileError(path, record.row, record.region != earlier.region ? 6 : 5,
                        "population " + std::to_string(record.population) + " is in another region" + where);
    }
  }
  Labels labels;
  labels.m_path = path;
  labels.m_records = std::move(records);
  labels.m_firstOfPopulation = std::move(first);
  return labels;
}

const LabelRecord* Labels::firstOfPopulation(int32_t number) const {
  auto it = m_firstOfPopulation.find(number);
  return it == m_firstOfPopulation.end() ? nullptr : &m_records[it->second];
}

const std::string* Labels::populationName(int32_t number) const {
  const LabelRecord* record = firstOfPopulation(number);
  return record ? &record->populationName : nullptr;
}

std::map<int32_t, std::string> Labels::populationNames() const {
  std::map<int32_t, std::string> names;
  for (const auto& [number, index] : m_firstOfPopulation) names.emplace(number, m_records[index].populationName);
  return names;
}

}  // namespace velmora
