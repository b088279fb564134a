// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by the tests of velmora-amova: a temporary directory, file
// writing, and designs and triangles built in code.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "runfiles/run_file_readers.h"
#include "runfiles/distance_triangle.h"
#include "support/temporary_directory.h"

namespace velmora::amova::testing {

// A fresh directory under the system's temporary directory, removed afterwards.
using velmora::testing::TemporaryDirectory;

// Writes `text` to `path` as it stands (line ends included).
inline void writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path);
}

// Returns `lines` joined with CR LF after each, as VELMORA writes files.
inline std::string crlf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Returns a triangle holding the symmetric matrix `matrix` (F rows of F values).
inline DistanceTriangle triangleOf(const std::vector<std::vector<double>>& matrix) {
  DistanceTriangle triangle(static_cast<int32_t>(matrix.size()));
  for (int32_t b = 1; b < triangle.fingerprintCount(); ++b) {
    for (int32_t a = 0; a < b; ++a) triangle.row(b)[a] = static_cast<float>(matrix[b][a]);
  }
  return triangle;
}

// Returns a design of regions, each a list of populations, each a list of
// fingerprint counts (index = fingerprint, 0-based); empty populations are left out.
inline AmovaDesign designOf(int32_t fingerprintCount, const std::vector<std::vector<std::vector<int64_t>>>& regions) {
  AmovaDesign design;
  design.fingerprintCount = fingerprintCount;
  int32_t number = 0;
  for (std::size_t g = 0; g < regions.size(); ++g) {
    Region region;
    region.number = static_cast<int32_t>(g) + 1;
    region.firstPopulation = static_cast<int32_t>(design.populations.size());
    for (const std::vector<int64_t>& counts : regions[g]) {
      Population population;
      population.number = ++number;
      for (std::size_t f = 0; f < counts.size(); ++f) {
        if (counts[f] == 0) continue;
        population.fingerprints.push_back(static_cast<int32_t>(f));
        population.counts.push_back(counts[f]);
        population.size += counts[f];
      }
      region.size += population.size;
      design.populations.push_back(population);
    }
    region.populationCount = static_cast<int32_t>(design.populations.size()) - region.firstPopulation;
    design.individualCount += region.size;
    design.regions.push_back(region);
  }
  return design;
}

}  // namespace velmora::amova::testing
