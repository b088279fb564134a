// SPDX-License-Identifier: GPL-3.0-or-later
// The three importers and the data sets they make: what a good input gives
// (numbers, names, missing states, the kinds of data set), and what every
// malformed input is told, by file, row and column.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/data_set_import.h"
#include "formats/importers.h"
#include "support/formats_test_support.h"

namespace velmora::formats {
namespace {

using testing::crlf;
using testing::dataDir;
using testing::errorOf;
using testing::readFile;

// Returns the first `count` lines of `text`, line ends included.
std::string firstLines(const std::string& text, int count) {
  // `end` holds the position just past the last line end found, and each search starts from there.
  // With "a\nb\nc" and a count of 2 it goes from 0 to 2 to 4, so the first four characters,
  // "a\nb\n", are returned.
  std::size_t end = 0;
  for (int i = 0; i < count && end != std::string::npos; ++i) {
    end = text.find('\n', end);
    // Stepping past the line end keeps it in the result and makes the next search find the
    // following one. The test must come first: npos + 1 wraps round to 0, and the loop would start
    // again at the beginning of the text.
    if (end != std::string::npos) ++end;
  }
  // When the text has fewer lines than asked for, `end` is npos here and the whole text comes
  // back.
  return text.substr(0, end);
}

// Returns the data set that `text`, read as `format`, becomes under `options`.
ImportedDataSet imported(InputFormat format, std::string_view text, ImportOptions options = {}) {
  // The name "in.csv" is the one that the expected messages below begin with. Reading and
  // converting are two steps, and the options reach only the second, so a limit that depends on
  // the number of levels shows up in convertTable and not in importText.
  return convertTable(importText(format, text, "in.csv"), options);
}

// Runs the whole path from a file on disk to the two output texts, first with default options and
// then with two levels forced. The middle part looks into the parsed table, so that a failure
// there tells a reading fault from a fault of numbering or writing.
TEST(GenAlExImport, TheSheetBecomesTheDataSetAndItsLabels) {
  // Two regions; "Oak Hollow" in both is two populations; quoted names with a comma and quotes.
  const ImportedDataSet result =
      importDataSet(InputFormat::genalex, dataDir + "/oaks_genalex.csv", ImportOptions{});
  // Both texts are compared whole, so a change of spacing, line ends, numbering or order of rows
  // fails here even where the checks of single fields below still pass.
  EXPECT_EQ(result.dataSet, readFile(dataDir + "/prepared/oaks.dat"));
  EXPECT_EQ(result.labels, readFile(dataDir + "/prepared/oaks.labels.csv"));
  const MarkerTable& table = result.table;
  // This is an ASSERT because the lines below index into the vector; going on with too few
  // individuals would read beyond its end. The same holds for the populations.
  ASSERT_EQ(table.individuals.size(), 24u);
  EXPECT_EQ(table.markerCount, 10);
  EXPECT_EQ(table.markerNames.front(), "L01");
  // In the table the name has its inner quotes as plain characters, without the quoting that a CSV
  // cell needs around them.
  EXPECT_EQ(table.individuals[2].name, "Q \"three\"");
  ASSERT_EQ(table.populations.size(), 5u);
  EXPECT_EQ(table.populations[1].name, "Beech, North");
  // A name alone does not identify a population. Entries 0 and 3 share a name and differ in
  // region, and they must stay two entries; merging by name would leave four populations instead
  // of five.
  EXPECT_EQ(table.populations[0].name, table.populations[3].name);
  EXPECT_NE(table.populations[0].region, table.populations[3].region);
  EXPECT_TRUE(result.numbering.threeLevel);
  // The running number goes on across the regions, while the population number starts again at 1
  // in each. The first region holds three populations and the second two, which gives 1, 2, 3 and
  // then 1, 2.
  EXPECT_EQ(result.numbering.running, (std::vector<int32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(result.numbering.population, (std::vector<int32_t>{1, 2, 3, 1, 2}));
  EXPECT_EQ(importSummary(result),
            "24 individuals, 10 markers, 2 regions, 5 populations: a three-level data set; no missing states.");

  // Two levels: one region, the populations numbered overall, no region names.
  const ImportedDataSet twoLevel =
      importDataSet(InputFormat::genalex, dataDir + "/oaks_genalex.csv", ImportOptions{2, -1});
  // With two levels forced, the regions of the sheet no longer count for the numbering, so the
  // population numbers equal the running ones.
  EXPECT_FALSE(twoLevel.numbering.threeLevel);
  EXPECT_EQ(twoLevel.numbering.population, (std::vector<int32_t>{1, 2, 3, 4, 5}));
  // The header gives individuals before markers, "24 10", where the sheet's row 1 begins with
  // "10,24". A two-level row has no region number: the third line is population 1 followed by its
  // 10 states, 11 values in all.
  EXPECT_EQ(firstLines(twoLevel.dataSet, 3), "24 10\r\n1 0\r\n1 1 1 1 1 0 1 0 0 0 1\r\n");
  // The region columns of the labels stay in place at two levels, with an empty name and region 1,
  // so the file has the same six columns whatever the number of levels.
  EXPECT_EQ(firstLines(twoLevel.labels, 2),
            "record,individual,population_name,population,region_name,region\r\n1,Q1,Oak Hollow,1,,1\r\n");
}

// Builds the variant from the ordinary sheet by changing row 1 alone, and expects the same two
// outputs as from the unchanged sheet.
TEST(GenAlExImport, AnEmptyCellBeforeNRegReadsAsNone) {
  // Row 1 "...,nP,,nReg,r1,..." as some sheets write it, with row 2's empty cell before the region names.
  const std::string sheet = readFile(dataDir + "/oaks_genalex.csv");
  // These are 10 markers, 24 individuals and 5 populations of 5, 4, 6, 4 and 5 (24 in all), then 2
  // regions of 15 and 9. The first region is the first three populations, 5 + 4 + 6 = 15, and the
  // second is the other two, 4 + 5 = 9.
  const std::string before = "10,24,5,5,4,6,4,5,2,15,9";
  // The next line cuts the sheet by the length of `before`. If the sheet began otherwise, the cut
  // would fall in the wrong place, so the test stops here.
  ASSERT_TRUE(sheet.starts_with(before));
  // The extra comma makes column 9 empty and moves nReg from column 9 to 10 and the region sizes
  // from columns 10 and 11 to 11 and 12. The names in row 2 stay where they were.
  const std::string withGap = "10,24,5,5,4,6,4,5,,2,15,9" + sheet.substr(before.size());
  const ImportedDataSet result = imported(InputFormat::genalex, withGap);
  EXPECT_EQ(result.dataSet, readFile(dataDir + "/prepared/oaks.dat"));
  EXPECT_EQ(result.labels, readFile(dataDir + "/prepared/oaks.labels.csv"));
}

// Reads one file three ways: with the defaults, with another missing code, and with two levels.
// The interleaving of the regions matters, because only then do the numbering within regions, the
// running numbering and the order of first appearance differ from one another.
TEST(CsvImport, RegionsInterleavedWithMissingStates) {
  // North: A and C; South: B and A (another A). Regions and populations in
  // order of first appearance; NA, empty, -1 and ? are all missing.
  const ImportedDataSet result = importDataSet(InputFormat::csv, dataDir + "/sites_missing.tsv", ImportOptions{});
  // Each row holds the region, the population within the region and 6 states. Rows keep the order
  // of the input and are not sorted by region, so the first two numbers jump between 1 1, 2 1, 1 2
  // and 2 2.
  EXPECT_EQ(result.dataSet, crlf("14 6\n1 0\n"
                                 "1 1 0 0 0 0 0 0\n"
                                 "2 1 -1 0 1 -1 -1 0\n"
                                 "1 2 1 -1 -1 1 1 0\n"
                                 "2 2 1 0 -1 1 -1 1\n"
                                 "1 1 1 0 0 1 0 1\n"
                                 "1 1 0 1 0 0 0 0\n"
                                 "2 1 1 1 1 1 -1 0\n"
                                 "1 2 0 0 0 -1 0 1\n"
                                 "2 2 1 1 0 -1 0 1\n"
                                 "1 1 1 1 1 1 0 1\n"
                                 "1 1 0 0 0 -1 0 0\n"
                                 "2 2 1 1 1 0 -1 0\n"
                                 "2 1 -1 1 1 1 1 1\n"
                                 "1 1 0 -1 1 0 0 0\n"));
  // The population column here is the running number, which goes region by region: North's A and C
  // are 1 and 2, then South's B and A are 3 and 4. So s02 in B has 3, although B is the second
  // population to appear.
  EXPECT_EQ(firstLines(result.labels, 5),
            crlf("record,individual,population_name,population,region_name,region\n"
                 "1,s01,A,1,North,1\n2,s02,B,3,South,2\n3,s03,C,2,North,1\n4,s04,A,4,South,2\n"));
  // The 84 is 14 individuals times 6 markers. That 14 states are missing as well is chance: the -1
  // entries in the rows above add up to 14, spread over nine of the rows.
  EXPECT_EQ(importSummary(result),
            "14 individuals, 6 markers, 2 regions, 4 populations: a three-level data set; 14 missing states of 84, "
            "written as -1 (give velmora-prep --missing-code -1).");

  // The first option is the number of levels, and 0 leaves it to the table, which has regions and
  // so becomes three-level. The second is the code written for a missing state.
  const ImportedDataSet coded = importDataSet(InputFormat::csv, dataDir + "/sites_missing.tsv", ImportOptions{0, 9});
  // Only the missing states change with the code. The second individual, "2 1 -1 0 1 -1 -1 0"
  // above, is now "2 1 9 0 1 9 9 0".
  EXPECT_EQ(firstLines(coded.dataSet, 4), crlf("14 6\n1 0\n1 1 0 0 0 0 0 0\n2 1 9 0 1 9 9 0\n"));

  // Two levels: populations numbered overall in order of first appearance.
  const ImportedDataSet twoLevel = importDataSet(InputFormat::csv, dataDir + "/sites_missing.tsv", ImportOptions{2, -1});
  // Without regions the order of appearance alone decides, so B is now 2 and C is 3, the reverse
  // of their running numbers in the three-level labels. South's A remains a population of its own,
  // number 4, apart from North's A.
  EXPECT_EQ(firstLines(twoLevel.dataSet, 6),
            crlf("14 6\n1 0\n1 0 0 0 0 0 0\n2 -1 0 1 -1 -1 0\n3 1 -1 -1 1 1 0\n4 1 0 -1 1 -1 1\n"));
}

// A row of names or recessive alleles has M values and an individual's row has M + 2, here 3 and
// 5, so the widths tell how many optional rows come first. Two such rows are names and then
// alleles, even where the names are "1 2 3". A single one is judged by its values: "-9 1 0" is
// taken as alleles, "m1 2 m3" as names.
TEST(StructureImport, TheWidthsOfTheFirstRowsTellTheOptionalRows) {
  // Three individuals a, b, c of three markers; the rows before them and the
  // rows per individual vary as the files in circulation vary.
  struct Case {
    // Shown by SCOPED_TRACE when a case fails, since all cases share the same assertions.
    const char* name;
    std::string text;
    // Empty for the inputs without a row of names. This is the only result that may differ between
    // the cases; the data set and the labels must be the same for all of them.
    std::vector<std::string> markerNames;
  } cases[] = {
      {"names, recessive alleles, second rows repeating",
       "m1 m2 m3\n0 0 0\na 4 1 0 -9\na 4 1 0 -9\nb 2 0 1 1\nb 2 0 1 1\nc 4 1 1 0\nc 4 1 1 0\n", {"m1", "m2", "m3"}},
      {"names, recessive alleles, second rows -9",
       "m1 m2 m3\n0 0 0\na 4 1 0 -9\na 4 -9 -9 -9\nb 2 0 1 1\nb 2 -9 -9 -9\nc 4 1 1 0\nc 4 -9 -9 -9\n", {"m1", "m2", "m3"}},
      {"names and recessive alleles of numbers, one row each", "1 2 3\n0 0 0\na 4 1 0 -9\nb 2 0 1 1\nc 4 1 1 0\n",
       {"1", "2", "3"}},
      {"recessive alleles alone, CR LF, both second-row codings",
       "0 0 0\r\na 4 1 0 -9\r\na 4 1 0 -9\r\nb 2 0 1 1\r\nb 2 -9 -9 -9\r\nc 4 1 1 0\r\nc 4 1 1 0\r\n", {}},
      {"recessive alleles of 0, 1 and -9, one row each", "-9 1 0\na 4 1 0 -9\nb 2 0 1 1\nc 4 1 1 0\n", {}},
      {"names alone, two rows each", "m1 m2 m3\na 4 1 0 -9\na 4 -9 -9 -9\nb 2 0 1 1\nb 2 0 1 1\nc 4 1 1 0\nc 4 -9 -9 -9\n",
       {"m1", "m2", "m3"}},
      {"names alone, one a number that is no allele", "m1 2 m3\na 4 1 0 -9\nb 2 0 1 1\nc 4 1 1 0\n", {"m1", "2", "m3"}},
      {"neither row, two rows each", "a 4 1 0 -9\na 4 1 0 -9\nb 2 0 1 1\nb 2 -9 -9 -9\nc 4 1 1 0\nc 4 1 1 0\n", {}},
      {"neither row, one row each", "a 4 1 0 -9\nb 2 0 1 1\nc 4 1 1 0\n", {}},
      {"neither row, one row each, tabs and blank lines", "\na\t4\t1\t0\t-9\n\nb\t2\t0\t1\t1\nc\t4\t1\t1\t0\n\n", {}},
      {"one row for some, two for others", "0 0 0\na 4 1 0 -9\nb 2 0 1 1\nb 2 -9 -9 -9\nc 4 1 1 0\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared outside the assertion because the statement given to ASSERT_NO_THROW has a scope of
    // its own, and the checks after it need the result.
    ImportedDataSet result;
    // The streamed part is evaluated only on failure. It runs the import a second time to show the
    // message of the exception, which the assertion itself would not tell for every type. A
    // failure ends the test, so later cases do not run.
    ASSERT_NO_THROW(result = imported(InputFormat::structure, c.text)) << errorOf([&] { imported(InputFormat::structure, c.text); });
    // The populations are called 4 and 2 in the input and are renumbered in order of appearance,
    // so a, b and c are in 1, 2 and 1. The two rows of an individual become one, and -9 is written
    // as the missing code -1.
    EXPECT_EQ(result.dataSet, crlf("3 3\n1 0\n1 1 0 -1\n2 0 1 1\n1 1 1 0\n"));
    // The number given in the input survives as the name of the population: "4" has number 1 and
    // "2" has number 2. As there are no regions, the region name is empty and the region is 1.
    EXPECT_EQ(result.labels, crlf("record,individual,population_name,population,region_name,region\n"
                                  "1,a,4,1,,1\n2,b,2,2,,1\n3,c,4,1,,1\n"));
    EXPECT_EQ(result.table.markerNames, c.markerNames);
  }
}

TEST(StructureImport, NumericLabelsWithoutOptionalRowsAreIndividuals) {
  // Rows as wide as an individual's are individuals, whatever they hold: a
  // first row "1 1 1 0" is individual 1, not a row of marker names or alleles.
  const std::string text = "1 1 1 0\n1 1 1 0\n2 1 0 -9\n3 2 1 1\n3 2 -9 -9\n";
  // Five rows make three individuals. Rows 1 and 2 repeat each other, row 3 stands alone, and row
  // 5 is the second row of individual 3 with -9 throughout. Each row has 4 values, hence 2
  // markers.
  const ImportedDataSet result = imported(InputFormat::structure, text);
  EXPECT_EQ(result.dataSet, crlf("3 2\n1 0\n1 1 0\n1 0 -1\n2 1 1\n"));
  // Had the first row been taken for names, four would stand here and the individual "1" would
  // have lost a row.
  EXPECT_TRUE(result.table.markerNames.empty());
  // STRUCTURE has no regions; three levels put every population into region 1.
  EXPECT_EQ(imported(InputFormat::structure, text, {3, -1}).dataSet, crlf("3 2\n1 0\n1 1 1 0\n1 1 0 -1\n1 2 1 1\n"));
}

// Compares the separators, line ends, quoting and padding across all three formats against one
// expected data set, so a change in how rows and cells are split shows up in the case whose form
// it breaks.
TEST(Import, SpreadsheetFormsReadAlike) {
  // Each input is one small table written the ways spreadsheets save it.
  struct Case {
    const char* name;
    InputFormat format;
    // The second individual lacks its second state in every case, written as the format allows: -1
    // in GenAlEx, NA, an empty cell or ? in CSV, and -9 in STRUCTURE.
    std::string text;
  } cases[] = {
      {"GenAlEx, comma, CR LF", InputFormat::genalex, "2,3,2,2,1\r\nT,,,A,B\r\nInd,Pop,x,y\r\n1,A,1,0\r\n2,A,0,-1\r\n3,B,1,1\r\n"},
      {"GenAlEx, semicolons, trailing cells, byte-order mark", InputFormat::genalex,
       "\xEF\xBB\xBF" "2;3;2;2;1;;;\r\nT;;;A;B;;;\r\nInd;Pop;x;y;;;;\r\n1;A;1;0;;;;\r\n2;A;0;-1;;;;\r\n3;B;1;1;;;;\r\n;;;;;;;\r\n"},
      {"GenAlEx, tabs, quoted cells, CR alone", InputFormat::genalex,
       "2\t3\t2\t2\t1\r\"T\"\t\t\t\"A\"\t\"B\"\r\"Ind\"\t\"Pop\"\t\"x\"\t\"y\"\r\"1\"\t\"A\"\t1\t0\r2\t\"A\"\t0\t-1\r3\tB\t1\t1\r"},
      {"CSV, comma, missing as NA", InputFormat::csv, "ind,pop,x,y\n1,A,1,0\n2,A,0,NA\n3,B,1,1\n"},
      {"CSV, semicolons, blanks around cells, blank rows", InputFormat::csv,
       "\n ind ; pop ; x ; y \n\n1 ; A ; 1 ; 0\n2;A;0;\n\n3;B;1;1\n\n"},
      {"CSV, tabs, quoted header with a line break", InputFormat::csv, "\"the\nind\"\tpop\tx\ty\r\n1\tA\t1\t0\r\n2\tA\t0\t?\r\n3\tB\t1\t1\r\n"},
      {"STRUCTURE, tabs and blank lines", InputFormat::structure,
       "x\ty\n\n0\t0\n1\t1\t1\t0\n1\t1\t1\t0\n\n2\t1\t0\t-9\n2\t1\t0\t-9\n3\t2\t1\t1\n3\t2\t-9\t-9\n\n"},
  };
  // Three individuals with two markers, in populations 1, 1 and 2. The populations are named A and
  // B in the GenAlEx and CSV cases but 1 and 2 in the STRUCTURE case, so the data set is the same
  // for all while the labels are not.
  const std::string expected = crlf("3 2\n1 0\n1 1 0\n1 0 -1\n2 1 1\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImportedDataSet result;
    ASSERT_NO_THROW(result = imported(c.format, c.text)) << errorOf([&] { imported(c.format, c.text); });
    EXPECT_EQ(result.dataSet, expected);
    // Catches what the numbers cannot show: quotes or blanks left on the cell, or a header row
    // taken for an individual.
    EXPECT_EQ(result.table.individuals[0].name, "1");
  }
}

// A header "region", in capitals or not, settles the matter. Without it the cells decide: 2, 3 and
// 1 hold one possible state among three, so the column is one of regions, while 1, 0 and NA all
// read as states and make it a marker.
TEST(CsvImport, TheThirdColumnHoldsRegionsByItsHeaderOrItsCells) {
  struct Case {
    const char* name;
    std::string text;
    // Whether the third column is expected to be read as regions.
    bool regions;
  } cases[] = {
      {"names of regions", "i,p,field,x\n1,A,North,1\n2,B,South,0\n", true},
      {"numbers under the header region", "i,p,Region,x\n1,A,1,1\n2,B,2,0\n", true},
      {"mostly numbers that are no states", "i,p,f,x\n1,A,2,1\n2,B,3,0\n3,B,1,0\n", true},
      {"states: the first marker", "i,p,m1,x\n1,A,1,1\n2,B,0,0\n3,B,NA,0\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MarkerTable table = importText(InputFormat::csv, c.text, "in.csv");
    EXPECT_EQ(table.hasRegions(), c.regions);
    // Each input has four columns. If the third holds regions, one column is left for markers;
    // otherwise there are two.
    EXPECT_EQ(table.markerCount, c.regions ? 1 : 2);
  }
}

// Rows and columns are counted from 1, and each input must be refused with exactly the message
// given. Many of the GenAlEx inputs end after row 1 and still expect a message about row 1, so its
// counts must be checked before the rows that follow are asked for; otherwise the message would be
// that the file ends too early.
TEST(Import, MalformedInputsNameFileRowAndColumn) {
  struct Case {
    InputFormat format;
    // Blank rows count in the row numbers, so that they match what an editor shows: "x y\n\n0 0\na
    // 1 1\n" is reported by its rows 1, 3 and 4.
    std::string text;
    // The complete text, file name included. A missing cell is reported at the column where it was
    // expected: "2,3,2,2" has four cells, and the size of population 2 is missing in column 5.
    std::string message;
  } cases[] = {
      // GenAlEx: row 1 against the rows that follow.
      {InputFormat::genalex, "", "in.csv: row 1: the file is empty; row 1 must hold nLoc,nInd,nPop,n1,..."},
      {InputFormat::genalex, "x,3,1,3\n", "in.csv: row 1, column 1: the number of markers (nLoc) \"x\" is not a whole number"},
      {InputFormat::genalex, "2,1000000,1,1000000\n",
       "in.csv: row 1, column 2: the number of individuals (nInd) is 1000000; it must be from 1 to 32767"},
      {InputFormat::genalex, "2,3,4,1,1,1,0\n", "in.csv: row 1, column 3: the number of populations (nPop, at most nInd) is 4; it must be from 1 to 3"},
      {InputFormat::genalex, "2,3,2,2\n", "in.csv: row 1, column 5: the size of population 2 (row 1 holds nLoc,nInd,nPop,n1,...,nP[,nReg,r1,...,rR]) is missing"},
      {InputFormat::genalex, "2,3,2,2,2\n", "in.csv: row 1, column 2: the population sizes of columns 4 to 5 add up to 4, not to nInd 3"},
      {InputFormat::genalex, "2,3,2,2,1,2,2\n", "in.csv: row 1, column 8: the size of region 2 (row 1 holds nLoc,nInd,nPop,n1,...,nP[,nReg,r1,...,rR]) is missing"},
      {InputFormat::genalex, "2,3,2,2,1,2,1,1\n", "in.csv: row 1, column 6: the region sizes of columns 7 to 8 add up to 2, not to nInd 3"},
      {InputFormat::genalex, "2,3,2,2,1,2,1,2\n",
       "in.csv: row 1, column 7: region 1 ends after individual 1, inside population 1 (individuals 1 to 2); a region holds whole populations"},
      {InputFormat::genalex, "2,3,2,2,1,,,7\n", "in.csv: row 1, column 7: the number of regions (nReg, at most nPop) is missing"},
      // An empty cell before nReg moves the columns of the regions by one.
      {InputFormat::genalex, "2,3,2,2,1,,2,1,1\n", "in.csv: row 1, column 7: the region sizes of columns 8 to 9 add up to 2, not to nInd 3"},
      {InputFormat::genalex, "2,3,2,2,1,,2,1,2\n",
       "in.csv: row 1, column 8: region 1 ends after individual 1, inside population 1 (individuals 1 to 2); a region holds whole populations"},
      {InputFormat::genalex, "2,3,2,2,1,1,3,7\n", "in.csv: row 1, column 8: \"7\" stands after the region sizes that nReg counts"},
      {InputFormat::genalex, "2,3,2,2,1\n", "in.csv: row 2: the file ends after row 1; row 2 must name the populations"},
      {InputFormat::genalex, "2,3,2,2,1\nT,,,A\n", "in.csv: row 2, column 5: population 2 has no name"},
      {InputFormat::genalex, "2,3,2,2,1\nT,,,A,A\n", "in.csv: row 2, column 5: population \"A\" is named twice in the sheet (also column 4)"},
      {InputFormat::genalex, "2,3,2,2,1\nT,,,A,B,C\n", "in.csv: row 2, column 6: \"C\" stands after the population names that nPop counts"},
      {InputFormat::genalex, "2,3,2,2,1,2,2,1\nT,,,A,B,,R\n", "in.csv: row 2, column 8: region 2 has no name"},
      {InputFormat::genalex, "2,3,2,2,1,2,2,1\nT,,,A,B,,R,R\n", "in.csv: row 2, column 8: region \"R\" is named twice (also column 7)"},
      {InputFormat::genalex, "2,3,2,2,1\nT,,,A,B\nInd,Pop,x,y,z\n", "in.csv: row 3, column 5: \"z\" stands after the 2 markers that nLoc counts"},
      {InputFormat::genalex, "2,3,2,2,1\nT,,,A,B\nInd,Pop,x,y\n1,A,1,0\n2,A,1,0\n",
       "in.csv: row 6: the file ends after 2 of the 3 individuals that row 1 counts"},
      {InputFormat::genalex, "2,3,2,2,1\nT,,,A,B\nInd,Pop,x,y\n1,A,1,0\n2,B,1,0\n3,B,1,1\n",
       "in.csv: row 5, column 2: population \"B\", but row 1 puts individual 2 into population 1 \"A\" (its 2 individuals are rows 4 to 5)"},
      {InputFormat::genalex, "2,3,2,2,1\nT,,,A,B\nInd,Pop,x,y\n1,A,1,0\n,,,\n",
       "in.csv: row 5: the row is empty, but row 1 counts 3 individuals and this is individual 2"},
      {InputFormat::genalex, "2,3,2,2,1\nT,,,A,B\nInd,Pop,x,y\n1,A,1\n",
       "in.csv: row 4, column 4: the row ends after 3 cells; an individual's row holds its name, its population and 2 states"},
      {InputFormat::genalex, "2,3,2,2,1\nT,,,A,B\nInd,Pop,x,y\n1,A,1,2\n",
       "in.csv: row 4, column 4: \"2\" is not a state (1 present, 0 absent, -1 missing)"},
      {InputFormat::genalex, "2,3,2,2,1\nT,,,A,B\nInd,Pop,x,y\n1,A,1,0,1\n",
       "in.csv: row 4, column 5: \"1\" stands after the 2 markers that nLoc counts"},
      {InputFormat::genalex, "2,1,1,1\nT,,,A\nInd,Pop,x,y\n1,A,1,0\n\n2,A,1,1\n",
       "in.csv: row 6: a row after the 1 individuals that row 1 counts"},
      {InputFormat::genalex, "2,1,1,1\nT,,,\"A\nInd,Pop,x,y\n", "in.csv: row 2, column 4: the file ends inside a quoted cell (a closing \" is missing)"},
      {InputFormat::genalex, "2,1,1,1\nT,,,\"A\"x\n", "in.csv: row 2, column 4: text after the closing quote of a quoted cell: \"x\""},
      {InputFormat::genalex, "\xFF\xFE" "2\0,\0", "in.csv: row 1: the file is UTF-16 text; save it as CSV (UTF-8) or plain text"},
      // CSV.
      {InputFormat::csv, "\n\n", "in.csv: the file is empty; it must start with a header such as ind,pop,m1,m2,..."},
      {InputFormat::csv, "ind;pop\n", "in.csv: row 1: the header has 2 columns; it needs the individual, the population (and the region) and at least one marker, separated by commas, tabs or semicolons"},
      {InputFormat::csv, "ind,pop,x\n", "in.csv: row 1: the header is followed by no individuals"},
      {InputFormat::csv, "ind,pop,x,y\n1,A,1,0,1\n", "in.csv: row 2, column 5: \"1\" stands beyond the 4 columns of the header"},
      {InputFormat::csv, "ind,pop,x,y\n1,A,1\n", "in.csv: row 2, column 4: the row ends after 3 cells; the header has 4 columns"},
      {InputFormat::csv, "ind,pop,x,y\n1,,1,0\n", "in.csv: row 2, column 2: the individual has no population"},
      {InputFormat::csv, "ind,pop,x,y\n1,A,1,2\n",
       "in.csv: row 2, column 4: \"2\" is not a state (1 present, 0 absent; NA, -1, ? or an empty cell missing)"},
      {InputFormat::csv, "ind,pop,x,y\n1,A,1,0\n2,A,0,1\n3,A,yes,1\n",
       "in.csv: row 4, column 3: \"yes\" is not a state (1 present, 0 absent; NA, -1, ? or an empty cell missing); a third column of regions needs the header \"region\" when most of its cells look like states"},
      {InputFormat::csv, "ind,pop,region,y\n1,A,,0\n", "in.csv: row 2, column 3: the individual has no region"},
      {InputFormat::csv, "ind,pop,region\n1,A,N\n", "in.csv: row 1: the third column holds regions, so the header needs a fourth column for a marker"},
      // STRUCTURE.
      {InputFormat::structure, " \n",
       "in.csv: the file is empty; it must hold the individuals' rows (a label, a population number and the states), "
       "after the marker names and the recessive-allele row where it has them"},
      {InputFormat::structure, "0 0\n", "in.csv: row 1: the file ends after its first row; the individuals' rows must follow"},
      {InputFormat::structure, "x y\n0 0\n", "in.csv: row 2: the file ends after the recessive-allele row; the individuals' rows must follow"},
      {InputFormat::structure, "0 0\na 1 1\n",
       "in.csv: the first rows fit no STRUCTURE layout: row 1 has 2 values (the names or recessive alleles of 2 markers); "
       "row 2 has 3 values (the names or recessive alleles of 3 markers, or an individual with 1 state). The individuals' "
       "rows hold a label, a population number and M states (M + 2 values), after at most two rows of M values: the "
       "marker names, then the recessive-allele row, or either alone"},
      {InputFormat::structure, "x y\n\n0 0\na 1 1\n",
       "in.csv: the first rows fit no STRUCTURE layout: row 1 has 2 values (the names or recessive alleles of 2 markers); "
       "row 3 has 2 values (the names or recessive alleles of 2 markers); row 4 has 3 values (the names or recessive "
       "alleles of 3 markers, or an individual with 1 state). The individuals' rows hold a label, a population number "
       "and M states (M + 2 values), after at most two rows of M values: the marker names, then the recessive-allele "
       "row, or either alone"},
      {InputFormat::structure, "a 1 1 0\na 1 1 0\nb 1\n",
       "in.csv: the first rows fit no STRUCTURE layout: row 1 has 4 values (the names or recessive alleles of 4 markers, "
       "or an individual with 2 states); row 2 has 4 values (the names or recessive alleles of 4 markers, or an "
       "individual with 2 states); row 3 has 2 values (the names or recessive alleles of 2 markers). The individuals' "
       "rows hold a label, a population number and M states (M + 2 values), after at most two rows of M values: the "
       "marker names, then the recessive-allele row, or either alone"},
      {InputFormat::structure, "a 1\nb 1\nc 1\n",
       "in.csv: the first rows fit no STRUCTURE layout: row 1 has 2 values (the names or recessive alleles of 2 markers); "
       "row 2 has 2 values (the names or recessive alleles of 2 markers); row 3 has 2 values (the names or recessive "
       "alleles of 2 markers). The individuals' rows hold a label, a population number and M states (M + 2 values), "
       "after at most two rows of M values: the marker names, then the recessive-allele row, or either alone"},
      {InputFormat::structure, "x y\n0 r\na 1 1 0\n",
       "in.csv: row 2, column 2: \"r\" is not a whole number (the recessive-allele row holds one per marker)"},
      {InputFormat::structure, "0 0\na one 1 0\n", "in.csv: row 2, column 2: \"one\" is not a population number (a whole number)"},
      {InputFormat::structure, "0 0\na 1 1 2\n", "in.csv: row 2, column 4: \"2\" is not a state (1 present, 0 absent, -9 missing)"},
      {InputFormat::structure, "0 0\na 1 1 0\na 1 1\n",
       "in.csv: row 3: the row has 3 values; an individual's rows hold its label, its population number and 2 states"},
      {InputFormat::structure, "0 0\na 1 1 0\nb 1 1 0\nc 1 1\n",
       "in.csv: row 4: the row has 3 values; an individual's rows hold its label, its population number and 2 states"},
      {InputFormat::structure, "0 0\na 1 1 0\na 2 1 0\n",
       "in.csv: row 3, column 2: the population \"2\" differs from \"1\" of the row above; two consecutive rows with "
       "one label are the two rows of one individual"},
      {InputFormat::structure, "0 0\na 1 1 0\na 1 1 1\n",
       "in.csv: row 3, column 4: \"1\" where the row above has \"0\"; the second row of an individual repeats the first "
       "or is -9 throughout; two consecutive rows with one label are the two rows of one individual"},
      {InputFormat::structure, "0 0\na 1 1 0\na 1 -9 0\n",
       "in.csv: row 3, column 3: \"-9\" where the row above has \"1\"; the second row of an individual repeats the first "
       "or is -9 throughout; two consecutive rows with one label are the two rows of one individual"},
  };
  for (const Case& c : cases) {
    // The input itself serves as the trace, because these cases have no names.
    SCOPED_TRACE(c.text);
    // Only importText is called, so each of these faults must be found while reading, before a
    // number of levels is chosen.
    EXPECT_EQ(errorOf([&] { importText(c.format, c.text, "in.csv"); }), c.message);
  }
}

// Each input goes just past a limit, and the message must name the first row that does not fit,
// not the end of the file. The limits on populations and regions depend on the number of levels,
// so the same text can fail under one option and pass under another.
TEST(Import, TheDataSetsLimitsEndTheImportAtTheirPlace) {
  // 256 populations fit no two-level data set; 100 fit one region of a three-level one.
  std::string many = "ind,pop,x\n";
  // One individual for each population. Row 1 is the header, so population P256 stands in row 257
  // and P101 in row 102.
  for (int p = 1; p <= 256; ++p) many += std::to_string(p) + ",P" + std::to_string(p) + ",1\n";
  EXPECT_EQ(errorOf([&] { imported(InputFormat::csv, many, {2, -1}); }),
            "in.csv: row 257, column 2: population \"P256\" would be population 256; a two-level data set holds at most 255");
  // There is no region column, so with three levels all populations fall into one region, and the
  // limit of 100 is met at the 101st although 256 would be too many in either case.
  EXPECT_EQ(errorOf([&] { imported(InputFormat::csv, many, {3, -1}); }),
            "in.csv: row 102, column 2: population \"P101\" would be population 101 of its region; a three-level data set "
            "holds at most 100 in each region");
  std::string regions = "ind,pop,region,x\n";
  // Every region has a population of the same name, "P". They count as 101 populations because the
  // region is part of what tells them apart.
  for (int r = 1; r <= 101; ++r) regions += std::to_string(r) + ",P,R" + std::to_string(r) + ",1\n";
  // No level is given here. The region column alone makes the data set three-level, which is why
  // the limit on regions applies.
  EXPECT_EQ(errorOf([&] { imported(InputFormat::csv, regions); }),
            "in.csv: row 102, column 3: region \"R101\" would be region 101; a three-level data set holds at most 100");
  // The same 101 regions as a two-level data set: 101 populations named "P", one per region.
  EXPECT_NO_THROW(imported(InputFormat::csv, regions, {2, -1}));

  std::string rows = "ind,pop,x\n";
  // All individuals share the label "i". In CSV each row is an individual of its own, so they are
  // neither joined nor refused as duplicates, and only their number ends the import. The 32768th
  // stands in row 32769, below the header.
  for (int i = 1; i <= 32768; ++i) rows += "i,A,1\n";
  // This limit does not depend on the levels, so reading alone must report it.
  EXPECT_EQ(errorOf([&] { importText(InputFormat::csv, rows, "in.csv"); }),
            "in.csv: row 32769: more than 32767 individuals; a data set holds at most 32767");
}

TEST(Import, MissingCodesThatADataSetCanHold) {
  // The two ends of the signed 16-bit range are allowed, and so is 2, the first value above the
  // states.
  for (int64_t code : {-1, 9, 2, -32768, 32767}) EXPECT_TRUE(validMissingCode(code)) << code;
  // 0 and 1 are refused because a missing state could not be told from absent or present; the
  // other two lie one step beyond each end of the range. The loop uses 64-bit values so that these
  // reach the check uncut.
  for (int64_t code : {0, 1, 32768, -32769}) EXPECT_FALSE(validMissingCode(code)) << code;
}

}  // namespace
}  // namespace velmora::formats
