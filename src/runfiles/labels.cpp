// SPDX-License-Identifier: GPL-3.0-or-later
#include "runfiles/labels.h"

#include "base/delimited_reader.h"
#include "base/file_error.h"
#include "base/text_source.h"
#include "runfiles/record_rows.h"

namespace velmora {

// Loads a labels table and answers which names belong to a population number. Text from a file or
// from memory goes through parseFrom(), while ready-made records enter by fromRecords(); both
// routes end in checked(), which refuses contradictions and builds the index from population
// number to first record. The lookups rely on that index, so a Labels object should only be filled
// through checked().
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
  record_rows::readHeader(reader, source, labelsHeader);
  while (record_rows::nextRow(reader, 6, "a labels row holds six cells")) {
    LabelRecord record;
    record.row = reader.row();
    // Records must count up from 1 without gaps: with four kept, the next one has to be 5.
    record.record = record_rows::recordCell(reader, static_cast<int64_t>(records.size()) + 1);
    record.individual = reader.cell(1);
    record.populationName = reader.cell(2);
    record.population = record_rows::numberCell(reader, 3, 1, record_rows::maxPopulationNumber, "the population");
    record.regionName = reader.cell(4);
    record.region = record_rows::numberCell(reader, 5, 1, record_rows::maxRegionNumber, "the region");
    records.push_back(std::move(record));
  }
  return checked(std::move(records), source.path());
}

Labels Labels::fromRecords(std::vector<LabelRecord> records, const std::string& path) {
  for (std::size_t i = 0; i < records.size(); ++i) {
    // Overwrites whatever numbers the caller set; index 0 becomes record 1 in row 2, as row 1
    // would be the header.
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
    // emplace() leaves an existing entry alone, so the map keeps the first record of each
    // population and every later one is compared with it. Two different numbers sharing one name
    // are accepted.
    auto [it, inserted] = first.emplace(record.population, i);
    if (inserted) continue;
    const LabelRecord& earlier = records[it->second];
    const std::string where = " than in row " + std::to_string(earlier.row) + " (record " + std::to_string(earlier.record) + ")";
    if (record.populationName != earlier.populationName) {
      throw FileError(path, record.row, 3,
                      "population " + std::to_string(record.population) + " has another name" + where);
    }
    if (record.region != earlier.region || record.regionName != earlier.regionName) {
      // Columns count from 1: 6 is the region number and 5 its name. When both differ, the number
      // is the one pointed at.
      throw FileError(path, record.row, record.region != earlier.region ? 6 : 5,
                        "population " + std::to_string(record.population) + " is in another region" + where);
    }
  }
  Labels labels;
  labels.m_path = path;
  // The index stores positions, not pointers, so it stays valid when the vector is moved.
  labels.m_records = std::move(records);
  labels.m_firstOfPopulation = std::move(first);
  return labels;
}

// The pointer leads into this object's own records and must not outlive it.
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
