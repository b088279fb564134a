// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: the data set reader over any bytes, for both kinds of run.
//
// Every EngineError is an answer the program gives its user and so is fine.
// Anything else (another exception, a crash, a sanitizer report, a table that
// does not agree with itself) is a finding: the process aborts so that
// libFuzzer, or the replay program, reports the input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "prep/data_set_reader.h"
#include "base/engine_error.h"

namespace {

// Aborts with `what` when `condition` is false.
void require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "fuzz_reader: broken table: %s\n", what);
    std::abort();
  }
}

// Checks the tables the reader returned for what every later stage relies on.
void checkTables(const velmora::DataSet& d) {
  const std::size_t n = static_cast<std::size_t>(d.individualCount);
  require(d.individualCount >= 1 && d.individualCount <= velmora::maxIndividuals, "N out of range");
  require(d.markerCount >= 0 && d.markerCount <= velmora::maxMarkers, "M out of range");
  const velmora::MarkerRows& rows = d.states;
  const velmora::PopulationLayout& layout = d.layout;
  require(rows.rowCount == d.individualCount, "row count differs from N");
  require(rows.markerCount == d.markerCount, "marker count of the rows");
  require(rows.wordsPerRow == velmora::wordsForMarkers(d.markerCount), "words per row");
  require(rows.bits.size() == n * static_cast<std::size_t>(rows.wordsPerRow), "marker table size");
  require(d.regionOf.size() == n && d.populationOf.size() == n && d.rankInPopulation.size() == n,
          "per-individual tables");
  if (d.twoLevelAnalysis) require(layout.regionCount() == 1, "two-level run with other than one region");

  // Bits past the last marker are zero, so whole words compare and hash alike.
  const int tailBits = d.markerCount % 64;
  if (tailBits != 0) {
    for (int32_t i = 1; i <= rows.rowCount; ++i) {
      require((rows.row(i)[rows.wordsPerRow - 1] >> tailBits) == 0, "bits set past the last marker");
    }
  }

  int32_t total = 0;
  int32_t largest = 0;
  int64_t members = 0;
  for (int r = 1; r <= layout.regionCount(); ++r) {
    require(layout.populationsInRegion(r) >= 0 && layout.populationsInRegion(r) <= layout.populationCapacity(),
            "populations in a region");
    for (int p = 1; p <= layout.populationsInRegion(r); ++p) {
      require(layout.populationNumber(r, p) == ++total, "running population numbers");
      largest = layout.populationSize(r, p) > largest ? layout.populationSize(r, p) : largest;
      members += layout.populationSize(r, p);
    }
  }
  require(total == layout.populationTotal(), "population total");
  require(largest == layout.largestPopulationSize(), "largest population");
  require(members == d.individualCount, "population sizes do not add up to N");
  for (std::size_t i = 0; i < n; ++i) {
    const int r = d.regionOf[i];
    const int p = d.populationOf[i];
    require(r >= 1 && r <= layout.regionCount() && p >= 1 && p <= layout.populationsInRegion(r), "membership");
    require(d.rankInPopulation[i] >= 1 && d.rankInPopulation[i] <= layout.populationSize(r, p), "rank");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (bool twoLevel : {true, false}) {
    try {
      velmora::DataSet d = velmora::readDataSetFromText(text, twoLevel);
      require(d.twoLevelAnalysis == twoLevel, "kind of run");
      checkTables(d);
    } catch (const velmora::EngineError& error) {
      require(!error.where().empty(), "an error that does not say what went wrong");
    }
  }
  return 0;
}
