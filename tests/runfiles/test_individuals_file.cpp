// SPDX-License-Identifier: GPL-3.0-or-later
// The individuals file: its text, read back to the same rows, and the
// faults the reader names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/file_error.h"
#include "runfiles/individuals_file.h"

namespace velmora {
namespace {

// The constant ends in CR LF, so rows can be appended to it directly. The fault messages quote the
// header without its line end, which is why they cut the last two characters with substr.
const std::string header = "record,individual,population,population_name,region,region_name,fingerprint\r\n";

TEST(IndividualsFile, TextReadsBackToTheSameRows) {
  std::vector<IndividualRow> rows(3);
  // The eighth value is the row number, left at 0 here because it is set when the text is parsed,
  // not written to it.
  rows[0] = {1, "oak 1", 1, "Bern", 1, "North, high", 1, 0};
  rows[1] = {2, "say \"two\"", 2, "", 1, "North, high", 0, 0};
  rows[2] = {3, "", 2, "", 2, "", 2, 0};
  const std::string text = individualsFileText(rows);
  // A cell is quoted only where it must be: the comma in "North, high" and the quotes in the
  // second name, which are doubled, call for it, while the blank in "oak 1" does not. A
  // fingerprint of 0 is written as an empty cell.
  EXPECT_EQ(text, header +
                      "1,oak 1,1,Bern,1,\"North, high\",1\r\n"
                      "2,\"say \"\"two\"\"\",2,,1,\"North, high\",\r\n"
                      "3,,2,,2,,2\r\n");
  const std::vector<IndividualRow> read = parseIndividualsFile(text, "who.csv");
  // The loop indexes both vectors, so a differing size has to end the test here.
  ASSERT_EQ(read.size(), rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(read[r].record, rows[r].record);
    EXPECT_EQ(read[r].individual, rows[r].individual);
    EXPECT_EQ(read[r].population, rows[r].population);
    EXPECT_EQ(read[r].populationName, rows[r].populationName);
    EXPECT_EQ(read[r].region, rows[r].region);
    EXPECT_EQ(read[r].regionName, rows[r].regionName);
    EXPECT_EQ(read[r].fingerprint, rows[r].fingerprint);
    // Rows count from 1 and the header is row 1, so index 0 comes from row 2 and index 2 from row
    // 4.
    EXPECT_EQ(read[r].row, static_cast<int64_t>(r) + 2);
  }
}

TEST(IndividualsFile, TwoLevelRowsHaveNoRegion) {
  // Six commas make the seven cells; the empty region and fingerprint cells are read as 0. A
  // fingerprint cell that spells out 0 is refused, as the cases below show.
  const std::vector<IndividualRow> read = parseIndividualsFile(header + "1,,3,,,,\r\n", "who.csv");
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].region, 0);
  EXPECT_EQ(read[0].fingerprint, 0);
}

TEST(IndividualsFile, FaultsNameTheirPlace) {
  struct Case {
    const char* name;
    std::string text;
    std::string message;
  } cases[] = {
      {"empty", "", "who.csv: the file is empty; it must start with " + header.substr(0, header.size() - 2)},
      {"a labels header", "record,individual,population_name,population,region_name,region\r\n",
       "who.csv: row 1: the header must read " + header.substr(0, header.size() - 2)},
      {"records out of order", header + "2,,1,,,,1\r\n",
       "who.csv: row 2, column 1: record 2 where record 1 should follow; the rows list the records in order from 1"},
      {"a population that is no number", header + "1,,x,,,,1\r\n",
       "who.csv: row 2, column 3: the population \"x\" is not a whole number"},
      {"no population", header + "1,,,,,,1\r\n", "who.csv: row 2, column 3: the population \"\" is not a whole number"},
      {"a fingerprint of 0", header + "1,,1,,,,0\r\n", "who.csv: row 2, column 7: the fingerprint 0 is not from 1 to 32767"},
      {"a short row", header + "1,,1,,\r\n",
       "who.csv: row 2, column 6: the row ends early; a row of the individuals file holds seven cells"},
      {"a long row", header + "1,,1,,,,1,9\r\n", "who.csv: row 2, column 8: a row of the individuals file holds seven cells"},
  };
  // A row of the wrong length is faulted at the first column that is absent or extra: five cells
  // give column 6, eight give column 8.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      parseIndividualsFile(c.text, "who.csv");
      // The failure is not fatal, so the remaining cases still run.
      ADD_FAILURE() << "no error";
    } catch (const FileError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace velmora
