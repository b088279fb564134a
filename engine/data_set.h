// The tables of one run, as the reader builds them and the later stages use them.
//
// Marker states are kept bit-packed: every stored state equals one of the two
// codes, so bit k of a row is 1 when state k equals presenceCode and 0 when it
// equals absenceCode (equal codes: every bit is 1). Rows are wordsPerRow 64-bit
// words with the bits past markerCount zero, so whole words can be compared,
// hashed and popcounted. Numbers that the output files show (regions,
// populations, ranks) keep their 1-based values; vectors of individuals are
// 0-based (individual i is element i - 1).
#pragma once

#include <cstdint>
#include <vector>

namespace velmora {

// Capacity of the (region, population) table: the data set's limits.
inline constexpr int maxRegionsThreeLevel = 100;
inline constexpr int maxPopulationsThreeLevel = 100;
inline constexpr int maxPopulationsTwoLevel = 255;
// Table bounds are 16-bit: at most this many individuals and markers.
inline constexpr int32_t maxIndividuals = 32767;
inline constexpr int32_t maxMarkers = 32767;

// Returns the number of 64-bit words that hold `markerCount` bits.
constexpr int32_t wordsForMarkers(int32_t markerCount) { return (markerCount + 63) / 64; }

struct DataSet {
  bool twoLevelAnalysis = false;
  int32_t individualCount = 0;  // N
  int32_t markerCount = 0;      // M
  int32_t presenceCode = 0;
  int32_t absenceCode = 0;
  int32_t wordsPerRow = 0;

  // N rows of packed states after reading; F rows (the fingerprints) after extraction.
  int32_t rowCount = 0;
  std::vector<uint64_t> markerBits;

  std::vector<int16_t> regionOf;          // per individual, 1-based region number
  std::vector<int16_t> populationOf;      // per individual, population number within its region
  std::vector<int32_t> rankInPopulation;  // per individual, position in its population from 1

  int32_t regionCount = 0;                  // R
  std::vector<int32_t> populationsInRegion; // index r (1..R); element 0 unused
  int32_t populationTotal = 0;
  int32_t largestPopulationSize = 0;

  // Returns a pointer to the wordsPerRow words of row `row` (1-based).
  const uint64_t* row(int32_t row) const {
    return markerBits.data() + static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(wordsPerRow);
  }
  uint64_t* row(int32_t row) {
    return markerBits.data() + static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(wordsPerRow);
  }

  // Returns the number of individuals of population `population` of region `region`.
  int32_t populationSize(int region, int population) const {
    return populationSizes[static_cast<std::size_t>(region) * (populationCapacity + 1) +
                           static_cast<std::size_t>(population)];
  }

  // The running number of population p of region r: region 1's populations first.
  int32_t populationNumber(int region, int population) const {
    int32_t before = 0;
    for (int r = 1; r < region; ++r) before += populationsInRegion[r];
    return before + population;
  }

  // Capacity per region of populationSizes, and the table itself ((R+1) x (P+1)).
  int populationCapacity = 0;
  std::vector<int32_t> populationSizes;
};

}  // namespace velmora
