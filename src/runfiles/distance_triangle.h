// SPDX-License-Identifier: GPL-3.0-or-later
// The distances between fingerprints, as the distance file holds them.
//
// Only the lower triangle without its zero diagonal is kept, as 32-bit floats
// (the values of the file are the decimal forms of 32-bit floats): row b
// (fingerprints counted from 0) holds the b distances to fingerprints 0..b-1,
// and the rows follow each other without gaps. For 32767 fingerprints that is
// 537 million floats, 2 GiB; no square table is ever built.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace velmora::amova {

class DistanceTriangle {
 public:
  DistanceTriangle() = default;
  // Makes room for `fingerprintCount` (>= 0) fingerprints, values left unset. Throws std::bad_alloc.
  explicit DistanceTriangle(int32_t fingerprintCount);

  // Returns the number of fingerprints F.
  int32_t fingerprintCount() const noexcept { return m_fingerprintCount; }
  // Returns F(F-1)/2, the number of values kept.
  std::size_t valueCount() const noexcept { return rowOffset(m_fingerprintCount); }
  // Returns where row `b` (0 <= b <= F) starts among the values.
  static std::size_t rowOffset(int32_t b) noexcept {
    return static_cast<std::size_t>(b) * static_cast<std::size_t>(b > 0 ? b - 1 : 0) / 2;
  }
  // Returns row `b` (0 <= b < F): its b distances to fingerprints 0..b-1.
  float* row(int32_t b) noexcept { return m_values.get() + rowOffset(b); }
  const float* row(int32_t b) const noexcept { return m_values.get() + rowOffset(b); }
  // Returns the distance between fingerprints a and b (0-based, any order); 0 when a == b.
  float at(int32_t a, int32_t b) const noexcept {
    if (a == b) return 0.0f;
    return a < b ? row(b)[a] : row(a)[b];
  }

 private:
  int32_t m_fingerprintCount = 0;
  std::unique_ptr<float[]> m_values;
};

}  // namespace velmora::amova
