// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and checking the distance, group and population files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <stop_token>
#include <string>
#include <vector>

#include "base/file_error.h"
#include "runfiles/run_file_readers.h"
#include "base/analysis_control.h"
#include "support/amova_test_support.h"

namespace velmora::amova {
namespace {

using testing::TemporaryDirectory;
using testing::crlf;
using testing::writeFile;

// The macro must be defined at compile time. Only the huff sample is read from this directory; the
// other tests write their own files into a TemporaryDirectory.
const std::string dataDir = VELMORA_AMOVA_DATA_DIR;

// Returns the error that `read` throws; fails the test when it throws none.
template <class Read>
FileError errorOf(Read&& read) {
  // Only FileError is caught. An exception of another type passes through and fails the test that
  // called this.
  try {
    read();
  } catch (const FileError& error) {
    return error;
  }
  ADD_FAILURE() << "no FileError thrown";
  return FileError("", 0, "");
}

// The distance, group and population tests share this shape. The text is written to disk as it
// stands, the line is compared exactly, and the problem only has to occur somewhere in the
// message.
struct BadFileCase {
  const char* name;
  std::string text;
  int64_t line;
  const char* problem;  // part of the message
};

TEST(DistanceFile, ReadsTheFileVelmoraWrote) {
  const DistanceTriangle distances = readDistanceFile(dataDir + "/huff/dist", 4);
  ASSERT_EQ(distances.fingerprintCount(), 26);
  // Row 2 reads "27.27273   0", row 4 "20  27.27273  33.33333   0".
  EXPECT_EQ(distances.at(0, 1), 27.27273f);
  // The file holds only the lower triangle, and either order of the two indices reaches the same
  // value. Indices start at 0, so fingerprints 1 and 2 are 0 and 1 here.
  EXPECT_EQ(distances.at(1, 0), 27.27273f);
  EXPECT_EQ(distances.at(0, 3), 20.0f);
  // This is the third value of row 4, the last one before the diagonal.
  EXPECT_EQ(distances.at(2, 3), 33.33333f);
  EXPECT_EQ(distances.at(5, 5), 0.0f);
}

TEST(DistanceFile, LineEndsBlanksAndTrailingLinesDoNotMatter) {
  TemporaryDirectory directory;
  const std::vector<std::string> forms = {
      crlf({"1  2   3 ", " 0 ", "3   0 ", "60  42.85714   0 "}),
      "1  2   3 \n 0 \n3   0 \n60  42.85714   0 \n",
      "1 2 3\n0\n3 0\n60 42.85714 0",             // no line end after the last row
      "1\t2\t3\r\n0\r\n3\t0\r\n60\t42.85714\t0\r\n\r\n  \r\n",  // tabs, blank lines at the end
  };
  // Each form overwrites the same file, so the passes differ in nothing but its text.
  for (std::size_t i = 0; i < forms.size(); ++i) {
    SCOPED_TRACE("form " + std::to_string(i));
    writeFile(directory.file("dist"), forms[i]);
    const DistanceTriangle distances = readDistanceFile(directory.file("dist"), 1);
    ASSERT_EQ(distances.fingerprintCount(), 3);
    EXPECT_EQ(distances.at(0, 1), 3.0f);
    EXPECT_EQ(distances.at(0, 2), 60.0f);
    // The float literal matches exactly because the reader must give the float nearest to the
    // decimal text.
    EXPECT_EQ(distances.at(1, 2), 42.85714f);
  }
}

TEST(DistanceFile, OneFingerprint) {
  TemporaryDirectory directory;
  // The smallest file has a header and a lone diagonal 0, with no distance between two
  // fingerprints. Two threads are asked for although there is a single row.
  writeFile(directory.file("dist"), crlf({" 1 ", " 0 "}));
  EXPECT_EQ(readDistanceFile(directory.file("dist"), 2).fingerprintCount(), 1);
}

TEST(DistanceFile, MalformedFilesNameTheLine) {
  const std::vector<BadFileCase> cases = {
      {"header skips a number", crlf({"1  3 ", " 0 ", "3   0 "}), 1, "item 2 is \"3\""},
      {"header not a number", crlf({"1  x ", " 0 ", "3   0 "}), 1, "fingerprint numbers 1, 2, 3"},
      {"empty header", crlf({"", " 0 "}), 1, "lists no fingerprint numbers"},
      {"empty file", "", 1, "lists no fingerprint numbers"},
      {"row too short", crlf({"1  2   3 ", " 0 ", "3   0 ", "60   0 "}), 4, "holds 2 values instead of 3"},
      {"row too long", crlf({"1  2   3 ", " 0 ", "3  4   0 ", "60  42   0 "}), 3, "more than its 2 values"},
      {"empty row", crlf({"1  2   3 ", " 0 ", "", "60  42   0 "}), 3, "holds 0 values instead of 2"},
      {"not a number", crlf({"1  2   3 ", " 0 ", "3   0 ", "6o  42   0 "}), 4, "\"6o\" is not a distance"},
      {"negative", crlf({"1  2   3 ", " 0 ", "-3   0 ", "60  42   0 "}), 3, "\"-3\" is not a distance"},
      {"not finite", crlf({"1  2   3 ", " 0 ", "inf   0 ", "60  42   0 "}), 3, "\"inf\" is not a distance"},
      {"nan", crlf({"1  2   3 ", " 0 ", "3   0 ", "nan  42   0 "}), 4, "\"nan\" is not a distance"},
      {"diagonal not 0", crlf({"1  2   3 ", " 0 ", "3   1 ", "60  42   0 "}), 3, "the diagonal, is \"1\""},
      {"file ends early", crlf({"1  2   3 ", " 0 ", "3   0 "}), 4, "ends after row 2, but the header lists 3"},
      {"header alone", crlf({"1  2 "}), 2, "ends after row 0"},
      {"line after the last row", crlf({"1  2 ", " 0 ", "3   0 ", "7 "}), 4, "one too many"},
      {"stray CR inside a line", "1  2 \r\n 0 \r\n3\r  0 \r\n", 3, "is not a distance"},
  };
  TemporaryDirectory directory;
  for (const BadFileCase& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(directory.file("dist"), c.text);
    // Three threads are asked for even for these tiny files, so the line numbers must not depend
    // on the thread count.
    const FileError error = errorOf([&] { readDistanceFile(directory.file("dist"), 3); });
    EXPECT_EQ(error.path(), directory.file("dist"));
    EXPECT_EQ(error.line(), c.line);
    EXPECT_NE(error.problem().find(c.problem), std::string::npos) << error.what();
  }
}

TEST(DistanceFile, MissingFile) {
  TemporaryDirectory directory;
  const FileError error = errorOf([&] { readDistanceFile(directory.file("none"), 1); });
  EXPECT_EQ(error.line(), 0);
  EXPECT_NE(error.problem().find("cannot open"), std::string::npos);
}

// A distance file of `count` fingerprints, large enough to be read in several
// chunks side by side; every value is an exact float made from its place.
std::string largeDistanceFile(int32_t count) {
  std::string text;
  // The last number is left to the next statement, which ends the line after it.
  for (int32_t i = 1; i < count; ++i) text += std::to_string(i) + "  ";
  text += " " + std::to_string(count) + " \r\n";
  // The largest value is 999 / 8 = 124.875, which takes nine characters with its two blanks, so 32
  // bytes are ample.
  char buffer[32];
  for (int32_t b = 0; b < count; ++b) {
    for (int32_t a = 0; a < b; ++a) {
      // Both arguments are evaluated before append runs, so snprintf has filled the buffer by the
      // time it is read. Eighths below 125 need at most six significant digits, which is what %g
      // prints, so nothing is rounded: a = 0 and b = 1 give 13 / 8 = 1.625.
      text.append(buffer, static_cast<std::size_t>(std::snprintf(buffer, sizeof buffer, "%g  ", ((a * 7 + b * 13) % 1000) / 8.0)));
    }
    // The diagonal closes the row; for b = 0 it is the whole row.
    text += " 0 \r\n";
  }
  return text;
}

TEST(DistanceFile, ChunksReadSideBySideGiveTheSameValuesAndLines) {
  TemporaryDirectory directory;
  const int32_t count = 4000;  // about 45 MB: six chunks
  std::string text = largeDistanceFile(count);
  writeFile(directory.file("dist"), text);
  // One thread reads the chunks in turn, three share them, and eight are more than there are
  // chunks.
  for (unsigned threads : {1u, 3u, 8u}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    const DistanceTriangle distances = readDistanceFile(directory.file("dist"), threads);
    ASSERT_EQ(distances.fingerprintCount(), count);
    // Mismatches are counted and checked once, since a check for each of the nearly eight million
    // values would be slow and could flood the output.
    int64_t wrong = 0;
    for (int32_t b = 0; b < count; ++b) {
      const float* row = distances.row(b);
      // This repeats the formula of largeDistanceFile, and the two must be changed together.
      // Eighths are exact in float and double, so the comparison needs no tolerance.
      for (int32_t a = 0; a < b; ++a) wrong += row[a] != static_cast<float>(((a * 7 + b * 13) % 1000) / 8.0);
    }
    EXPECT_EQ(wrong, 0);
  }

  // Faults far into the file carry their own line numbers; the first one is named.
  auto rowStart = [&](int32_t row) {
    std::size_t at = 0;
    // Each step moves past one line end, so the result is the offset of the line with that index,
    // the header being 0. The row must exist: find gives npos when no line end is left, and adding
    // 1 wraps that to 0.
    for (int32_t line = 0; line < row; ++line) at = text.find('\n', at) + 1;
    return at;
  };
  const std::size_t late = rowStart(3500);  // line 3501 holds row 3500
  // One character is overwritten, 60.875 becoming x0.875, so the first value is no longer a number
  // while the text keeps its length and its line starts.
  text[late] = 'x';
  writeFile(directory.file("late"), text);
  // The second fault is added only after "late" is written, so that file has one fault and "both"
  // has two.
  const std::size_t middle = rowStart(2100);
  text[middle] = 'y';
  writeFile(directory.file("both"), text);
  for (unsigned threads : {1u, 8u}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    EXPECT_EQ(errorOf([&] { readDistanceFile(directory.file("late"), threads); }).line(), 3501);
    EXPECT_EQ(errorOf([&] { readDistanceFile(directory.file("both"), threads); }).line(), 2101);
  }
  // A file cut in the middle of its rows.
  writeFile(directory.file("cut"), largeDistanceFile(count).substr(0, rowStart(3000)));
  const FileError cut = errorOf([&] { readDistanceFile(directory.file("cut"), 8); });
  EXPECT_EQ(cut.line(), 3001);
  EXPECT_NE(cut.problem().find("ends after row 2999"), std::string::npos) << cut.what();
}

TEST(DistanceFile, AControlSeesEveryByteAndStopsTheReading) {
  TemporaryDirectory directory;
  const int32_t count = 3000;  // about 25 MB: three chunks on three threads
  writeFile(directory.file("dist"), largeDistanceFile(count));
  // Read without a control, this is the reference for the values: passing a control must not
  // change them.
  const DistanceTriangle plain = readDistanceFile(directory.file("dist"), 3);
  for (unsigned threads : {1u, 3u}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    AnalysisControl control;
    // Starting at -1 lets a first report of 0 pass as no step back, and leaves the total negative
    // if no report comes, which the check on lastTotal then catches.
    int64_t lastDone = -1;
    int64_t lastTotal = -1;
    bool backwards = false;
    // The callback changes plain local variables without a lock, so the reader must not call it
    // from two threads at once, and reports must not arrive out of order.
    control.progress = [&](const std::string& stage, int64_t done, int64_t total) {
      EXPECT_EQ(stage, "reading the distance file");
      backwards = backwards || done < lastDone;
      lastDone = done;
      lastTotal = total;
    };
    const DistanceTriangle read = readDistanceFile(directory.file("dist"), threads, &control);
    ASSERT_EQ(read.fingerprintCount(), count);
    // The rows lie one after another in a single block that starts at row 0, so one comparison
    // covers the triangle. The count checked just before makes both blocks equally long.
    EXPECT_TRUE(std::equal(read.row(0), read.row(0) + read.valueCount(), plain.row(0)));
    EXPECT_FALSE(backwards);
    EXPECT_GT(lastTotal, 0);

    // Asked to stop once the reading is under way, it ends as cancelled, not
    // as a file cut short.
    std::stop_source source;
    // A fresh control is used, so the variables of the first reading are not touched by this one.
    AnalysisControl stopping;
    stopping.stop = source.get_token();
    // The stop is requested from inside the first report, which makes sure that reading has begun.
    // Later reports may repeat the request without effect.
    stopping.progress = [&](const std::string&, int64_t, int64_t) { source.request_stop(); };
    // A FileError here would fail the test: a reader that stops between rows must not take the
    // rows it has not read for a file that ends early.
    EXPECT_THROW(readDistanceFile(directory.file("dist"), threads, &stopping), AnalysisCancelled);
  }
}

TEST(GroupFile, ReadsRegionsAndTheirPopulations) {
  TemporaryDirectory directory;
  // The header counts three regions but only two lines name populations, which the reader accepts.
  // The blank line makes no region.
  writeFile(directory.file("groups"), crlf({" 3 regions containing a total of 5 populations", " 1  2 ", "", " 3  5  4 "}));
  const GroupFile group = readGroupFile(directory.file("groups"));
  // This is the number in the header, not the number of region lines, which is the size of
  // regions.
  EXPECT_EQ(group.regionCount, 3);
  EXPECT_EQ(group.populationTotal, 5);
  ASSERT_EQ(group.regions.size(), 2u);
  EXPECT_EQ(group.regions[0], (std::vector<int32_t>{1, 2}));
  // The populations keep the order of the line and are not sorted.
  EXPECT_EQ(group.regions[1], (std::vector<int32_t>{3, 5, 4}));
  EXPECT_EQ(group.regionLines, (std::vector<int64_t>{2, 4}));
}

TEST(GroupFile, MalformedFilesNameTheLine) {
  const std::string header = " 2 regions containing a total of 4 populations";
  const std::vector<BadFileCase> cases = {
      {"empty", "", 1, "the file is empty"},
      {"wrong words", crlf({" 2 regions with 4 populations", " 1  2 ", " 3  4 "}), 1, "must read"},
      {"no populations", crlf({" 1 regions containing a total of 0 populations"}), 1, "counts no populations"},
      {"population beyond the header", crlf({header, " 1  2 ", " 3  5 "}), 3, "population 5 is not among the populations 1..4"},
      {"population twice", crlf({header, " 1  2 ", " 2  3  4 "}), 3, "listed a second time (first on line 2)"},
      {"population on no line", crlf({header, " 1  2 ", " 4 "}), 1, "population 3 is on no region line"},
      {"more lines than regions", crlf({header, " 1 ", " 2 ", " 3  4 "}), 4, "counts 2 regions"},
      {"not a number", crlf({header, " 1  two ", " 3  4 "}), 2, "\"two\" is not a population number"},
  };
  TemporaryDirectory directory;
  for (const BadFileCase& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(directory.file("groups"), c.text);
    const FileError error = errorOf([&] { readGroupFile(directory.file("groups")); });
    EXPECT_EQ(error.path(), directory.file("groups"));
    EXPECT_EQ(error.line(), c.line);
    EXPECT_NE(error.problem().find(c.problem), std::string::npos) << error.what();
  }
}

TEST(PopulationFile, ReadsFingerprintsAndCounts) {
  TemporaryDirectory directory;
  writeFile(directory.file("pop3.pop"), crlf({" 5 fingerprints in population 3 ", "4 1", "1 3", "7 1"}));
  // The 3 is the population the header has to name, and the 7 is the highest fingerprint number
  // allowed, so the line "7 1" lies just on the limit.
  const PopulationFile population = readPopulationFile(directory.file("pop3.pop"), 3, 7);
  EXPECT_EQ(population.number, 3);
  // The declared size counts individuals, not lines: 1 + 3 + 1 = 5 over three fingerprints.
  EXPECT_EQ(population.declaredSize, 5);
  ASSERT_EQ(population.fingerprints.size(), 3u);
  EXPECT_EQ(population.fingerprints[0].fingerprint, 1);  // in ascending order
  // The count moves with its fingerprint when the lines are sorted: the file gives "1 3" second.
  EXPECT_EQ(population.fingerprints[0].count, 3);
  EXPECT_EQ(population.fingerprints[2].fingerprint, 7);

  // An empty population is valid. Its header declares 0 and no lines follow, so the sum still
  // agrees.
  writeFile(directory.file("pop4.pop"), crlf({" 0 fingerprints in population 4 "}));
  EXPECT_TRUE(readPopulationFile(directory.file("pop4.pop"), 4, 7).fingerprints.empty());
}

TEST(PopulationFile, MalformedOrInconsistentFilesNameTheLine) {
  const std::string header = " 4 fingerprints in population 2 ";
  // Several cases keep the sum at the declared 4 so that only the intended check can fail: 6 and
  // -2 for the negative count, 2 and 2 for the repeated fingerprint. A sum that is wrong, 2 + 1 =
  // 3 against 4, is faulted on the header line, as no single line below is to blame.
  const std::vector<BadFileCase> cases = {
      {"empty", "", 1, "the file is empty"},
      {"wrong header", crlf({" 4 fingerprints of population 2 ", "1 4"}), 1, "must read"},
      {"other population", crlf({" 4 fingerprints in population 3 ", "1 4"}), 1, "names population 3, but this is the file of population 2"},
      {"fingerprint beyond the distance file", crlf({header, "1 2", "9 2"}), 3, "fingerprint 9 is not among the fingerprints 1..8"},
      {"fingerprint 0", crlf({header, "0 4"}), 2, "fingerprint 0 is not among"},
      {"counts do not add up", crlf({header, "1 2", "3 1"}), 1, "counts 4 individuals, but the counts of the lines below add up to 3"},
      {"fingerprint twice", crlf({header, "1 2", "1 2"}), 3, "listed a second time (first on line 2)"},
      {"one item", crlf({header, "1"}), 2, "a fingerprint number and a count"},
      {"three items", crlf({header, "1 2 3"}), 2, "a fingerprint number and a count"},
      {"negative count", crlf({header, "1 6", "2 -2"}), 3, "the count is negative"},
  };
  TemporaryDirectory directory;
  for (const BadFileCase& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(directory.file("pop2.pop"), c.text);
    // The limit of 8 makes fingerprint 9 the first number out of range.
    const FileError error = errorOf([&] { readPopulationFile(directory.file("pop2.pop"), 2, 8); });
    EXPECT_EQ(error.path(), directory.file("pop2.pop"));
    EXPECT_EQ(error.line(), c.line);
    EXPECT_NE(error.problem().find(c.problem), std::string::npos) << error.what();
  }
}

TEST(Design, EmptyPopulationsAndRegionsTakeNoPartAndAreNoted) {
  TemporaryDirectory directory;
  // The header counts four regions while three lines follow, and population 3 is alone in its
  // region. Emptying it below removes the region as well.
  writeFile(directory.file("groups"),
            crlf({" 4 regions containing a total of 5 populations", " 1  2 ", " 3 ", " 4  5 "}));
  writeFile(directory.file("pop1.pop"), crlf({" 2 fingerprints in population 1 ", "1 2"}));
  writeFile(directory.file("pop2.pop"), crlf({" 0 fingerprints in population 2 "}));
  writeFile(directory.file("pop3.pop"), crlf({" 0 fingerprints in population 3 "}));
  writeFile(directory.file("pop4.pop"), crlf({" 1 fingerprints in population 4 ", "2 1"}));
  writeFile(directory.file("pop5.pop"), crlf({" 3 fingerprints in population 5 ", "1 1", "3 2"}));
  writeFile(directory.file("dist"), crlf({"1  2   3 ", " 0 ", "1   0 ", "2  1   0 "}));
  // The third argument is a base to which the population number and ".pop" are added, giving
  // pop1.pop to pop5.pop.
  const AmovaInput input = loadAmovaInput(directory.file("dist"), directory.file("groups"), directory.file("pop"), 2);
  const AmovaDesign& design = input.design;
  // The sizes are 2, 0, 0, 1 and 3.
  EXPECT_EQ(design.individualCount, 6);
  ASSERT_EQ(design.populations.size(), 3u);
  // Empty populations are dropped and the others close up but keep their numbers, so an index into
  // populations is not the number less 1.
  EXPECT_EQ(design.populations[1].number, 4);
  // The files number fingerprints from 1 and the design from 0, to match the distance triangle: "1
  // 1" and "3 2" become indices 0 and 2. The counts stand at the same places in their own vector.
  EXPECT_EQ(design.populations[2].fingerprints, (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(design.populations[2].counts, (std::vector<int64_t>{1, 2}));
  ASSERT_EQ(design.regions.size(), 2u);
  // A region's number is its place among the region lines, and it survives the removal of region
  // 2.
  EXPECT_EQ(design.regions[1].number, 3);
  // The size is in individuals: 1 from population 4 and 3 from population 5.
  EXPECT_EQ(design.regions[1].size, 4);
  // The order is checked as well as the wording: populations first, then regions, then the count
  // in the header.
  const std::vector<std::string> notes = {
      "Note: population 2 has no individuals and takes no part.",
      "Note: population 3 has no individuals and takes no part.",
      "Note: region 2 (line 3 of the group file) has no individuals and takes no part.",
      "Note: the group file counts 4 regions, but only 3 have populations; the others take no part.",
  };
  EXPECT_EQ(design.notes, notes);
}

TEST(Design, OneRegionWithIndividualsMakesTwoLevels) {
  TemporaryDirectory directory;
  // Region 2 holds only population 3, which is empty, so one region is left although the file
  // lists two.
  writeFile(directory.file("groups"), crlf({" 2 regions containing a total of 3 populations", " 1  2 ", " 3 "}));
  writeFile(directory.file("pop1.pop"), crlf({" 2 fingerprints in population 1 ", "1 2"}));
  writeFile(directory.file("pop2.pop"), crlf({" 1 fingerprints in population 2 ", "2 1"}));
  writeFile(directory.file("pop3.pop"), crlf({" 0 fingerprints in population 3 "}));
  writeFile(directory.file("dist"), crlf({"1   2 ", " 0 ", "1   0 "}));
  const AmovaInput input = loadAmovaInput(directory.file("dist"), directory.file("groups"), directory.file("pop"), 1);
  EXPECT_EQ(input.design.regions.size(), 1u);
  // Only the last note is compared, because the empty population and its region are noted too.
  EXPECT_EQ(input.design.notes.back(), "Note: only one region has individuals, so the analysis has two levels.");
}

TEST(Design, DesignsWithoutALevelToEstimateAreNoted) {
  TemporaryDirectory directory;
  writeFile(directory.file("dist"), crlf({"1   2 ", " 0 ", "1   0 "}));
  writeFile(directory.file("pop1.pop"), crlf({" 2 fingerprints in population 1 ", "1 1", "2 1"}));
  writeFile(directory.file("pop2.pop"), crlf({" 2 fingerprints in population 2 ", "2 2"}));
  // With one population in each region, differences between regions cannot be told from
  // differences between populations.
  writeFile(directory.file("groups"), crlf({" 2 regions containing a total of 2 populations", " 1 ", " 2 "}));
  AmovaInput input = loadAmovaInput(directory.file("dist"), directory.file("groups"), directory.file("pop"), 1);
  ASSERT_EQ(input.design.notes.size(), 1u);
  EXPECT_NE(input.design.notes[0].find("every region holds a single population"), std::string::npos);
  // Population 2 is emptied and both populations are put into one region, so a single population
  // is left to analyse.
  writeFile(directory.file("pop2.pop"), crlf({" 0 fingerprints in population 2 "}));
  writeFile(directory.file("groups"), crlf({" 1 regions containing a total of 2 populations", " 1  2 "}));
  input = loadAmovaInput(directory.file("dist"), directory.file("groups"), directory.file("pop"), 1);
  // An empty population is noted first, so the remark on the single population is at index 1.
  ASSERT_EQ(input.design.notes.size(), 2u);
  EXPECT_NE(input.design.notes[1].find("only one population has individuals"), std::string::npos);
}

TEST(Design, FilesThatDisagreeNameTheFileAtFault) {
  TemporaryDirectory directory;
  auto load = [&] { loadAmovaInput(directory.file("dist"), directory.file("groups"), directory.file("pop"), 1); };
  // The quick check before an analysis meets every fault of these files first, in the same words.
  auto check = [&] { checkAmovaFiles(directory.file("dist"), directory.file("groups"), directory.file("pop")); };
  auto expectSameFault = [&] {
    // Both calls read the same files on disk, so each stage below needs only to rewrite what it
    // changes before calling this.
    const FileError loaded = errorOf(load);
    const FileError checked = errorOf(check);
    // what() gives character pointers; EXPECT_STREQ compares the text, where EXPECT_EQ would
    // compare addresses.
    EXPECT_STREQ(checked.what(), loaded.what());
    return loaded;
  };
  // pop2.pop is left unwritten although the group file lists population 2.
  writeFile(directory.file("groups"), crlf({" 1 regions containing a total of 2 populations", " 1  2 "}));
  writeFile(directory.file("dist"), crlf({"1   2 ", " 0 ", "1   0 "}));
  writeFile(directory.file("pop1.pop"), crlf({" 2 fingerprints in population 1 ", "1 2"}));
  // Population 2 missing.
  FileError error = expectSameFault();
  EXPECT_EQ(error.path(), directory.file("pop2.pop"));
  EXPECT_NE(error.problem().find("cannot open"), std::string::npos);
  // A fingerprint the distance file does not have.
  writeFile(directory.file("pop2.pop"), crlf({" 1 fingerprints in population 2 ", "3 1"}));
  error = expectSameFault();
  EXPECT_EQ(error.path(), directory.file("pop2.pop"));
  // The file is well formed by itself. Its fingerprint 3 is a fault only against the distance
  // header, which lists two, and the line that names it is reported.
  EXPECT_EQ(error.line(), 2);
  // No individuals at all.
  writeFile(directory.file("pop1.pop"), crlf({" 0 fingerprints in population 1 "}));
  writeFile(directory.file("pop2.pop"), crlf({" 0 fingerprints in population 2 "}));
  error = expectSameFault();
  // The population files are valid when they are empty, so the fault is put on the group file that
  // brings them together.
  EXPECT_EQ(error.path(), directory.file("groups"));
  EXPECT_NE(error.problem().find("no individuals"), std::string::npos);
  // A malformed header of the distance file, before the population files.
  writeFile(directory.file("dist"), crlf({"1   3 ", " 0 ", "1   0 "}));
  // The population files still hold no individuals, so two faults exist at once, and the distance
  // header must be the one named.
  error = expectSameFault();
  EXPECT_EQ(error.path(), directory.file("dist"));
  EXPECT_EQ(error.line(), 1);
  // A group file that cannot be read, before anything else.
  error = errorOf([&] { checkAmovaFiles(directory.file("dist"), directory.file("none"), directory.file("pop")); });
  EXPECT_EQ(error.path(), directory.file("none"));

  // The rows themselves are left to the analysis: a fault there is not seen,
  // and the design is the one the analysis reads.
  writeFile(directory.file("dist"), crlf({"1   2 ", " 0 ", "x   0 "}));
  // The population files were emptied above and need individuals again, or the check would fail
  // for that instead of passing over the bad row.
  writeFile(directory.file("pop1.pop"), crlf({" 2 fingerprints in population 1 ", "1 2"}));
  writeFile(directory.file("pop2.pop"), crlf({" 1 fingerprints in population 2 ", "2 1"}));
  // The header alone tells the check how many fingerprints there are, so the x in the second row
  // goes unnoticed.
  const AmovaDesign design = checkAmovaFiles(directory.file("dist"), directory.file("groups"), directory.file("pop"));
  EXPECT_EQ(design.individualCount, 3);
  ASSERT_EQ(design.populations.size(), 2u);
  EXPECT_EQ(design.populations[1].fingerprints, std::vector<int32_t>{1});
  EXPECT_EQ(errorOf(load).line(), 3);
}

TEST(Design, TheQuickCheckGivesTheBaseItResolvedAndTheGroupFile) {
  TemporaryDirectory directory;
  writeFile(directory.file("groups"), crlf({" 1 regions containing a total of 2 populations", " 1  2 "}));
  writeFile(directory.file("dist"), crlf({"1   2 ", " 0 ", "1   0 "}));
  writeFile(directory.file("pop1.pop"), crlf({" 2 fingerprints in population 1 ", "1 2"}));
  writeFile(directory.file("pop2.pop"), crlf({" 1 fingerprints in population 2 ", "2 1"}));
  // The population files may be given by their common base or by naming one of them; both must
  // lead to the same base.
  for (const char* given : {"pop", "pop2.pop"}) {
    SCOPED_TRACE(given);
    const RunFiles files{directory.file("dist"), directory.file("groups"), directory.file(given), {}};
    const RunFilesChecked checked = checkRunFiles(files);
    // For "pop2.pop" the number and the extension have been taken off.
    EXPECT_EQ(checked.populationBase, directory.file("pop"));
    EXPECT_EQ(checked.group.populationTotal, 2);
    EXPECT_EQ(checked.design.individualCount, 3);
    // The full reading gets the files as they were given, not the base found by the check, so it
    // has to resolve the base itself.
    const RunFilesRead read = readRunFiles(files, 1);
    EXPECT_EQ(read.populations.size(), 2u);
    EXPECT_EQ(read.input.design.individualCount, checked.design.individualCount);
  }
}

}  // namespace
}  // namespace velmora::amova
