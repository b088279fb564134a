// SPDX-License-Identifier: GPL-3.0-or-later
// The distance file writer against printf("%.7g"): every value the measures
// can take for some marker counts, shuffled so that the formatters' tables of
// texts meet collisions, evictions and texts too long to keep, written whole
// on one thread and on several, and row by row.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "prep/distance_file_writer.h"
#include "prep/distances.h"
#include "base/engine_error.h"
#include "support/test_support.h"

namespace velmora {
namespace {

using testing::readFile;
using testing::TemporaryDirectory;

// Returns every distance `measure` gives over `markers` markers, each once:
// "Huff et al. (1993)" depends on a and ni + nj, the others on m alone.
std::vector<float> everyValue(DistanceMeasure measure, int32_t markers) {
  std::vector<float> values;
  if (measure == DistanceMeasure::huff) {
    for (int32_t a = 0; a <= markers; ++a) {
      for (int32_t present = 2 * a; present <= markers + a; ++present) {
        values.push_back(distanceFor(measure, a, present - present / 2, present / 2, markers));
      }
    }
  } else {
    for (int32_t m = 0; m <= markers; ++m) values.push_back(distanceFor(measure, 0, m, 0, markers));
  }
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  return values;
}

// Returns the smallest triangle that holds `count` values.
int32_t fingerprintsFor(std::size_t count) {
  int32_t f = 2;
  while (static_cast<std::size_t>(f) * static_cast<std::size_t>(f - 1) / 2 < count) ++f;
  return f;
}

// A triangle of at least `fingerprints` rows (many blocks of the writer), filled
// with `values` in a seeded random order, repeated until full.
DistanceTriangle shuffledTriangle(std::vector<float> values, unsigned seed, int32_t fingerprints) {
  std::mt19937 random(seed);
  const int32_t f = std::max(fingerprints, fingerprintsFor(values.size()));
  DistanceTriangle t(f);
  const std::size_t total = static_cast<std::size_t>(f) * static_cast<std::size_t>(f - 1) / 2;
  std::shuffle(values.begin(), values.end(), random);
  for (std::size_t k = 0; k < total; ++k) t.row(2)[k] = values[k % values.size()];
  return t;
}

// Returns row `i` of the distance file as printf writes it.
std::string printfRow(const DistanceTriangle& t, int32_t i) {
  std::string row;
  char text[64];
  for (int32_t j = 1; j < i; ++j) {
    std::snprintf(text, sizeof text, "%.7g  ", static_cast<double>(t.at(i, j)));
    row += text;
  }
  return row + " 0 \r\n";
}

// Returns the whole distance file as printf writes it.
std::string printfFile(const DistanceTriangle& t) {
  std::string text;
  appendDistanceHeader(text, t.fingerprintCount());
  for (int32_t i = 1; i <= t.fingerprintCount(); ++i) text += printfRow(t, i);
  return text;
}

struct ValueSet {
  const char* name;
  std::vector<float> values;
  int32_t fingerprints = 1500;  // rows of the triangle: a few blocks of the writer
};

std::vector<ValueSet> valueSets() {
  std::vector<ValueSet> sets = {
      {"Huff, 120 markers", everyValue(DistanceMeasure::huff, 120)},
      // Dozens of blocks: the ring of slots fills up and threads wait for it.
      {"Huff, 200 markers, many blocks", everyValue(DistanceMeasure::huff, 200), 3000},
      {"Huff, 7 markers", everyValue(DistanceMeasure::huff, 7)},
      {"Simple Matching, 3000 markers", everyValue(DistanceMeasure::simpleMatching, 3000)},
      {"Excoffier, 32767 markers", everyValue(DistanceMeasure::excoffier, 32767)},
      // Texts of every length, also those too long to keep in a table
      // (below 0.1, exponent forms, negative values).
      {"odd floats", {0.0f, -0.0f, 1e-5f, 0.01234567f, 0.001f, 0.099999994f, 0.1f, 12345678.0f, 9999999.0f,
                      -3.5f, -0.012345f, 1e-30f, 3.4e38f, 100.0f, 0.5f, 66.66666f}},
  };
  // Huff values over many markers: below 1 with up to seven digits after "0.".
  for (int32_t present = 900; present <= 1100; ++present) {
    for (int32_t a = present / 2 - 40; a <= present / 2; ++a) {
      sets[4].values.push_back(distanceFor(DistanceMeasure::huff, a, present - present / 2, present / 2, 2000));
    }
  }
  return sets;
}

TEST(DistanceFileWriter, EqualsPrintfForEveryValueOnAnyThreadCount) {
  TemporaryDirectory directory;
  for (const ValueSet& set : valueSets()) {
    SCOPED_TRACE(set.name);
    DistanceTriangle t = shuffledTriangle(set.values, 5, set.fingerprints);
    const std::string expected = printfFile(t);
    for (int threads : {1, 2, 4, 13}) {
      SCOPED_TRACE(threads);
      const std::string path = directory.file("d.dis");
      writeDistanceFile(path, t, threads);
      const std::string written = readFile(path);
      ASSERT_EQ(written.size(), expected.size());
      EXPECT_TRUE(written == expected) << "first difference at byte "
                                       << std::mismatch(written.begin(), written.end(), expected.begin()).first -
                                              written.begin();
    }
  }
}

TEST(DistanceFileWriter, OneFormatterGivesPrintfRowsInAnyOrder) {
  // A formatter keeps its table from row to row: rows formatted backwards,
  // and twice, must come out as fresh ones do.
  DistanceTriangle t = shuffledTriangle(everyValue(DistanceMeasure::huff, 90), 9, 200);
  const int32_t f = t.fingerprintCount();
  DistanceRowFormatter formatter;
  std::vector<char> out(maxDistanceRowLength(f));
  for (int pass = 0; pass < 2; ++pass) {
    for (int32_t i = f; i >= 1; --i) {
      std::size_t length = formatter.formatRow(t, i, out.data());
      ASSERT_EQ(std::string(out.data(), length), printfRow(t, i)) << "row " << i << " pass " << pass;
    }
  }
  EXPECT_EQ(std::string(out.data(), formatDistanceRow(t, 1, out.data())), " 0 \r\n");
}

TEST(DistanceFileWriter, AFailedWriteOnAnyThreadEndsTheRunAndLeavesNoFile) {
  // A file size limit makes a write fail part way, on whichever thread writes then.
  DistanceTriangle t = shuffledTriangle(everyValue(DistanceMeasure::huff, 150), 3, 2000);
  TemporaryDirectory directory;
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  for (int threads : {1, 6}) {
    SCOPED_TRACE(threads);
    rlimit limited = saved;
    limited.rlim_cur = 3 << 20;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    try {
      writeDistanceFile(directory.file("d.dis"), t, threads);
      ADD_FAILURE() << "the write past the limit was not reported";
    } catch (const EngineError& error) {
      EXPECT_EQ(error.kind(), ErrorKind::cannotWrite);
      EXPECT_NE(error.where().find("d.dis"), std::string::npos) << error.where();
    }
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
    EXPECT_TRUE(directory.fileNames().empty());
  }
}

}  // namespace
}  // namespace velmora
