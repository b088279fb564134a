// SPDX-License-Identifier: GPL-3.0-or-later
// The labels file: read back as the import writes it, and refused, by row and
// column, when it could give a population two names.
#include <gtest/gtest.h>

#include <string>

#include "runfiles/labels.h"
#include "support/formats_test_support.h"

namespace velmora::formats {
namespace {

using testing::crlf;
using testing::dataDir;
using testing::errorOf;

TEST(Labels, ReadsTheNamesBehindTheNumbers) {
  const Labels labels = Labels::read(dataDir + "/prepared/oaks.labels.csv");
  // The test goes on to index the third record, so a wrong count must stop it first.
  ASSERT_EQ(labels.records().size(), 24u);
  const LabelRecord& third = labels.records()[2];
  EXPECT_EQ(third.record, 3);
  // The quotes are part of the name; the quoting of the CSV cell is gone by now.
  EXPECT_EQ(third.individual, "Q \"three\"");
  EXPECT_EQ(third.populationName, "Oak Hollow");
  EXPECT_EQ(third.regionName, "Hilltop");
  EXPECT_EQ(third.region, 1);
  // The header takes row 1, so record 3 stands in row 4.
  EXPECT_EQ(third.row, 4);
  // Populations 1 and 4 share the name "Oak Hollow" and stay two entries: the number identifies a
  // population, and a name may repeat.
  const std::map<int32_t, std::string> names = labels.populationNames();
  EXPECT_EQ(names, (std::map<int32_t, std::string>{
                       {1, "Oak Hollow"}, {2, "Beech, North"}, {3, "Ridge"}, {4, "Oak Hollow"}, {5, "Riverside"}}));
  // The lookup gives a pointer so that a number absent from the file can be told from an empty
  // name; 6 gives null below.
  ASSERT_NE(labels.populationName(4), nullptr);
  EXPECT_EQ(labels.firstOfPopulation(4)->record, 16);
  EXPECT_EQ(labels.populationName(6), nullptr);
}

TEST(Labels, MalformedFilesNameRowAndColumn) {
  const std::string header = "record,individual,population_name,population,region_name,region\n";
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {"", "l.csv: the file is empty; it must start with record,individual,population_name,population,region_name,region"},
      {"record,individual,population,population_name,region_name,region\n",
       "l.csv: row 1: the header must read record,individual,population_name,population,region_name,region"},
      {header + "2,a,A,1,,1\n", "l.csv: row 2, column 1: record 2 where record 1 should follow; the rows list the records in order from 1"},
      {header + "1,a,A,x,,1\n", "l.csv: row 2, column 4: the population \"x\" is not a whole number"},
      {header + "1,a,A,0,,1\n", "l.csv: row 2, column 4: the population 0 is not from 1 to 10000"},
      {header + "1,a,A,1,,101\n", "l.csv: row 2, column 6: the region 101 is not from 1 to 100"},
      {header + "1,a,A,1,\n", "l.csv: row 2, column 6: the row ends early; a labels row holds six cells"},
      {header + "1,a,A,1,,1,x\n", "l.csv: row 2, column 7: a labels row holds six cells"},
      {header + "1,a,A,1,,1\n2,b,B,1,,1\n", "l.csv: row 3, column 3: population 1 has another name than in row 2 (record 1)"},
      {header + "1,a,A,1,N,1\n2,b,A,1,N,2\n", "l.csv: row 3, column 6: population 1 is in another region than in row 2 (record 1)"},
      {header + "1,a,A,1,N,1\n2,b,A,1,S,1\n", "l.csv: row 3, column 5: population 1 is in another region than in row 2 (record 1)"},
  };
  // The whole message is compared, so path, row, column and wording are all fixed. In the last
  // three cases population 1 was set by record 1 in row 2, and the fault is put on the later row
  // 3, at the column that differs: 3 for its name, 5 for the region name, 6 for the region number.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(errorOf([&] { Labels::parse(c.text, "l.csv"); }), c.message);
  }
  // Blank rows (a spreadsheet's) and CR LF line ends change nothing.
  EXPECT_EQ(Labels::parse(crlf(header + "1,a,A,1,,1\n\n2,b,A,1,,1\n\n"), "l.csv").records().size(), 2u);
}

TEST(Labels, RecordsHeldInMemoryAreCheckedAsAFileIs) {
  // The record and row numbers are not set here; fromRecords gives them by position. Each record
  // has the individual "i", so repeated individual names are accepted.
  auto record = [](std::string population, int32_t number, int32_t region) {
    LabelRecord r;
    r.individual = "i";
    r.populationName = std::move(population);
    r.population = number;
    r.region = region;
    return r;
  };
  // The third record repeats population 1 with the same name and region, which is allowed; only a
  // contradiction is refused.
  const Labels labels = Labels::fromRecords({record("A", 1, 1), record("B", 2, 1), record("A", 1, 1)}, "names");
  ASSERT_EQ(labels.records().size(), 3u);
  EXPECT_EQ(labels.records()[2].record, 3);
  // Rows are numbered as if a header stood above the records, so the third record gets row 4 and
  // messages read as they do for a file.
  EXPECT_EQ(labels.records()[2].row, 4);
  // The second argument stands in for the path and opens the fault messages below.
  EXPECT_EQ(labels.path(), "names");
  EXPECT_EQ(labels.populationNames(), (std::map<int32_t, std::string>{{1, "A"}, {2, "B"}}));
  // The second record would be in row 3 of a file, and the name it contradicts in row 2.
  EXPECT_EQ(errorOf([&] { Labels::fromRecords({record("A", 1, 1), record("B", 1, 1)}, "names"); }),
            "names: row 3, column 3: population 1 has another name than in row 2 (record 1)");
  EXPECT_EQ(errorOf([&] { Labels::fromRecords({record("A", 1, 1), record("A", 1, 2)}, "names"); }),
            "names: row 3, column 6: population 1 is in another region than in row 2 (record 1)");
}

}  // namespace
}  // namespace velmora::formats
