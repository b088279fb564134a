// SPDX-License-Identifier: GPL-3.0-or-later
// The tables of one run, as the reader builds them: the individuals' marker
// rows, their regions and populations, and the layout of the populations.
//
// Marker states are kept bit-packed: every scored state equals one of the two
// codes, so bit k of a row is 1 when state k equals presenceCode and 0 when it
// equals absenceCode (equal codes: every bit is 1). Rows are wordsPerRow 64-bit
// words with the bits past markerCount zero, so whole words can be compared,
// hashed and popcounted.
//
// A data set read with a missing-value code may hold states that could not be
// scored. Only then do the rows carry a second plane of the same shape, bit k
// 1 when state k was scored; a state not scored has 0 in both planes. Complete
// data have no second plane at all, so their stages run exactly as without a
// code. Numbers that the output files show (regions,
// populations, ranks) keep their 1-based values; vectors of individuals are
// 0-based (individual i is element i - 1).
//
// A DataSet describes the N individuals of the file, or after the missing-data
// filters (missing_data.h) the individuals and markers they kept; the
// fingerprints found among them are a FingerprintTable of their own
// (fingerprints.h).
#pragma once

#include <cstdint>
#include <string>
#include <optional>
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

// Rows of bit-packed marker states, numbered from 1.
struct MarkerRows {
  int32_t markerCount = 0;  // M
  int32_t wordsPerRow = 0;
  int32_t rowCount = 0;
  std::vector<uint64_t> bits;    // rowCount x wordsPerRow words
  std::vector<uint64_t> scored;  // empty (every state scored), or rowCount x wordsPerRow words

  // Returns rows of `markerCount` markers, none yet.
  static MarkerRows forMarkers(int32_t markerCount) {
    MarkerRows rows;
    rows.markerCount = markerCount;
    rows.wordsPerRow = wordsForMarkers(markerCount);
    return rows;
  }

  // Returns a pointer to the wordsPerRow words of row `row` (1-based).
  const uint64_t* row(int32_t row) const {
    return bits.data() + static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(wordsPerRow);
  }
  uint64_t* row(int32_t row) {
    return bits.data() + static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(wordsPerRow);
  }
  // Returns true when marker `marker` (0-based) of row `row` is present.
  bool isPresent(int32_t row, int32_t marker) const { return (this->row(row)[marker >> 6] >> (marker & 63)) & 1; }

  // Returns true when some state is not scored (the rows have the second plane).
  bool hasMissing() const { return !scored.empty(); }
  // Returns the wordsPerRow words of row `row`'s scored plane. Precondition: hasMissing().
  const uint64_t* scoredRow(int32_t row) const {
    return scored.data() + static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(wordsPerRow);
  }
  uint64_t* scoredRow(int32_t row) {
    return scored.data() + static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(wordsPerRow);
  }
  // Returns true when marker `marker` (0-based) of row `row` was scored.
  bool isScored(int32_t row, int32_t marker) const {
    return !hasMissing() || ((scoredRow(row)[marker >> 6] >> (marker & 63)) & 1);
  }
};

// The regions and populations of a data set and the running numbers the
// output files show: region 1's populations first, then region 2's, ...
class PopulationLayout {
 public:
  PopulationLayout() = default;
  // Returns an empty layout with room for `regionCapacity` regions of
  // `populationCapacity` populations each.
  PopulationLayout(int regionCapacity, int populationCapacity);

  // Counts one more individual of population `population` of region `region`
  // (both within the capacity); returns its rank in that population, from 1.
  int32_t addMember(int region, int population);
  // Makes every region and population of `other` one of this layout too
  // (empty while no member is added), so that running numbers stay those of
  // `other`; call before finish().
  void includePopulationsOf(const PopulationLayout& other);
  // Fixes the totals and running numbers once every member is added.
  void finish();

  // Returns R, the highest region number in use.
  int32_t regionCount() const { return m_regionCount; }
  // Returns the highest population number used in region `region` (1..R).
  int32_t populationsInRegion(int region) const { return m_populationsInRegion[static_cast<std::size_t>(region)]; }
  // Returns the number of populations of all regions together.
  int32_t populationTotal() const { return m_populationTotal; }
  // Returns the size of the largest population.
  int32_t largestPopulationSize() const { return m_largestPopulationSize; }
  // Returns the number of individuals of population `population` of region `region`.
  int32_t populationSize(int region, int population) const {
    return m_sizes[static_cast<std::size_t>(region) * (static_cast<std::size_t>(m_populationCapacity) + 1) +
                   static_cast<std::size_t>(population)];
  }
  // Returns the running number of population `population` of region `region`.
  // Precondition: finish() was called.
  int32_t populationNumber(int region, int population) const {
    return m_firstNumber[static_cast<std::size_t>(region)] + population;
  }
  // Returns the capacity per region.
  int populationCapacity() const { return m_populationCapacity; }

 private:
  int m_populationCapacity = 0;
  int32_t m_regionCount = 0;
  int32_t m_populationTotal = 0;
  int32_t m_largestPopulationSize = 0;
  std::vector<int32_t> m_populationsInRegion;  // index r (1..capacity); element 0 unused
  std::vector<int32_t> m_sizes;                // (regions + 1) x (populationCapacity + 1)
  std::vector<int32_t> m_firstNumber;          // index r: running numbers before region r
};

struct DataSet {
  bool twoLevelAnalysis = false;
  int32_t individualCount = 0;  // N
  int32_t markerCount = 0;      // M
  int32_t presenceCode = 0;
  int32_t absenceCode = 0;
  std::optional<int32_t> missingCode;  // the code of a state not scored, when the run has one

  MarkerRows states;  // N rows, one per individual in file order

  // Per individual, its record number in the data file; empty while every
  // record is kept (individual i is record i).
  std::vector<int32_t> recordNumbers;

  std::vector<int16_t> regionOf;          // per individual, 1-based region number
  std::vector<int16_t> populationOf;      // per individual, population number within its region
  std::vector<int32_t> rankInPopulation;  // per individual, position in its population from 1

  PopulationLayout layout;

  // What the user should know about the file although it was read, e.g. that
  // the text after the N-th record looks like further records.
  std::vector<std::string> notes;

  // Returns the record number in the data file of individual `individual` (1-based).
  int32_t recordNumberOf(int32_t individual) const {
    return recordNumbers.empty() ? individual : recordNumbers[static_cast<std::size_t>(individual - 1)];
  }

  // Returns the running population number of individual `individual` (1-based).
  int32_t populationNumberOf(int32_t individual) const {
    const auto at = static_cast<std::size_t>(individual - 1);
    return layout.populationNumber(regionOf[at], populationOf[at]);
  }
};

}  // namespace velmora
