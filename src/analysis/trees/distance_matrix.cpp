// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/trees/distance_matrix.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace velmora::trees {

namespace {

constexpr std::size_t hugePageBytes = std::size_t{2} << 20;

// Returns room for `count` doubles, in huge pages when it is large: the
// builders reach across the whole triangle at every step, and with 4 KiB
// pages nearly every such access also misses the TLB.
double* allocateValues(std::size_t count) {
  std::size_t bytes = std::max<std::size_t>(count, 1) * sizeof(double);
  if (bytes < 2 * hugePageBytes) {
    void* memory = std::malloc(bytes);
    if (memory == nullptr) throw std::bad_alloc();
    return static_cast<double*>(memory);
  }
  bytes = (bytes + hugePageBytes - 1) / hugePageBytes * hugePageBytes;
  void* memory = std::aligned_alloc(hugePageBytes, bytes);
  if (memory == nullptr) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
  ::madvise(memory, bytes, MADV_HUGEPAGE);  // a hint: without it the pages are small
#endif
  return static_cast<double*>(memory);
}

}  // namespace

void DistanceMatrix::FreeValues::operator()(double* values) const { std::free(values); }

DistanceMatrix::DistanceMatrix(int32_t leafCount)
    : m_leafCount(leafCount), m_values(allocateValues(rowOffset(leafCount))) {}

DistanceMatrix DistanceMatrix::clone() const {
  DistanceMatrix copy(m_leafCount);
  if (valueCount() > 0) std::memcpy(copy.m_values.get(), m_values.get(), valueCount() * sizeof(double));
  return copy;
}

}  // namespace velmora::trees
