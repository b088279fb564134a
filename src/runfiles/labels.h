// SPDX-License-Identifier: GPL-3.0-or-later
// The labels file of a data set: the names behind its numbers.
//
//   record,individual,population_name,population,region_name,region
//
// one row per record of the data set, in its order: the individual's name,
// its population's name and running number (as the population files number
// it), its region's name ("" when none) and number. An import writes it
// beside the data set; the exports and the analyses read it to show names.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class TextSource;

struct LabelRecord {
  int64_t record = 0;  // from 1
  std::string individual;
  std::string populationName;
  int32_t population = 0;  // the running number
  std::string regionName;
  int32_t region = 0;
  int64_t row = 0;  // the row of the labels file, for messages
};

class Labels {
 public:
  Labels() = default;

  // Returns the labels file at `path`. Throws FileError naming the row and
  // column of anything malformed: a wrong header, records out of order, or
  // one population number with two names or two regions.
  static Labels read(const std::string& path);
  // Returns the labels file held in `text`; `path` names it in messages.
  static Labels parse(std::string_view text, const std::string& path);
  // Returns the labels of `records` (numbered 1, 2, ... in order, their
  // rows counted from 2 as a file's would be), checked as a file is; `path`
  // names them in messages. Throws FileError.
  static Labels fromRecords(std::vector<LabelRecord> records, const std::string& path);

  // Returns the path it was read from.
  const std::string& path() const { return m_path; }
  // Returns the records in data set order.
  const std::vector<LabelRecord>& records() const { return m_records; }
  // Returns the record that first names population `number`, or nullptr when none does.
  const LabelRecord* firstOfPopulation(int32_t number) const;
  // Returns the name of population `number`, or nullptr when no record names it.
  const std::string* populationName(int32_t number) const;
  // Returns every population number with its name, in ascending number.
  std::map<int32_t, std::string> populationNames() const;

 private:
  static Labels parseFrom(TextSource& source);
  static Labels checked(std::vector<LabelRecord> records, const std::string& path);

  std::string m_path;
  std::vector<LabelRecord> m_records;
  std::map<int32_t, std::size_t> m_firstOfPopulation;  // population number -> index of its first record
};

// The header row of a labels file, without its line end.
inline constexpr std::string_view labelsHeader = "record,individual,population_name,population,region_name,region";

}  // namespace velmora
