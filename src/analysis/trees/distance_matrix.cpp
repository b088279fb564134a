// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/trees/distance_matrix.h"

#include "base/platform.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace velmora::trees {

namespace {

// Takes the memory for the values from platform::allocateLarge, without constructing or zeroing
// them.
double* allocateValues(std::size_t count) {
  return static_cast<double*>(platform::allocateLarge(count * sizeof(double)));
}

}  // namespace

// The values are released with std::free to match how they were allocated, so delete[] must not
// take its place.
void DistanceMatrix::FreeValues::operator()(double* values) const { std::free(values); }

DistanceMatrix::DistanceMatrix(int32_t leafCount)
    : m_leafCount(leafCount), m_values(allocateValues(rowOffset(leafCount))) {}

DistanceMatrix DistanceMatrix::clone() const {
  DistanceMatrix copy(m_leafCount);
  // With fewer than two leaves there are no values to copy.
  if (valueCount() > 0) std::memcpy(copy.m_values.get(), m_values.get(), valueCount() * sizeof(double));
  return copy;
}

}  // namespace velmora::trees
