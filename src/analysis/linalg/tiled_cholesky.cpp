// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/linalg/tiled_cholesky.h"

#include <Eigen/Cholesky>
#include <algorithm>
#include <atomic>
#include <cmath>

namespace velmora::amova {

namespace {

// Tiles of 192 rows: large enough for Eigen's kernels to run at speed, small
// enough that even 1000 rows make work for several threads.
constexpr Eigen::Index tileSize = 192;

}  // namespace

int64_t choleskyTileCount(Eigen::Index rows) {
  const int64_t tiles = (static_cast<int64_t>(rows) + tileSize - 1) / tileSize;
  int64_t count = 0;
  for (int64_t below = 0; below < tiles; ++below) count += 1 + below + below * (below + 1) / 2;
  return count;
}

bool choleskySucceeds(Eigen::MatrixXd& matrix, const AnalysisControl& control, ProgressMeter* meter) {
  const Eigen::Index n = matrix.rows();
  const Eigen::Index tiles = (n + tileSize - 1) / tileSize;
  auto begin = [&](Eigen::Index t) { return t * tileSize; };
  auto length = [&](Eigen::Index t) { return std::min(tileSize, n - t * tileSize); };
  for (Eigen::Index k = 0; k < tiles; ++k) {
    throwIfCancelled(control);
    const Eigen::Index kb = begin(k);
    const Eigen::Index kn = length(k);
    Eigen::LLT<Eigen::MatrixXd> diagonal(matrix.block(kb, kb, kn, kn));
    if (diagonal.info() != Eigen::Success) return false;
    const Eigen::MatrixXd factor = diagonal.matrixL();
    // A factor with a pivot that is zero or not finite is no factor.
    if (!factor.diagonal().allFinite() || (factor.diagonal().array() <= 0.0).any()) return false;
    matrix.block(kb, kb, kn, kn).triangularView<Eigen::Lower>() = factor;
    if (meter != nullptr) {
      meter->add(1);
      meter->poll();
    }

    const Eigen::Index below = tiles - k - 1;
    runTasks(control, below, [&](int64_t task, int) {
      const Eigen::Index t = k + 1 + task;
      auto panel = matrix.block(begin(t), kb, length(t), kn);
      factor.transpose().triangularView<Eigen::Upper>().solveInPlace<Eigen::OnTheRight>(panel);
      if (meter != nullptr) meter->add(1);
    }, meter);

    // The tiles (i, j) with k < j <= i: below * (below + 1) / 2 of them.
    const int64_t updates = static_cast<int64_t>(below) * static_cast<int64_t>(below + 1) / 2;
    runTasks(control, updates, [&](int64_t task, int) {
      // task -> (i, j): row i holds tasks i(i+1)/2 .. i(i+1)/2 + i (0-based after k).
      Eigen::Index i = static_cast<Eigen::Index>((std::sqrt(8.0 * static_cast<double>(task) + 1.0) - 1.0) / 2.0);
      while (i * (i + 1) / 2 > task) --i;
      while ((i + 1) * (i + 2) / 2 <= task) ++i;
      const Eigen::Index j = task - i * (i + 1) / 2;
      const Eigen::Index ti = k + 1 + i;
      const Eigen::Index tj = k + 1 + j;
      matrix.block(begin(ti), begin(tj), length(ti), length(tj)).noalias() -=
          matrix.block(begin(ti), kb, length(ti), kn) * matrix.block(begin(tj), kb, length(tj), kn).transpose();
      if (meter != nullptr) meter->add(1);
    }, meter);
  }
  return true;
}

}  // namespace velmora::amova
