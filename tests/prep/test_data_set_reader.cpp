// SPDX-License-Identifier: GPL-3.0-or-later
// The data set reader: the ways a data set may be laid out that must give the
// same tables, the limits of the format, and every way a file can be wrong.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "prep/data_set_reader.h"
#include "base/engine_error.h"
#include "support/test_support.h"

namespace velmora {
namespace {

// Returns row `i` of `d` as "1011..." (bit k = state k present).
std::string states(const DataSet& d, int32_t i) {
  std::string text;
  // Each word of a row holds 64 markers: k >> 6 picks the word and k & 63 the bit in it, so marker
  // 70 (counting from 0) is bit 6 of word 1. The lowest bit comes first in the text, which keeps
  // the order of the states in the file.
  for (int32_t k = 0; k < d.markerCount; ++k) text += ((d.states.row(i)[k >> 6] >> (k & 63)) & 1) ? '1' : '0';
  return text;
}

// Rows are numbered from 1, so element 0 of the result is row 1. Expected lists below can thus be
// written in record order.
std::vector<std::string> allStates(const DataSet& d) {
  std::vector<std::string> rows;
  for (int32_t i = 1; i <= d.states.rowCount; ++i) rows.push_back(states(d, i));
  return rows;
}

// The states of the five records of the usual layout without their population numbers: "1 1 0 1 0"
// is population 1 with the states 1010.
const std::vector<std::string> exampleStates = {"1010", "1010", "0111", "1010", "0001"};

// Every text holds the same fields: 5 individuals and 4 markers, the presence code 1 and the
// absence code 0, then for each record a population number and four states. Only separators, line
// breaks, number forms and what surrounds the fields differ, so one set of expectations serves all
// cases.
TEST(Reader, LayoutsThatGiveTheSameTables) {
  struct Case {
    const char* name;
    const char* text;
  } cases[] = {
      {"usual layout", "5 4\n1 0\n1 1 0 1 0\n1 1 0 1 0\n1 0 1 1 1\n2 1 0 1 0\n2 0 0 0 1\n"},
      {"CR LF line ends", "5 4\r\n1 0\r\n1 1 0 1 0\r\n1 1 0 1 0\r\n1 0 1 1 1\r\n2 1 0 1 0\r\n2 0 0 0 1\r\n"},
      {"commas", "5,4\n1,0\n1,1,0,1,0\n1,1,0,1,0\n1,0,1,1,1\n2,1,0,1,0\n2,0,0,0,1\n"},
      {"commas with blanks", "5 , 4\n1, 0\n1 ,1 , 0,1,0\n1,1,0,1,0\n1,0,1,1,1\n2,1,0,1,0\n2,0,0,0,1"},
      {"a trailing comma at line ends", "5,4,\n1,0,\n1,1,0,1,0,\n1,1,0,1,0,\n1,0,1,1,1,\n2,1,0,1,0,\n2,0,0,0,1,\n"},
      {"tabs and blank lines", "5\t4\n\n1\t0\n1\t1 0 1 0\n\n1 1 0 1 0\n1 0 1 1 1\n2 1 0 1 0\n2 0 0 0 1\n"},
      {"every field on its own line", "5\n4\n1\n0\n1\n1\n0\n1\n0\n1\n1\n0\n1\n0\n1\n0\n1\n1\n1\n2\n1\n0\n1\n0\n2\n0\n0\n0\n1\n"},
      {"records split and shared", "5 4 1 0 1 1\n0 1 0 1 1 0 1 0 1 0 1 1 1\n2 1 0\n1 0 2 0 0 0 1"},
      {"states written as reals", "5 4\n1 0\n1 1.0 0 1 0.0\n1 1 0 1 0\n1.0 0 1 1 1\n2 1 0 1 0\n2 0 0 0 1\n"},
      {"trailing text is not read", "5 4\n1 0\n1 1 0 1 0\n1 1 0 1 0\n1 0 1 1 1\n2 1 0 1 0\n2 0 0 0 1\nnotes: x y, z\n"},
      {"a UTF-8 byte-order mark", "\xEF\xBB\xBF" "5 4\n1 0\n1 1 0 1 0\n1 1 0 1 0\n1 0 1 1 1\n2 1 0 1 0\n2 0 0 0 1\n"},
      {"no line break at the end", "5 4\n1 0\n1 1 0 1 0\n1 1 0 1 0\n1 0 1 1 1\n2 1 0 1 0\n2 0 0 0 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataSet d = readDataSetFromText(c.text, true);
    EXPECT_EQ(d.individualCount, 5);
    EXPECT_EQ(d.markerCount, 4);
    EXPECT_EQ(d.presenceCode, 1);
    EXPECT_EQ(d.absenceCode, 0);
    EXPECT_EQ(allStates(d), exampleStates);
    // Two-level records name no region; their populations are found under region 1.
    EXPECT_EQ(d.layout.regionCount(), 1);
    EXPECT_EQ(d.layout.populationTotal(), 2);
    // Records 1 to 3 carry population 1 and records 4 and 5 population 2, hence the sizes 3 and 2.
    EXPECT_EQ(d.layout.populationSize(1, 1), 3);
    EXPECT_EQ(d.layout.populationSize(1, 2), 2);
    EXPECT_EQ(d.layout.largestPopulationSize(), 3);
  }
}

// Each record is a region, a population and two states. The presence code is 2 and the absence
// code 1, so "1 3 2 1" is region 1, population 3, states "10".
TEST(Reader, ThreeLevelMembershipGapsAndRanks) {
  // Regions 1 and 3 (2 is empty); region 1 uses populations 1 and 3; records scattered.
  DataSet d = readDataSetFromText("6 2\n2 1\n1 3 2 1\n3 1 1 1\n1 1 2 2\n1 3 1 1\n3 1 2 1\n1 3 2 2\n", false);
  // The count follows the highest region number in use, so the empty region 2 is included. The
  // same holds for populations: region 1 has three although its population 2 has no members.
  EXPECT_EQ(d.layout.regionCount(), 3);
  EXPECT_EQ(d.layout.populationsInRegion(1), 3);
  EXPECT_EQ(d.layout.populationsInRegion(2), 0);
  EXPECT_EQ(d.layout.populationsInRegion(3), 1);
  // Empty populations count too: 3 in region 1, none in region 2 and 1 in region 3.
  EXPECT_EQ(d.layout.populationTotal(), 4);
  EXPECT_EQ(d.layout.populationSize(1, 2), 0);
  EXPECT_EQ(d.layout.populationSize(1, 3), 3);
  EXPECT_EQ(d.layout.largestPopulationSize(), 3);
  // A rank is the record's place among those of its own population, in file order. Records 1, 4
  // and 6 belong to region 1, population 3 and get 1, 2 and 3; records 2 and 5 share region 3,
  // population 1 and get 1 and 2; record 3 is alone in its population.
  EXPECT_EQ(d.rankInPopulation, (std::vector<int32_t>{1, 1, 1, 2, 2, 3}));
  EXPECT_EQ(allStates(d), (std::vector<std::string>{"10", "00", "11", "00", "10", "11"}));
  // Numbers run on across regions, gaps included: region 1 takes 1 to 3, region 2 takes none, so
  // the first population of region 3 is 4.
  EXPECT_EQ(d.layout.populationNumber(3, 1), 4);
}

// States are rounded to whole numbers before they are compared with the codes, and a half goes to
// the even neighbour: with codes 2 and 4, both 1.5 and 2.5 become 2 (present), and both 3.5 and
// 4.5 become 4 (absent). Likewise -1.5 becomes -2 and -0.5 becomes 0. When the two codes are
// equal, a matching state counts as present.
TEST(Reader, CodesAndRounding) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<std::string> rows;
  } cases[] = {
      {"equal codes: every state is that value", "2 3\n7 7\n1 7 7 7\n1 7 7 7\n", {"111", "111"}},
      {"negative and large codes", "2 2\n-3 32767\n1 -3 32767\n1 32767 -3\n", {"10", "01"}},
      {"a half rounds to the even neighbour", "2 2\n2 4\n1 1.5 3.5\n1 2.5 4.5\n", {"10", "10"}},
      {"above a half rounds up", "1 2\n1 0\n1 0.5000001 0.51\n", {"11"}},
      {"negative halves", "1 2\n-2 0\n1 -1.5 -0.5\n", {"10"}},
      {"signs and leading zeros", "1 3\n1 0\n+1 001 -0 +0\n", {"100"}},
      {"a point with no fraction, a fraction with no whole part", "1 2\n1 0\n1 1. .4\n", {"10"}},
      {"no markers", "2 0\n1 0\n1\n2\n", {"", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataSet d = readDataSetFromText(c.text, true);
    EXPECT_EQ(allStates(d), c.rows);
  }
}

// Cases sit on both sides of each bound: populations run from 1 to 255 in two-level data, while
// regions and populations each stop at 100 in three-level data.
TEST(Reader, PopulationAndRegionLimits) {
  struct Case {
    const char* name;
    // Must agree with `record`, which holds a population and a state when true, and a region, a
    // population and a state when false.
    bool twoLevel;
    std::string record;  // one record after "1 1\n1 0\n"
    bool accepted;
  } cases[] = {
      {"two-level population 255", true, "255 1", true},
      {"two-level population 256", true, "256 1", false},
      {"three-level region 100, population 100", false, "100 100 1", true},
      {"three-level region 101", false, "101 1 1", false},
      {"three-level population 101", false, "1 101 1", false},
      {"population 0", true, "0 1", false},
      {"region -1", false, "-1 1 1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = "1 1\n1 0\n" + c.record + "\n";
    if (c.accepted) {
      EXPECT_NO_THROW(readDataSetFromText(text, c.twoLevel));
    } else {
      // Accepts an error of any kind; the kinds are compared in the Failures test.
      EXPECT_THROW(readDataSetFromText(text, c.twoLevel), EngineError);
    }
  }
}

// Fields are taken by count, not by line, which explains the shifted file: record 1 uses up "1 1
// 1", and record 2 then starts at the leftover 0, which is no valid population number. In the
// rounding case 2147483647.5 goes to the even 2147483648, one more than 32 signed bits hold.
TEST(Reader, Failures) {
  struct Case {
    const char* name;
    // A std::string rather than a char pointer, because some cases contain NUL bytes and are built
    // with an explicit length; a C string would end at the first NUL.
    std::string text;
    bool twoLevel;
    ErrorKind kind;
    const char* where;  // a part of the description
  } cases[] = {
      {"a state matching neither code", "2 2\n1 0\n1 1 0\n1 2 0\n", true, ErrorKind::markerCode, "record 2, marker 1: 2"},
      {"a shifted three-level file read as two-level", "2 2\n1 0\n1 1 1 0\n1 1 0 1\n", true, ErrorKind::malformedInput, ""},
      {"the file ends in a record", "3 2\n1 0\n1 1 0\n1 1\n", true, ErrorKind::malformedInput, "the file ends in record 2 of 3"},
      {"the file ends in the header", "3 2\n1\n", true, ErrorKind::malformedInput, "the absence code"},
      {"an empty file", "", true, ErrorKind::malformedInput, "the number of individuals"},
      {"a word instead of a number", "2 2\n1 0\n1 1 x\n", true, ErrorKind::malformedInput, "line 3: \"x\" is not a number"},
      {"a number glued to a word", "2 2\n1 0\n1 1 0abc\n", true, ErrorKind::malformedInput, "\"0abc\""},
      {"an exponent", "1 1\n1 0\n1 1e0\n", true, ErrorKind::malformedInput, "is not a number"},
      {"an empty field between commas", "1 2\n1 0\n1,1,,0\n", true, ErrorKind::malformedInput, "empty field"},
      {"a lone sign", "1 1\n1 0\n1 -\n", true, ErrorKind::malformedInput, "is not a number"},
      {"a field beyond 32 bits", "1 1\n1 0\n1 2147483648\n", true, ErrorKind::malformedInput, "32-bit"},
      {"a half that rounds beyond 32 bits", "1 1\n2147483647.5 0\n1 0\n", true, ErrorKind::malformedInput, "32-bit"},
      {"N above 32767", "32768 1\n1 0\n", true, ErrorKind::limitExceeded, "32767"},
      {"M above 32767", "1 32768\n1 0\n", true, ErrorKind::limitExceeded, "32767"},
      {"no individuals", "0 3\n1 0\n", true, ErrorKind::malformedInput, "no individuals"},
      {"negative marker count", "1 -1\n1 0\n1\n", true, ErrorKind::malformedInput, "negative"},
      {"a code in use beyond 16 bits", "1 1\n40000 0\n1 40000\n", true, ErrorKind::limitExceeded, "40000"},
      {"UTF-16 text", std::string("\xFF\xFE" "1\0 \0", 6), true, ErrorKind::malformedInput, "UTF-16"},
      {"a byte above 127 glued to the last field", "1 1\n1 0\n1 1\xFF", true, ErrorKind::malformedInput, "\"1\\xFF\""},
      {"a NUL byte", std::string("1 1\n1 0\n1 \0\n", 12), true, ErrorKind::malformedInput, "\\x00"},
      {"a header claiming the largest data set over three lines", "32767 32767\n1 0\n1 1 0 1\n", true,
       ErrorKind::malformedInput, "the file ends in record 1 of 32767"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      readDataSetFromText(c.text, c.twoLevel);
      // ADD_FAILURE does not leave the function, so the remaining cases still run.
      ADD_FAILURE() << "no error";
    } catch (const EngineError& error) {
      EXPECT_EQ(error.kind(), c.kind) << error.where();
      // Looks for a part of the description only, so the wording around it may change without
      // breaking the case.
      EXPECT_NE(error.where().find(c.where), std::string::npos) << error.where();
    }
  }
}

// Record 2 has the state 5, which is neither code, and record 3 lacks its second state. Reporting
// the former shows that states are checked as records are read, not after the whole text has been
// split up.
TEST(Reader, StopsAtTheFirstBadStateAndReportsItsLine) {
  // The bad state on line 4 comes before a truncated record: the marker-code failure wins.
  try {
    readDataSetFromText("3 2\n1 0\n1 1 0\n1 5 0\n1 1\n", true);
    FAIL() << "no error";
  } catch (const EngineError& error) {
    EXPECT_EQ(error.kind(), ErrorKind::markerCode);
    EXPECT_NE(error.where().find("line 4"), std::string::npos) << error.where();
  }
}

TEST(Reader, NotesTextAfterTheLastRecordThatLooksLikeMoreRecords) {
  // Two records of two-level data over three markers; what follows them.
  const std::string header = "2 3\n1 0\n1 1 0 1\n1 0 0 1\n";
  struct Case {
    const char* name;
    std::string after;
    bool threeLevel;
    // Compared as a whole list: two surplus records must still give a single note, and text that
    // does not fit the record pattern must give none.
    std::vector<std::string> notes;
  } cases[] = {
      {"nothing", "", false, {}},
      {"one more record", "2 1 1 1\n", false, {"line 5 onwards looks like more records than the 2 the header gives"}},
      {"two more, one line", "2 1 1 1 2 0 0 0\n", false,
       {"line 5 onwards looks like more records than the 2 the header gives"}},
      {"after an empty line", "\n\n2 1 1 1\n", false,
       {"line 7 onwards looks like more records than the 2 the header gives"}},
      {"notes in words", "collected in 1998 by A. B.\n", false, {}},
      {"a part of a record", "2 1 1\n", false, {}},
      {"a number that is no code", "2 1 5 1\n", false, {}},
      {"a population number below 1", "0 1 1 1\n", false, {}},
      {"a date", "12 31 1998\n", false, {}},
      {"three-level records", "1 2 1 1 1\n", true,
       {"line 5 onwards looks like more records than the 2 the header gives"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = header;
    // The three-level header also takes four lines, which keeps the expected line number at 5.
    if (c.threeLevel) text = "2 3\n1 0\n1 1 1 0 1\n1 1 0 0 1\n";
    DataSet d = readDataSetFromText(text + c.after, !c.threeLevel);
    // Surplus records are noted but not read in; the count in the header stands.
    EXPECT_EQ(d.individualCount, 2);
    EXPECT_EQ(d.notes, c.notes);
  }
}

TEST(Reader, ReadsFilesInChunksAndReportsMissingOnes) {
  testing::TemporaryDirectory directory;
  // A data set larger than one read chunk, whose fields straddle chunk boundaries.
  const int32_t n = 3000, m = 200;
  std::string text = std::to_string(n) + " " + std::to_string(m) + "\n1 0\n";
  for (int32_t i = 1; i <= n; ++i) {
    text += std::to_string(1 + i % 7);
    // Fields of six and of two bytes are mixed so that a break can fall inside a number. Each
    // record has 80 long and 120 short ones, 722 bytes with its population digit and line break,
    // or about 2.17 million bytes in all.
    for (int32_t k = 0; k < m; ++k) text += (((i * 31 + k * 17) % 5) < 2) ? " 1.000" : " 0";
    text += "\n";
  }
  // Guards the purpose of the test: if n or m were cut until the text fitted in 1 MiB, the
  // comparison below could pass without crossing a chunk boundary.
  ASSERT_GT(text.size(), 1u << 20);
  testing::writeFile(directory.file("large.dat"), text);
  DataSet fromFile = readDataSet(directory.file("large.dat"), true);
  // The same text read from memory is the reference, so a field damaged at a chunk boundary shows
  // up as a difference in the bits or the populations.
  DataSet fromText = readDataSetFromText(text, true);
  EXPECT_EQ(fromFile.states.bits, fromText.states.bits);
  EXPECT_EQ(fromFile.populationOf, fromText.populationOf);

  for (const std::string& path : {directory.file("missing.dat"), directory.prefix()}) {
    SCOPED_TRACE(path);
    try {
      readDataSet(path, true);
      ADD_FAILURE() << "no error";
    } catch (const EngineError& error) {
      EXPECT_EQ(error.kind(), ErrorKind::cannotOpen);
    }
  }
}

}  // namespace
}  // namespace velmora
