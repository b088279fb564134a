// SPDX-License-Identifier: GPL-3.0-or-later
// A running sum in double with Neumaier's compensation.
//
// The sums of squares add up many terms of very different sizes (per-row sums
// of a large triangle, per-population parts); the compensation keeps the
// rounding error of the total near one ulp instead of growing with the count.
#pragma once

#include <cmath>

namespace velmora::amova {

class CompensatedSum {
 public:
  // Adds `value` to the sum.
  void add(double value) noexcept {
    const double t = m_sum + value;
    if (std::fabs(m_sum) >= std::fabs(value)) {
      m_compensation += (m_sum - t) + value;
    } else {
      m_compensation += (value - t) + m_sum;
    }
    m_sum = t;
  }
  // Returns the sum of everything added.
  double value() const noexcept { return m_sum + m_compensation; }

 private:
  double m_sum = 0.0;
  double m_compensation = 0.0;
};

}  // namespace velmora::amova
