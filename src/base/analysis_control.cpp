// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/analysis_control.h"

#include <algorithm>

#include "base/worker_group.h"

namespace velmora {

namespace {

// The least time between two reports made through poll(); report() itself does not wait for it.
constexpr std::chrono::milliseconds reportInterval{50};

}  // namespace

void throwIfCancelled(const AnalysisControl& control) {
  if (control.stop.stop_requested()) throw AnalysisCancelled();
}

// Keeps a reference to `control`, which must outlive the meter. The report made here also sets
// m_lastReport, from which poll() measures.
ProgressMeter::ProgressMeter(const AnalysisControl& control, std::string stage, int64_t total)
    : m_control(control), m_stage(std::move(stage)), m_total(total) {
  report();
}

void ProgressMeter::poll() {
  if (!m_control.progress) return;
  if (std::chrono::steady_clock::now() - m_lastReport >= reportInterval) report();
}

void ProgressMeter::report() {
  m_lastReport = std::chrono::steady_clock::now();
  if (!m_control.progress) return;
  const int64_t done = m_done.load(std::memory_order_relaxed);
  // Work counted beyond the total is shown as the total: 105 of 100 is passed on as 100. With an
  // unknown total (0) the count goes out uncapped.
  m_control.progress(m_stage, m_total > 0 ? std::min(done, m_total) : done, m_total);
}

int workerCount(const AnalysisControl& control, int threadLimit) noexcept {
  int workers = velmora::effectiveThreadCount(control.threadCount);
  if (threadLimit > 0) workers = std::min(workers, threadLimit);
  return std::max(workers, 1);
}

void runTasks(const AnalysisControl& control, int64_t taskCount,
              const std::function<void(int64_t task, int worker)>& task, ProgressMeter* meter, int threadLimit) {
  throwIfCancelled(control);
  if (taskCount <= 0) return;
  // No more workers than tasks: 3 tasks on 8 threads take 3 workers. The minimum is taken in 64
  // bits, so a huge task count is not cut off by the cast.
  const int workers = static_cast<int>(std::min<int64_t>(workerCount(control, threadLimit), taskCount));
  std::atomic<int64_t> next{0};
  velmora::runInParallel(workers, [&](int worker, std::stop_token groupStop) {
    // fetch_add gives each task number to one worker only. The counter may run past taskCount, by
    // at most one step per worker.
    for (int64_t k; (k = next.fetch_add(1, std::memory_order_relaxed)) < taskCount;) {
      if (groupStop.stop_requested()) return;
      throwIfCancelled(control);
      task(k, worker);
      if (worker == 0 && meter != nullptr) meter->poll();
    }
  });
  // A stop requested during the last tasks still throws, so the caller does not go on with a
  // cancelled stage.
  throwIfCancelled(control);
}

}  // namespace velmora
