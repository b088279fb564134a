// SPDX-License-Identifier: GPL-3.0-or-later
#include "prep/missing_data.h"

#include <charconv>
#include <cmath>

#include "base/engine_error.h"
#include "prep/number_format.h"
#include "base/output_file.h"

namespace velmora {

namespace {

// Returns the mask of the markers word `word` of a row of `markerCount` holds.
uint64_t wordMask(int32_t markerCount, int32_t word) {
  const int32_t bitsInWord = std::min<int32_t>(64, markerCount - 64 * word);
  // Shifting a 64-bit value by 64 is undefined, so a full word takes the all-ones constant. With
  // 70 markers, word 1 holds 6 of them and gets the mask 0x3F.
  return bitsInWord >= 64 ? ~uint64_t{0} : (uint64_t{1} << bitsInWord) - 1;
}

// Returns `value` (a percentage the user gave) in its shortest text: 5, 2.5, 0.1.
std::string percentText(double value) {
  char text[32];
  // to_chars writes no terminating zero, so the text ends at result.ptr; the shortest form of a
  // double fits in 32 characters.
  auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

// Returns `count` of `total` as a percentage of at most two decimals, "under
// 0.01" for a share too small to show so.
std::string shareText(int64_t count, int64_t total) {
  const double share = total > 0 ? 100.0 * static_cast<double>(count) / static_cast<double>(total) : 0.0;
  // A share below 0.005 would round to 0.00 and read as if nothing were missing.
  if (count > 0 && share < 0.005) return "under 0.01";
  char text[32];
  // Two fixed decimals guarantee a point, which stops the zero stripping before it reaches the
  // whole part: 100.00 ends as 100, not 1.
  auto result = std::to_chars(text, text + sizeof text, share, std::chars_format::fixed, 2);
  std::string shown(text, result.ptr);
  while (shown.back() == '0') shown.pop_back();
  if (shown.back() == '.') shown.pop_back();
  return shown;
}

// Returns `numbers` (ascending) as "3, 6-9, 12", or "none".
std::string numberListText(const std::vector<int32_t>& numbers) {
  if (numbers.empty()) return "none";
  std::string text;
  for (std::size_t at = 0; at < numbers.size();) {
    // end stops one past the run of consecutive numbers that starts at `at`. In 3, 6, 7, 8, 9, 12
    // the second round has at = 1 and end = 5, which gives 6-9.
    std::size_t end = at + 1;
    while (end < numbers.size() && numbers[end] == numbers[end - 1] + 1) ++end;
    if (!text.empty()) text += ", ";
    appendBareNumber(text, numbers[at]);
    // Only three or more neighbours become a range; a pair such as 4 and 5 is written "4, 5".
    if (end - at >= 3) {
      text += '-';
      appendBareNumber(text, numbers[end - 1]);
    } else if (end - at == 2) {
      text += ", ";
      appendBareNumber(text, numbers[at + 1]);
    }
    at = end;
  }
  return text;
}

void checkPercent(double percent, const char* what) {
  // The negated test also rejects NaN, for which both comparisons are false.
  if (!(percent >= 0 && percent <= 100)) {
    throw EngineError(ErrorKind::malformedInput,
                      std::string("the largest missing share ") + what + ", " + percentText(percent) +
                          " %, is outside 0..100");
  }
}

// Returns `rows` with only the markers `kept` (0-based, ascending), both planes.
MarkerRows keepMarkers(const MarkerRows& rows, const std::vector<int32_t>& kept) {
  MarkerRows result = MarkerRows::forMarkers(static_cast<int32_t>(kept.size()));
  result.rowCount = rows.rowCount;
  const std::size_t words = static_cast<std::size_t>(result.wordsPerRow) * static_cast<std::size_t>(rows.rowCount);
  // Both planes must start at zero, because the loop below only sets bits and never clears one.
  result.bits.assign(words, 0);
  result.scored.assign(words, 0);
  for (int32_t r = 1; r <= rows.rowCount; ++r) {
    const uint64_t* bits = rows.row(r);
    const uint64_t* scored = rows.scoredRow(r);
    uint64_t* newBits = result.row(r);
    uint64_t* newScored = result.scoredRow(r);
    for (std::size_t j = 0; j < kept.size(); ++j) {
      const int32_t k = kept[j];
      // Marker k moves to the dense position j. With kept = {0, 65}, j = 1 reads bit 1 of word 1
      // and writes bit 1 of word 0.
      const uint64_t bit = uint64_t{1} << (j & 63);
      if ((bits[k >> 6] >> (k & 63)) & 1) newBits[j >> 6] |= bit;
      if ((scored[k >> 6] >> (k & 63)) & 1) newScored[j >> 6] |= bit;
    }
  }
  return result;
}

// Leaves in `d` only the individuals `kept` (1-based, ascending): their rows,
// regions, populations, record numbers, and the layout's sizes counted anew
// from them. The regions and populations stay those of the file, also one
// whose members were all left out (its population file then says 0), so the
// running numbers, and the names a labels file gives them, stay the same.
void keepIndividuals(DataSet& d, const std::vector<int32_t>& kept) {
  const int32_t words = d.states.wordsPerRow;
  MarkerRows rows = MarkerRows::forMarkers(d.markerCount);
  rows.rowCount = static_cast<int32_t>(kept.size());
  rows.bits.reserve(kept.size() * static_cast<std::size_t>(words));
  rows.scored.reserve(kept.size() * static_cast<std::size_t>(words));
  std::vector<int16_t> regionOf, populationOf;
  std::vector<int32_t> rankInPopulation, recordNumbers;
  PopulationLayout layout(d.twoLevelAnalysis ? 1 : maxRegionsThreeLevel, d.layout.populationCapacity());
  for (int32_t i : kept) {
    rows.bits.insert(rows.bits.end(), d.states.row(i), d.states.row(i) + words);
    rows.scored.insert(rows.scored.end(), d.states.scoredRow(i), d.states.scoredRow(i) + words);
    const auto at = static_cast<std::size_t>(i - 1);
    regionOf.push_back(d.regionOf[at]);
    populationOf.push_back(d.populationOf[at]);
    rankInPopulation.push_back(layout.addMember(d.regionOf[at], d.populationOf[at]));
    recordNumbers.push_back(d.recordNumberOf(i));
  }
  // Populations that lost every member were never passed to addMember, so they are taken over from
  // the old layout before the new one is finished.
  layout.includePopulationsOf(d.layout);
  layout.finish();
  // The members of d are replaced only from here on, since the loop and the layout calls above
  // still read the old rows, places and record numbers.
  d.individualCount = rows.rowCount;
  d.states = std::move(rows);
  d.regionOf = std::move(regionOf);
  d.populationOf = std::move(populationOf);
  d.rankInPopulation = std::move(rankInPopulation);
  d.recordNumbers = std::move(recordNumbers);
  d.layout = std::move(layout);
}

}  // namespace

bool exceedsShare(int64_t count, int64_t total, double percent) {
  // In millionths of a percent the comparison is one of whole numbers, so a
  // share exactly at the limit (1 of 20 at 5 %) is never pushed over it by rounding.
  const auto limit = static_cast<int64_t>(std::llround(percent * 1e6));
  // This is count / total > percent / 100 multiplied out, with limit holding percent times 10^6,
  // hence the factor 10^8. For 1 of 20 at 5 % both sides are 100,000,000, so the share is not
  // above the limit. A count and total of 0 give false.
  return count * 100'000'000 > limit * total;
}

std::optional<int32_t> parseMissingCode(std::string_view text) {
  int32_t value = 0;
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  // from_chars reads a minus sign but no plus sign, so a plus is stepped over here. A lone "+"
  // stays in place and fails to parse.
  if (text.size() > 1 && text[0] == '+') ++begin;
  auto [stop, error] = std::from_chars(begin, end, value);
  // A value beyond int32_t sets error, and trailing text such as the x in "12x" leaves stop short
  // of end.
  if (error != std::errc() || stop != end || begin == end) return std::nullopt;
  if (value < -32768 || value > 32767) return std::nullopt;
  return value;
}

std::optional<double> parseMissingPercent(std::string_view text) {
  // from_chars would also accept a minus sign, "inf" or "nan"; admitting only digits and points
  // shuts these out.
  if (text.empty() || text.find_first_not_of("0123456789.") != std::string_view::npos) return std::nullopt;
  double value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
  // A second point passes the character test, but parsing "1.2.3" stops in front of it, so stop
  // differs from end and the text is refused.
  if (error != std::errc() || stop != end || !(value >= 0 && value <= 100)) return std::nullopt;
  return value;
}

std::string missingPercentText(double percent) {
  // Without an exponent a tiny value needs many zeros: 5e-324 takes 326 characters, hence the
  // large buffer.
  char text[512];
  auto result = std::to_chars(text, text + sizeof text, percent, std::chars_format::fixed);
  return std::string(text, result.ptr);
}

// Counts first and changes d last: the missing states per marker decide which markers stay, the
// kept markers decide which individuals stay, and only then are the rows rebuilt. The errors for a
// bad percentage, no marker left or no individual left are all thrown before d is touched.
MissingDataTally applyMissingDataFilters(DataSet& d, const MissingDataChoice& choice) {
  checkPercent(choice.maxMissingPerMarker, "per marker");
  checkPercent(choice.maxMissingPerIndividual, "per individual");
  MissingDataTally tally;
  tally.individualCount = d.individualCount;
  tally.markerCount = d.markerCount;
  tally.keptMarkerCount = d.markerCount;
  tally.missingPerMarker.assign(static_cast<std::size_t>(d.markerCount), 0);
  tally.missingPerIndividual.assign(static_cast<std::size_t>(d.individualCount), 0);
  // Complete data leave here with zero counts of full length, so the report still has a line for
  // every marker and individual.
  if (!d.states.hasMissing()) return tally;

  const MarkerRows& rows = d.states;
  const int32_t n = d.individualCount;
  const int32_t words = rows.wordsPerRow;
  for (int32_t i = 1; i <= n; ++i) {
    const uint64_t* scored = rows.scoredRow(i);
    for (int32_t w = 0; w < words; ++w) {
      // The mask drops the bits past the last marker, which could otherwise index beyond
      // missingPerMarker. Each round clears the lowest set bit, so the loop runs once per missing
      // state.
      for (uint64_t missing = ~scored[w] & wordMask(rows.markerCount, w); missing != 0; missing &= missing - 1) {
        // The lowest set bit gives the 0-based marker: bit 3 of word 1 is index 67.
        ++tally.missingPerMarker[static_cast<std::size_t>(64 * w + __builtin_ctzll(missing))];
        ++tally.missingStates;
      }
    }
  }

  // Markers first, over all individuals.
  std::vector<int32_t> keptMarkers;
  // keptMask keeps the original bit positions, so individuals can be counted against the
  // unfiltered rows before any marker is moved.
  std::vector<uint64_t> keptMask(static_cast<std::size_t>(words), 0);
  for (int32_t k = 0; k < d.markerCount; ++k) {
    if (exceedsShare(tally.missingPerMarker[static_cast<std::size_t>(k)], n, choice.maxMissingPerMarker)) {
      // Left-out markers are reported by their 1-based number, while keptMarkers holds the 0-based
      // indices keepMarkers expects.
      tally.leftOutMarkers.push_back(k + 1);
    } else {
      keptMarkers.push_back(k);
      keptMask[static_cast<std::size_t>(k >> 6)] |= uint64_t{1} << (k & 63);
    }
  }
  tally.keptMarkerCount = static_cast<int32_t>(keptMarkers.size());
  if (keptMarkers.empty()) {
    NextStep next;
    if (!choice.maxMissingPerMarkerChosen) next.kind = NextStep::Kind::keepMoreMarkers;
    throw EngineError(ErrorKind::malformedInput,
                      "no marker is left: every one of the " + std::to_string(d.markerCount) +
                          " markers has more than " + percentText(choice.maxMissingPerMarker) + " % missing",
                      next);
  }

  // Then individuals, over the kept markers.
  std::vector<int32_t> keptIndividuals;
  for (int32_t i = 1; i <= n; ++i) {
    const uint64_t* scored = rows.scoredRow(i);
    int32_t missing = 0;
    for (int32_t w = 0; w < words; ++w) {
      // No wordMask is needed here, because keptMask has no bit set past the last marker.
      missing += __builtin_popcountll(~scored[w] & keptMask[static_cast<std::size_t>(w)]);
    }
    tally.missingPerIndividual[static_cast<std::size_t>(i - 1)] = missing;
    // The share is taken of the kept markers: with 10 markers, 2 of them left out and 4 of the
    // other 8 missing, it is 50 %, not 40 %.
    if (exceedsShare(missing, tally.keptMarkerCount, choice.maxMissingPerIndividual)) {
      tally.leftOutRecords.push_back(d.recordNumberOf(i));
    } else {
      keptIndividuals.push_back(i);
      // Only kept individuals add to this sum, so zero means that the remaining data are complete.
      tally.missingStatesKept += missing;
    }
  }
  if (keptIndividuals.empty()) {
    throw EngineError(ErrorKind::malformedInput,
                      "no individual is left: every one of the " + std::to_string(n) + " records has more than " +
                          percentText(choice.maxMissingPerIndividual) + " % of the " +
                          std::to_string(tally.keptMarkerCount) + " kept markers missing");
  }

  if (!tally.leftOutMarkers.empty()) {
    // Markers must go before individuals: keepIndividuals sizes its new rows by d.markerCount and
    // copies d.states.wordsPerRow words per row, so both must already describe the narrowed rows.
    d.states = keepMarkers(d.states, keptMarkers);
    d.markerCount = d.states.markerCount;
  }
  if (!tally.leftOutRecords.empty()) keepIndividuals(d, keptIndividuals);
  // Data left complete take the complete-data path of every later stage.
  if (tally.missingStatesKept == 0) std::vector<uint64_t>().swap(d.states.scored);
  return tally;
}

std::string missingDataSummary(const MissingDataTally& tally, const MissingDataChoice& choice) {
  // The cast comes before the product, which can exceed 32 bits: 100,000 individuals with 50,000
  // markers make 5,000,000,000 states.
  const int64_t total = static_cast<int64_t>(tally.individualCount) * tally.markerCount;
  std::string text = "Missing data: ";
  text += std::to_string(tally.missingStates) + " of " + std::to_string(total) + " states missing (" +
          shareText(tally.missingStates, total) + " %)";
  text += "; markers left out (more than " + percentText(choice.maxMissingPerMarker) +
          " % missing): " + numberListText(tally.leftOutMarkers);
  text += "; individuals left out (more than " + percentText(choice.maxMissingPerIndividual) +
          " % of the kept markers missing): " + (tally.leftOutRecords.empty() ? "" : "records ") +
          numberListText(tally.leftOutRecords);
  if (tally.missingStatesKept == 0) {
    text += "; no missing state remains";
  } else {
    text += "; " + std::to_string(tally.missingStatesKept) +
            (tally.missingStatesKept == 1 ? " missing state remains" : " missing states remain") +
            ", compared pair by pair";
  }
  return text;
}

std::string missingDataReportText(const MissingDataTally& tally) {
  std::string text = "kind,number,missing,scored\r\n";
  auto appendRow = [&text](const char* kind, int32_t number, int32_t missing, int32_t scored) {
    text += kind;
    text += ',';
    appendBareNumber(text, number);
    text += ',';
    appendBareNumber(text, missing);
    text += ',';
    appendBareNumber(text, scored);
    text += "\r\n";
  };
  for (int32_t k = 1; k <= tally.markerCount; ++k) {
    const int32_t missing = tally.missingPerMarker[static_cast<std::size_t>(k - 1)];
    // Marker counts cover all individuals, also those left out later, so the scored number is
    // taken from the full individualCount.
    appendRow("marker", k, missing, tally.individualCount - missing);
  }
  for (int32_t i = 1; i <= tally.individualCount; ++i) {
    const int32_t missing = tally.missingPerIndividual[static_cast<std::size_t>(i - 1)];
    // An individual's missing count covers the kept markers only, so it is subtracted from
    // keptMarkerCount; markerCount would count left-out markers as scored. With 8 kept and 4
    // missing, the line says 4 scored.
    appendRow("individual", i, missing, tally.keptMarkerCount - missing);
  }
  return text;
}

void writeMissingDataReport(const std::string& path, const MissingDataTally& tally) {
  OutputFile file(path);
  file.write(missingDataReportText(tally));
  file.commit();
}

}  // namespace velmora
