// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/jobs/run_input.h"

#include <charconv>
#include <exception>
#include <utility>
#include <vector>

#include "prep/distances.h"
#include "prep/number_format.h"
#include "runfiles/labels.h"

namespace velmora::jobs {

namespace {

// The group file of `layout` as the run writes it and the reader gives it back.
amova::GroupFile groupFileOf(const PopulationLayout& layout) {
  amova::GroupFile group;
  group.regionCount = layout.regionCount();
  group.populationTotal = layout.populationTotal();
  int64_t line = 1;
  for (int r = 1; r <= layout.regionCount(); ++r) {
    if (layout.populationsInRegion(r) < 1) continue;
    std::vector<int32_t> numbers;
    for (int p = 1; p <= layout.populationsInRegion(r); ++p) numbers.push_back(layout.populationNumber(r, p));
    group.regions.push_back(std::move(numbers));
    group.regionLines.push_back(++line);
  }
  return group;
}

// The population files of `layout` and `fingerprints`, by running number from 1.
std::vector<amova::PopulationFile> populationFilesOf(const PopulationLayout& layout,
                                                     const FingerprintTable& fingerprints) {
  std::vector<amova::PopulationFile> files(static_cast<std::size_t>(layout.populationTotal()));
  for (int r = 1; r <= layout.regionCount(); ++r) {
    for (int p = 1; p <= layout.populationsInRegion(r); ++p) {
      const int32_t number = layout.populationNumber(r, p);
      // Populations are numbered through all regions from 1, so number n goes to place n - 1 here,
      // while countsByPopulation is read at n itself.
      amova::PopulationFile& file = files[static_cast<std::size_t>(number) - 1];
      file.number = number;
      file.declaredSize = layout.populationSize(r, p);
      for (const FingerprintCount& entry : fingerprints.countsByPopulation[static_cast<std::size_t>(number)]) {
        file.fingerprints.push_back({entry.fingerprint, entry.count});
      }
    }
  }
  return files;
}

}  // namespace

float readBackDistance(float value) {
  char text[32];
  const std::size_t length = formatBareReal(value, text);
  float back = 0;
  // The text is parsed straight to a float, rounding once. Going through a double could round
  // twice and miss the last bit of what the file would give.
  std::from_chars(text, text + length, back);
  return back;
}

amova::AmovaInput runInMemory(const FingerprintTable& fingerprints, const PopulationLayout& layout,
                              DistanceMeasure measure, const AnalysisControl& control) {
  amova::AmovaInput input;
  const int32_t count = fingerprints.fingerprintCount();
  input.design = amova::buildDesign(groupFileOf(layout), "(the run in memory)", populationFilesOf(layout, fingerprints),
                                    count);
  throwIfCancelled(control);
  // Refusing comes before the distances are computed, so a data set that has to be refused costs
  // no long work.
  refusePairsWithoutCommonMarker(fingerprints);
  // The callback ignores its two numbers and serves as a point where a stop can end the
  // computation.
  const DistanceTriangle computed = computeDistances(fingerprints, measure, control.threadCount, [&](int32_t, int32_t) {
    throwIfCancelled(control);
  });
  input.distances = amova::DistanceTriangle(count);
  // The run's rows are 1-based with row i holding fingerprints 1..i-1; the
  // analyses' rows are 0-based with row b holding 0..b-1: the same values in the same order.
  runTasks(control, count, [&](int64_t task, int) {
    // Task b writes row b of the result and no other, so the tasks need no lock. For b = 2 it
    // reads the run's row 3, fingerprints 1 and 2, into places 0 and 1.
    const auto b = static_cast<int32_t>(task);
    if (b == 0) return;
    const float* from = computed.row(b + 1);
    float* to = input.distances.row(b);
    for (int32_t a = 0; a < b; ++a) to[a] = readBackDistance(from[a]);
  });
  return input;
}

std::shared_ptr<const amova::AmovaInput> loadRunInput(const RunInput& input, const AnalysisControl& control) {
  // The caller shares the held run instead of getting a copy, and no file is opened.
  if (input.inMemory) return input.inMemory;
  return std::make_shared<const amova::AmovaInput>(
      amova::loadAmovaInput(input.files.distance, input.files.group, input.files.populationBase,
                            static_cast<unsigned>(workerCount(control)), &control));
}

amova::PopulationNames populationNamesOf(const std::string& labelsPath, std::string* note) {
  if (labelsPath.empty()) return {};
  // Without a note there is nowhere to report a failure, so the exception goes on to the caller.
  if (note == nullptr) return Labels::read(labelsPath).populationNames();
  try {
    return Labels::read(labelsPath).populationNames();
  } catch (const std::exception& error) {
    *note = std::string("The population names could not be read (") + error.what() +
            "); the populations are shown by their numbers.";
    // Empty names let the job go on. The note already holds the reason, so the caller can show why
    // numbers appear.
    return {};
  }
}

}  // namespace velmora::jobs
