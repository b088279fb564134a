// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/linalg/triangle_product.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "base/worker_group.h"

namespace velmora::amova {

namespace {

// About a quarter of a million values per block: enough to be worth a
// thread, few enough blocks that their buffers stay small.
constexpr std::size_t valuesPerBlock = std::size_t{1} << 18;
constexpr std::size_t largestBlockCount = 64;
// Entries of y added up by one reduction task.
constexpr int32_t reductionChunk = 4096;

// Returns where row b starts in the triangle.
inline std::size_t rowOffset(int32_t b) noexcept {
  return static_cast<std::size_t>(b) * static_cast<std::size_t>(b > 0 ? b - 1 : 0) / 2;
}

}  // namespace

template <class Value>
TriangleProduct<Value>::TriangleProduct(const Value* values, int32_t size, const AnalysisControl& control)
    : m_values(values), m_size(size), m_control(control) {
  const std::size_t valueCount = rowOffset(size);
  const std::size_t blockCount = std::clamp<std::size_t>(valueCount / valuesPerBlock, 1, largestBlockCount);
  m_blockBegin.resize(blockCount + 1);
  for (std::size_t k = 0; k <= blockCount; ++k) {
    // Row b ends after about b^2/2 values, so equal work means rows at sqrt steps.
    m_blockBegin[k] = static_cast<int32_t>(
        std::llround(static_cast<double>(size) * std::sqrt(static_cast<double>(k) / static_cast<double>(blockCount))));
  }
  m_blockBegin[0] = 0;
  m_blockBegin[blockCount] = size;
  m_bufferBegin.resize(blockCount + 1, 0);
  for (std::size_t k = 0; k < blockCount; ++k) {
    m_bufferBegin[k + 1] = m_bufferBegin[k] + static_cast<std::size_t>(m_blockBegin[k + 1]);
  }
  m_direct.resize(static_cast<std::size_t>(size));
  m_buffers.resize(m_bufferBegin.back());
  m_threads = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(workerCount(control)), blockCount));
}

template <class Value>
void TriangleProduct<Value>::applyBlock(std::size_t k, const double* x) const {
  const int32_t first = m_blockBegin[k];
  const int32_t end = m_blockBegin[k + 1];
  double* buffer = m_buffers.data() + m_bufferBegin[k];
  std::fill(buffer, buffer + end, 0.0);
  for (int32_t b = first; b < end; ++b) {
    const Value* row = m_values + rowOffset(b);
    const double xb = x[b];
    // Eight sums in a fixed order: fast (they fill vector registers), and the same on every run.
    double sums[8] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    int32_t a = 0;
    for (; a + 8 <= b; a += 8) {
      for (int k = 0; k < 8; ++k) {
        const double v = row[a + k];
        sums[k] += v * x[a + k];
        buffer[a + k] += v * xb;
      }
    }
    for (; a < b; ++a) {
      const double v = row[a];
      sums[0] += v * x[a];
      buffer[a] += v * xb;
    }
    m_direct[static_cast<std::size_t>(b)] =
        ((sums[0] + sums[4]) + (sums[1] + sums[5])) + ((sums[2] + sums[6]) + (sums[3] + sums[7]));
  }
}

template <class Value>
void TriangleProduct<Value>::apply(const double* x, double* y) const {
  throwIfCancelled(m_control);
  const std::size_t blockCount = m_blockBegin.size() - 1;
  const int32_t chunkCount = (m_size + reductionChunk - 1) / reductionChunk;
  std::atomic<std::size_t> nextBlock{0};
  std::atomic<std::size_t> blocksDone{0};
  std::atomic<int32_t> nextChunk{0};
  velmora::runInParallel(m_threads, [&](int, std::stop_token groupStop) {
    for (std::size_t k; (k = nextBlock.fetch_add(1, std::memory_order_relaxed)) < blockCount;) {
      if (groupStop.stop_requested() || m_control.stop.stop_requested()) return;
      applyBlock(k, x);
      blocksDone.fetch_add(1, std::memory_order_release);
    }
    // Every block must be done before its buffer is added; the workers still
    // busy with one are few and near their end.
    while (blocksDone.load(std::memory_order_acquire) < blockCount) {
      if (groupStop.stop_requested() || m_control.stop.stop_requested()) return;
      std::this_thread::yield();
    }
    for (int32_t c; (c = nextChunk.fetch_add(1, std::memory_order_relaxed)) < chunkCount;) {
      const int32_t first = c * reductionChunk;
      const int32_t end = std::min(m_size, first + reductionChunk);
      std::copy(m_direct.begin() + first, m_direct.begin() + end, y + first);
      for (std::size_t k = 0; k < blockCount; ++k) {
        const int32_t length = std::min(end, m_blockBegin[k + 1]);
        const double* buffer = m_buffers.data() + m_bufferBegin[k];
        for (int32_t a = first; a < length; ++a) y[a] += buffer[a];
      }
    }
  });
  throwIfCancelled(m_control);
}

template class TriangleProduct<float>;
template class TriangleProduct<double>;

}  // namespace velmora::amova
