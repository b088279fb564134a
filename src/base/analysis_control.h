// SPDX-License-Identifier: GPL-3.0-or-later
// How a long analysis is told how many threads to use, reports how far it
// has come and learns that it should stop.
//
// The command line prints the progress on a terminal; the desktop program
// moves a progress bar and offers Cancel. Both hand an AnalysisControl to the
// analysis functions, which call `progress` now and then on the calling thread
// (at most about twenty times a second) and check `stop` often enough to end
// within a fraction of a second, by throwing AnalysisCancelled. A cancelled
// analysis leaves nothing behind: its results are simply never returned.
//
// runTasks() is the shape of every parallel stage of these analyses: tasks
// 0..count-1 are handed out through one counter to the workers of a
// WorkerGroup, so that what each task computes does not depend on the thread
// that ran it or on how many threads there are.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <stop_token>
#include <string>

namespace velmora {

struct AnalysisControl {
  int threadCount = 0;   // 0: every core
  std::stop_token stop;  // a stop requested through it ends the analysis
  // Called on the calling thread with the stage's name, the work done and the
  // work in all (0 when it is not known in advance, as for iterative solvers).
  std::function<void(const std::string& stage, int64_t done, int64_t total)> progress;
};

// Thrown when the analysis was asked to stop.
class AnalysisCancelled : public std::runtime_error {
 public:
  AnalysisCancelled() : std::runtime_error("the analysis was cancelled") {}
};

// Thrown when an analysis cannot be done on its input as asked (for
// example a correction of more fingerprints than it can handle); the message
// says why.
class AnalysisRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws AnalysisCancelled when `control` asks to stop.
void throwIfCancelled(const AnalysisControl& control);

// Counts the work of one stage and passes it on to the control's progress
// callback, at most every 50 ms. add() may be called from any thread; poll()
// and the constructor only from the calling thread.
class ProgressMeter {
 public:
  // Reports `stage` with nothing done of `total`.
  ProgressMeter(const AnalysisControl& control, std::string stage, int64_t total);

  // Adds `amount` to the work done.
  void add(int64_t amount) noexcept { m_done.fetch_add(amount, std::memory_order_relaxed); }
  // Reports the work done when the last report is old enough.
  void poll();
  // Reports the work done now.
  void report();

 private:
  const AnalysisControl& m_control;
  std::string m_stage;
  int64_t m_total;
  std::atomic<int64_t> m_done{0};
  std::chrono::steady_clock::time_point m_lastReport;
};

// Runs task(k, worker) for every k in 0..taskCount-1 on up to the control's
// thread count of workers (at most `threadLimit` when it is positive); worker
// is 0 on the calling thread and counts the workers from there, so that a
// caller can keep scratch space per worker. Between tasks the calling thread
// polls `meter` (may be null) and every worker checks for a stop. Throws
// AnalysisCancelled when stopped, and the first exception a task threw.
void runTasks(const AnalysisControl& control, int64_t taskCount,
              const std::function<void(int64_t task, int worker)>& task, ProgressMeter* meter = nullptr,
              int threadLimit = 0);

// Returns the number of workers runTasks() may use for `control` and `threadLimit`.
int workerCount(const AnalysisControl& control, int threadLimit = 0) noexcept;

}  // namespace velmora
