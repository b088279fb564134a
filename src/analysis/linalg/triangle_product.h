// SPDX-License-Identifier: GPL-3.0-or-later
// The product y = S x of a symmetric F x F matrix S with a zero diagonal,
// kept as its lower triangle by rows (the layout of DistanceTriangle: row b
// holds S_b0 .. S_b,b-1), with a vector x, on all the threads an
// AnalysisControl allows.
//
// Every iterative eigen solver of the analyses spends its time here, reading
// the whole triangle once per product. The rows go in a fixed number of
// blocks of about equal work, fixed by F alone: block k adds its rows' dot
// products straight into y and its part of the columns into a buffer of its
// own, and the buffers are added in block order. The result is therefore the
// same, to the last bit, whatever the number of threads.
//
// Value is float (the distances as read) or double (values computed from
// them, such as their square roots).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/analysis_control.h"

namespace velmora::amova {

template <class Value>
class TriangleProduct {
 public:
  // Prepares products with the F x F matrix whose triangle `values` holds
  // (F(F-1)/2 values; they must outlive this object), threads per `control`.
  TriangleProduct(const Value* values, int32_t size, const AnalysisControl& control);

  // Returns F.
  int32_t size() const noexcept { return m_size; }
  // Stores S x in y (both of F values, not overlapping). Throws AnalysisCancelled.
  void apply(const double* x, double* y) const;

 private:
  // Adds rows [m_blockBegin[k], m_blockBegin[k + 1]) of S x to m_direct and to block k's buffer.
  void applyBlock(std::size_t k, const double* x) const;

  const Value* m_values;
  int32_t m_size;
  const AnalysisControl& m_control;
  int m_threads;
  std::vector<int32_t> m_blockBegin;       // rows; blockCount + 1
  std::vector<std::size_t> m_bufferBegin;  // block k's buffer in m_buffers; blockCount + 1
  mutable std::vector<double> m_direct;    // F
  mutable std::vector<double> m_buffers;
};

extern template class TriangleProduct<float>;
extern template class TriangleProduct<double>;

}  // namespace velmora::amova
