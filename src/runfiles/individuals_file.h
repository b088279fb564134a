// SPDX-License-Identifier: GPL-3.0-or-later
// The individuals file of a run: who is who. One row per record of the data
// set, CR LF, after a header:
//
//   record,individual,population,population_name,region,region_name,fingerprint
//
// record: the record number in the data set; individual: its label;
// population: its running number, as the population files number it;
// region: its number, empty in a two-level run; fingerprint: its number in
// the distance and population files, empty for an individual the
// missing-data filter left out. The name columns are empty without a labels
// file. velmora-prep writes it (--individuals-file); the analyses of single
// individuals read it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

struct IndividualRow {
  int32_t record = 0;
  std::string individual;
  int32_t population = 0;
  std::string populationName;
  int32_t region = 0;  // 0: a two-level run
  std::string regionName;
  int32_t fingerprint = 0;  // 0: left out by the missing-data filter
  int64_t row = 0;          // the row of the file, for messages (2 for the first record)
};

// The header row, without its line end.
inline constexpr std::string_view individualsHeader =
    "record,individual,population,population_name,region,region_name,fingerprint";

// Returns the text of the individuals file of `rows` (CR LF after every line).
std::string individualsFileText(const std::vector<IndividualRow>& rows);

// Returns the rows of the individuals file at `path`. Throws FileError
// naming the row and column of anything malformed: a wrong header, records
// out of order or repeated, a number that is no number, a row of the wrong width.
std::vector<IndividualRow> readIndividualsFile(const std::string& path);
// Returns the rows of an individuals file held in `text`; `path` names it in messages.
std::vector<IndividualRow> parseIndividualsFile(std::string_view text, const std::string& path);

}  // namespace velmora
