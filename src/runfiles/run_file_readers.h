// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and checking the files a run writes, as every later step reads them.
//
// - distance file: a header of the fingerprint numbers 1..F, then row i holds the
//   distances to fingerprints 1..i-1 and the zero diagonal (values separated by
//   blanks, lines ended by CR LF or LF alone);
// - group file: " R regions containing a total of P populations", then one line
//   per region that has populations, listing their numbers;
// - population files BASE1.pop .. BASEP.pop: " n fingerprints in population k ",
//   then one line "fingerprint count" per fingerprint found in the population.
//
// Every reader throws FileError naming the file and line for anything
// malformed; loadAmovaInput() also checks that the files agree with each other
// and keeps only the populations and regions that hold individuals.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runfiles/distance_triangle.h"
#include "runfiles/run_files.h"

namespace velmora {
struct AnalysisControl;
}  // namespace velmora

namespace velmora::amova {

struct GroupFile {
  int32_t regionCount = 0;      // R of the header
  int32_t populationTotal = 0;  // P of the header
  // The population numbers (1..P) of each region line, in file order, and the
  // line each stands on.
  std::vector<std::vector<int32_t>> regions;
  std::vector<int64_t> regionLines;
};

struct FingerprintCount {
  int32_t fingerprint = 0;  // counted from 1, as in the files
  int64_t count = 0;
};

struct PopulationFile {
  int32_t number = 0;        // k of the header
  int64_t declaredSize = 0;  // n of the header
  std::vector<FingerprintCount> fingerprints;
};

// One population that takes part in the analysis.
struct Population {
  int32_t number = 0;  // its number in the files
  int64_t size = 0;    // individuals
  std::vector<int32_t> fingerprints;  // counted from 0, ascending
  std::vector<int64_t> counts;        // individuals carrying each
};

// One region that takes part: populations[firstPopulation .. +populationCount).
struct Region {
  int32_t number = 0;  // its place among the region lines of the group file, from 1
  int32_t firstPopulation = 0;
  int32_t populationCount = 0;
  int64_t size = 0;
};

// The hierarchy the analysis works on: only populations and regions with
// individuals, populations in region order.
struct AmovaDesign {
  int32_t fingerprintCount = 0;
  int64_t individualCount = 0;
  std::vector<Population> populations;
  std::vector<Region> regions;
  // What the user should know about the input, e.g. populations left out.
  std::vector<std::string> notes;
};

struct AmovaInput {
  DistanceTriangle distances;
  AmovaDesign design;
};

// Returns the distance file at `path` read with up to `threadCount` (>= 1)
// threads. With a `control`, the reading reports its progress (bytes) through
// it and throws AnalysisCancelled within milliseconds of a stop asked through it.
DistanceTriangle readDistanceFile(const std::string& path, unsigned threadCount,
                                  const AnalysisControl* control = nullptr);

// Returns the group file at `path`.
GroupFile readGroupFile(const std::string& path);

// Returns population file `path`, which must be that of population `number`
// and may name fingerprints 1..fingerprintCount only.
PopulationFile readPopulationFile(const std::string& path, int32_t number, int32_t fingerprintCount);

// Returns the design of the group file and the population files; `groupPath`
// names the group file in messages.
AmovaDesign buildDesign(const GroupFile& group, const std::string& groupPath,
                        const std::vector<PopulationFile>& populations, int32_t fingerprintCount);

// The files of a run as read: the group file, the population files by
// number, and the input of the analyses they make.
struct RunFilesRead {
  GroupFile group;
  std::vector<PopulationFile> populations;  // population k at k - 1
  AmovaInput input;
};

// Returns the run whose distance file, group file and population files'
// base (populationBaseFor) `files` name, read and checked against each
// other; `control` as for readDistanceFile().
RunFilesRead readRunFiles(const RunFiles& files, unsigned threadCount, const AnalysisControl* control = nullptr);

// Returns all three kinds of file read, checked against each other; `control`
// as for readDistanceFile().
AmovaInput loadAmovaInput(const std::string& distancePath, const std::string& groupPath,
                          const std::string& populationBase, unsigned threadCount,
                          const AnalysisControl* control = nullptr);

// A run's files as checked: the group file, the population files' base they
// resolve to (populationBaseFor) and the design.
struct RunFilesChecked {
  GroupFile group;
  std::string populationBase;
  AmovaDesign design;
};

// Returns the group file, the population files' base and the design of the
// run `files` name, checked as readRunFiles() checks them (with the same
// messages, in the same order) against the header of the distance file,
// whose rows it does not read: the quick check of a long analysis's files
// before it starts.
RunFilesChecked checkRunFiles(const RunFiles& files);

// Returns the design checkRunFiles() finds for these files.
AmovaDesign checkAmovaFiles(const std::string& distancePath, const std::string& groupPath,
                            const std::string& populationBase);

}  // namespace velmora::amova
