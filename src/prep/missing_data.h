// SPDX-License-Identifier: GPL-3.0-or-later
// Missing data: states that could not be scored (a failed lane, a faint band).
//
// With a missing-value code the reader keeps such states as not scored, and
// the filters here run right after it, in this order:
//   1. markers whose missing share over all N individuals exceeds
//      maxMissingPerMarker percent are left out;
//   2. individuals whose missing share over the kept markers exceeds
//      maxMissingPerIndividual percent are left out.
// What the filters leave out counts nowhere: the later stages see the data
// set as if those markers and records were not in the file, except that the
// regions and populations stay those of the file (a population whose members
// were all left out keeps its running number and has no members). The missing
// states that remain are compared pair by pair in the distance stage, and a
// missing state counts as a state of its own in a fingerprint.
//
// The run then says what it did: one summary line (missingDataSummary), and
// on request a CSV of the counts, `kind,number,missing,scored`: one line per
// marker of the file (counted over all individuals), then one per record
// (counted over the kept markers).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "prep/data_set.h"

namespace velmora {

// What a run does with states that could not be scored. The desktop
// program's "Missing Data..." dialog and velmora-prep fill the same struct.
struct MissingDataChoice {
  std::optional<int32_t> code;           // none: every state must equal one of the two marker codes
  double maxMissingPerMarker = 5;        // percent, 0..100
  double maxMissingPerIndividual = 100;  // percent, 0..100 (100 keeps every individual)
  // Whether the user chose maxMissingPerMarker; a run that leaves out every
  // marker by the default then suggests keeping more.
  bool maxMissingPerMarkerChosen = false;
};

// Returns the missing-value code written as `text` (a whole number from
// -32768 to 32767, the marker codes' range, with an optional "+"), or nothing
// when it is not one. Both front ends read the code the user gives with it.
std::optional<int32_t> parseMissingCode(std::string_view text);

// Returns the percentage written as `text` (digits and at most one decimal
// point, from 0 to 100), or nothing when it is not one.
std::optional<double> parseMissingPercent(std::string_view text);

// Returns `percent` in the shortest form parseMissingPercent reads back as the
// same number: 5, 12.5, 0.0000001 (never an exponent).
std::string missingPercentText(double percent);

// What the filters found and left out.
struct MissingDataTally {
  int32_t individualCount = 0;                // N of the data file
  int32_t markerCount = 0;                    // M of the data file
  int64_t missingStates = 0;                  // states not scored among all N x M
  std::vector<int32_t> missingPerMarker;      // per marker of the file, over all individuals
  std::vector<int32_t> missingPerIndividual;  // per record of the file, over the kept markers
  std::vector<int32_t> leftOutMarkers;        // marker numbers in the data file, ascending
  std::vector<int32_t> leftOutRecords;        // record numbers in the data file, ascending
  int32_t keptMarkerCount = 0;                // M'
  int64_t missingStatesKept = 0;              // states not scored among the kept markers and individuals
};

// Returns true when `count` of `total` is a share above `percent` (exact for
// percentages of up to six decimals).
bool exceedsShare(int64_t count, int64_t total, double percent);

// Leaves out the markers, then the individuals, that have more missing states
// than `choice` allows; returns what was found and left out. Without any
// missing state it changes nothing. Throws EngineError(malformedInput) when a
// percentage is outside 0..100 or when no marker or no individual is left.
MissingDataTally applyMissingDataFilters(DataSet& dataSet, const MissingDataChoice& choice);

// Returns the one-line summary of `tally` under `choice`, as the run shows it.
std::string missingDataSummary(const MissingDataTally& tally, const MissingDataChoice& choice);

// Returns the text of the CSV report of `tally`, CR LF after every line.
std::string missingDataReportText(const MissingDataTally& tally);

// Writes the CSV report of `tally` at `path`. Throws EngineError(cannotWrite).
void writeMissingDataReport(const std::string& path, const MissingDataTally& tally);

}  // namespace velmora
