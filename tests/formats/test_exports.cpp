// SPDX-License-Identifier: GPL-3.0-or-later
// The exports of a data set (and of any table) to STRUCTURE, GenAlEx and CSV:
// round trips back to the same bytes, missing states, the names a data set
// gets without and with a labels file, and the STRUCTURE file as adegenet
// reads it (expected/adegenet_sites.tsv, made once by expected/make_expected.R).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "formats/data_set_import.h"
#include "formats/data_set_source.h"
#include "formats/importers.h"
#include "runfiles/labels.h"
#include "formats/table_exports.h"
#include "support/formats_test_support.h"

namespace velmora::formats {
namespace {

using testing::crlf;
using testing::dataDir;
using testing::errorOf;
using testing::expectedDir;
using testing::readFile;
using testing::TemporaryDirectory;
using testing::writeFile;

// Returns the export of `table` to `format`.
std::string exportTo(InputFormat format, const MarkerTable& table) {
  // There is no default label, so a compiler that checks switches over enumerations can point here
  // when a format is added.
  switch (format) {
    case InputFormat::genalex: return genalexText(table, "title");
    case InputFormat::csv: return csvText(table);
    case InputFormat::structure: return structureText(table);
  }
  return {};
}

// The path of a case: import the text, convert it to a data set and labels, write both to disk,
// read them back as a table, export that, then import and convert again. The two data sets must
// agree to the byte, so a loss in any of these steps shows.
TEST(RoundTrip, ADataSetInTheImportersFormComesBackByteForByte) {
  struct Case {
    const char* name;
    InputFormat from;
    InputFormat to;
    std::string input;
    // Used twice, for both conversions and for how the data file is read back; a file written with
    // three levels has a region column that a two-level reading would take for something else.
    int levels;
    bool sameLabels;  // STRUCTURE renames populations by their numbers
  } cases[] = {
      {"GenAlEx, three levels", InputFormat::genalex, InputFormat::genalex, readFile(dataDir + "/oaks_genalex.csv"), 3, true},
      // One region now holds both "Oak Hollow"s: the sheet names the second "Oak Hollow_4".
      {"GenAlEx as two levels", InputFormat::genalex, InputFormat::genalex, readFile(dataDir + "/oaks_genalex.csv"), 2, false},
      {"CSV, regions and populations interleaved", InputFormat::csv, InputFormat::csv,
       "ind,pop,region,a,b,c\nx1,P,North,1,0,1\n\"x, 2\",Q,South,0,0,1\nx3,\"R \"\"r\"\"\",North,1,1,1\nx4,P,South,1,0,0\n"
       "x5,P,North,0,1,0\n", 3, true},
      {"CSV, two levels", InputFormat::csv, InputFormat::csv, "ind,pop,a,b\n1,B,1,0\n2,A,0,1\n3,B,1,1\n4,C,0,0\n", 2, true},
      {"STRUCTURE", InputFormat::structure, InputFormat::structure,
       "a b c\n0 0 0\ni1 7 1 0 1\ni1 7 1 0 1\ni2 3 0 1 1\ni2 3 -9 -9 -9\ni3 7 0 0 0\ni3 7 0 0 0\n", 2, false},
      {"CSV to STRUCTURE and back", InputFormat::csv, InputFormat::structure,
       "ind,pop,a,b\n1,B,1,0\n2,A,0,1\n3,B,1,1\n4,C,0,0\n", 2, false},
      {"STRUCTURE to CSV and back", InputFormat::structure, InputFormat::csv,
       "0 0\ni1 7 1 0\ni1 7 1 0\ni2 3 0 1\ni2 3 0 1\n", 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made afresh for each case, so no file of an earlier case can be read by mistake.
    TemporaryDirectory directory;
    const ImportedDataSet first = convertTable(importText(c.from, c.input, "in"), ImportOptions{c.levels, -1});
    writeFile(directory.file("d.dat"), first.dataSet);
    writeFile(directory.file("d.labels.csv"), first.labels);
    const Labels labels = Labels::read(directory.file("d.labels.csv"));
    // No missing-value code is given, so a state other than the two codes in the file would be
    // refused here. The last argument is null because the notes are not checked.
    const MarkerTable table = tableFromDataSet(directory.file("d.dat"), c.levels == 3, std::nullopt, &labels, nullptr);
    const std::string exported = exportTo(c.to, table);
    const ImportedDataSet second = convertTable(importText(c.to, exported, "exported"), ImportOptions{c.levels, -1});
    EXPECT_EQ(second.dataSet, first.dataSet) << exported;
    // Names are lost where the target is STRUCTURE, which writes numbers, and where two
    // populations of one name had to be told apart. The data set itself must match in those cases
    // too.
    if (c.sameLabels) {
      EXPECT_EQ(second.labels, first.labels) << exported;
    }
  }
}

TEST(Export, MissingStatesTakeEachFormatsCode) {
  const MarkerTable table = importFile(InputFormat::csv, dataDir + "/sites_missing.tsv");
  struct Case {
    InputFormat format;
    std::string secondRecord;  // the row (or first row) of s02: South, B, ? 0 1 "" ? 0
  } cases[] = {
      {InputFormat::genalex, "s02,B,-1,0,1,-1,-1,0\r\n"},
      {InputFormat::csv, "s02,B,South,NA,0,1,NA,NA,0\r\n"},
      {InputFormat::structure, "s02 2 -9 0 1 -9 -9 0\r\n"},
  };
  // One record shows the three codes: -1 in GenAlEx, NA in CSV, -9 in STRUCTURE. It also shows
  // where the grouping goes: GenAlEx rows carry the population but not the region, and STRUCTURE
  // writes population B as 2.
  for (const Case& c : cases) {
    SCOPED_TRACE(inputFormatName(c.format));
    const std::string exported = exportTo(c.format, table);
    EXPECT_NE(exported.find(c.secondRecord), std::string::npos) << exported;
    const MarkerTable again = importText(c.format, exported, "exported");
    // The count does not depend on the order of the rows, so it holds for GenAlEx as well.
    EXPECT_EQ(again.missingCount(), 14);
    if (c.format == InputFormat::genalex) continue;  // grouped by population: another order
    EXPECT_EQ(again.states, table.states);
  }
}

TEST(Export, GenAlExGroupsTheIndividualsByPopulation) {
  // The expected first row reads: 2 markers, 5 individuals, 3 populations of 2, 2 and 1, then 2
  // regions of 2 and 3. B stands first because region S appears first, with individuals 1 and 3; A
  // and C follow in N. The names in the second row stand above their sizes, and the title is
  // quoted for its comma.
  const MarkerTable table = importText(InputFormat::csv,
                                       "ind,pop,region,a,b\n1,B,S,1,0\n2,A,N,0,1\n3,B,S,1,1\n4,C,N,0,0\n5,A,N,1,1\n", "in");
  // Regions in order of first appearance (S, N), their populations likewise.
  EXPECT_EQ(genalexText(table, "sheet, 1"), crlf("2,5,3,2,2,1,2,2,3\n"
                                                 "\"sheet, 1\",,,B,A,C,,S,N\n"
                                                 "Ind,Pop,a,b\n"
                                                 "1,B,1,0\n3,B,1,1\n2,A,0,1\n5,A,1,1\n4,C,0,0\n"));
  // A first marker called "region" would turn into a region column.
  const MarkerTable named = importText(InputFormat::genalex, "2,1,1,1\nT,,,A\nInd,Pop,Region,b\n1,A,1,0\n", "in");
  // The replacement m1 comes from the marker's position, while b keeps its name. The sheet spells
  // it "Region", so the clash is found whatever the case of the letters.
  EXPECT_EQ(csvText(named), crlf("individual,population,m1,b\n1,A,1,0\n"));
}

TEST(StructureExport, IsReadByAdegenetAsItIsMeant) {
  // adegenet's read.structure took expected/sites.str as diploid genotypes:
  // a band is two copies of allele 1, no band none, -9 missing.
  const MarkerTable table = importFile(InputFormat::csv, dataDir + "/sites_missing.tsv");
  // Ties the export to the very file adegenet read. If the export changes, the table below no
  // longer speaks for it and both expected files have to be made again.
  EXPECT_EQ(structureText(table), readFile(expectedDir + "/sites.str"));
  std::ifstream in(expectedDir + "/adegenet_sites.tsv");
  std::string line;
  // Counts data lines only, so that it also serves as the index of the individual.
  std::size_t i = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::stringstream stream(line);
    for (std::string field; std::getline(stream, field, '\t');) fields.push_back(field);
    // Has to precede the trace, which already indexes the individuals with i.
    ASSERT_LT(i, table.individuals.size());
    SCOPED_TRACE(table.individuals[i].name);
    // A name, a population and six markers.
    ASSERT_EQ(fields.size(), 8u);
    EXPECT_EQ(fields[0], table.individuals[i].name);
    // Populations count from 0 in the table and from 1 in the file.
    EXPECT_EQ(fields[1], std::to_string(table.individuals[i].population + 1));
    for (std::size_t k = 0; k < 6; ++k) {
      const int8_t state = table.state(i, k);
      EXPECT_EQ(fields[2 + k], state == stateMissing ? "NA" : state == statePresent ? "2" : "0") << "marker " << k + 1;
    }
    ++i;
  }
  // Without this a file that cannot be opened would pass, since the loop would not run once. It
  // also catches a file with too few lines.
  EXPECT_EQ(i, table.individuals.size()) << "expected/adegenet_sites.tsv not read";
  // PLOIDY=2 with ONEROWPERIND=0 says that an individual takes two rows. Settings after these are
  // not compared.
  EXPECT_TRUE(structureSettings(table).starts_with("NUMINDS=14\nNUMLOCI=6\nPLOIDY=2\nMISSING=-9\nONEROWPERIND=0\n"));
}

TEST(DataSetSource, NamesComeFromTheLabelsOrTheNumbers) {
  TemporaryDirectory directory;
  // Region 1: populations 1 and 3 (2 is empty); region 2: population 1.
  writeFile(directory.file("d.dat"), "4 2\n1 0\n1 1 1 0\n2 1 0 1\n1 3 1 1\n1 1 0 0\n");
  std::vector<std::string> notes;
  // The file's columns are region, population, then the states. Population numbers run on across
  // regions: region 1 reaches 3, so population 1 of region 2 becomes pop4.
  const MarkerTable table = tableFromDataSet(directory.file("d.dat"), true, std::nullopt, nullptr, &notes);
  EXPECT_EQ(csvText(table), crlf("individual,population,region,m1,m2\n"
                                 "1,pop1,region1,1,0\n2,pop4,region2,0,1\n3,pop3,region1,1,1\n4,pop1,region1,0,0\n"));
  EXPECT_EQ(notes, (std::vector<std::string>{"population 2 has no individuals and is left out"}));

  // A name two populations of one region share is made unique.
  const std::string header = "record,individual,population_name,population,region_name,region\n";
  // The population column holds the running number, so record 2 has 4 here where the data file has
  // 1.
  writeFile(directory.file("l.csv"), header + "1,a,Same,1,N,1\n2,b,B,4,S,2\n3,c,Same,3,N,1\n4,d,Same,1,N,1\n");
  const Labels labels = Labels::read(directory.file("l.csv"));
  notes.clear();
  const MarkerTable named = tableFromDataSet(directory.file("d.dat"), true, std::nullopt, &labels, &notes);
  // The first population to hold the name keeps it, and the second gets its running number as a
  // suffix. Record 4 belongs to population 1 and so stays "Same".
  EXPECT_EQ(csvText(named), crlf("individual,population,region,m1,m2\n"
                                 "a,Same,N,1,0\nb,B,S,0,1\nc,Same_3,N,1,1\nd,Same,N,0,0\n"));
  // Looks at the last note only, as the one on the empty population 2 may stand before it.
  EXPECT_EQ(notes.back(), "population 3 shares the name \"Same\" with another population of its region and is written as \"Same_3\"");
}

TEST(DataSetSource, ALabelsFileMustDescribeTheDataSet) {
  TemporaryDirectory directory;
  const std::string threeLevel = "2 2\n1 0\n1 1 1 0\n2 1 0 1\n";  // records in region 1 and region 2
  const std::string twoLevel = "2 2\n1 0\n1 1 0\n3 0 1\n";        // records in populations 1 and 3
  const std::string header = "record,individual,population_name,population,region_name,region\n";
  struct Case {
    std::string dataSet;
    std::string labels;
    // The header is row 1, so record 2 is row 3. In the second case both population and region are
    // wrong and column 4 is named, so the population is compared first. The two-level case keeps
    // number 3 although no record is in population 2.
    std::string message;
  } cases[] = {
      {threeLevel, header + "1,a,A,1,,1\n", "l.csv: the labels list 1 records, but the data set "},
      {threeLevel, header + "1,a,A,1,,1\n2,b,A,1,,1\n", "l.csv: row 3, column 4: record 2 is in population 2 of the data set, not in 1"},
      {threeLevel, header + "1,a,A,1,,1\n2,b,B,2,,1\n", "l.csv: row 3, column 6: record 2 is in region 2 of the data set, not in 1"},
      {twoLevel, header + "1,a,A,1,,1\n2,b,B,2,,1\n", "l.csv: row 3, column 4: record 2 is in population 3 of the data set, not in 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.labels);
    writeFile(directory.file("d.dat"), c.dataSet);
    writeFile(directory.file("l.csv"), c.labels);
    const Labels labels = Labels::read(directory.file("l.csv"));
    const std::string message = errorOf(
        [&] { tableFromDataSet(directory.file("d.dat"), c.dataSet == threeLevel, std::nullopt, &labels, nullptr); });
    // Dropping the five characters of "l.csv" from the path leaves the directory and its slash:
    // the message must begin with the full path, not the bare file name.
    EXPECT_EQ(message.substr(0, directory.file("l.csv").size() - 5), directory.path().string() + "/");
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
}

TEST(DataSetSource, TheReadersFaultsNameTheDataFile) {
  TemporaryDirectory directory;
  writeFile(directory.file("d.dat"), "2 2\n1 0\n1 1 -1\n1 0 1\n");
  EXPECT_EQ(errorOf([&] { tableFromDataSet(directory.file("d.dat"), false, std::nullopt, nullptr, nullptr); }),
            directory.file("d.dat") + ": line 3, record 1, marker 2: -1 matches neither the presence code 1 nor the "
                                      "absence code 0 (give --missing-code when the data set marks missing states "
                                      "with a code of its own)");
  // With the missing-value code the same file is a table with one state missing.
  const MarkerTable table = tableFromDataSet(directory.file("d.dat"), false, -1, nullptr, nullptr);
  EXPECT_EQ(table.missingCount(), 1u);
  // Indices count from 0: this is record 1, marker 2, the state refused above.
  EXPECT_EQ(table.state(0, 1), stateMissing);
  // The path appears twice, once as the prefix put before a reader's fault and once in the fault
  // itself.
  EXPECT_EQ(errorOf([&] { tableFromDataSet(directory.file("none.dat"), false, std::nullopt, nullptr, nullptr); }),
            directory.file("none.dat") + ": cannot open " + directory.file("none.dat") + ": No such file or directory");
}

}  // namespace
}  // namespace velmora::formats
