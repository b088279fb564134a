// SPDX-License-Identifier: GPL-3.0-or-later
// A group of worker threads for one parallel stage.
//
// spawn() starts up to the asked number of threads and says how many really
// started: a machine at its thread or memory limit may give fewer, or none,
// and the caller then does the work on its own thread. Stages hand out work
// through their own counters, never by thread, so what a stage computes does
// not depend on how many workers started.
//
// Every worker is joined on every path out of the group's scope: the
// destructor asks the workers to stop (through the std::stop_token each one
// is given) and joins them, so an exception on the caller's side never ends
// the program through std::terminate and never leaves a thread behind. An
// exception a worker lets out asks the other workers to stop and is thrown
// again by join().
//
// runInParallel() is the common shape: the calling thread works as worker 0
// beside up to threadCount - 1 started ones.
#pragma once

#include <exception>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace velmora {

class WorkerGroup {
 public:
  // What one worker runs: its number (0.. in start order) and the group's stop token.
  using Work = std::function<void(int worker, std::stop_token stop)>;

  WorkerGroup() = default;
  // Asks the workers to stop and joins them; an exception a worker let out is dropped.
  ~WorkerGroup();
  WorkerGroup(const WorkerGroup&) = delete;
  WorkerGroup& operator=(const WorkerGroup&) = delete;

  // Starts up to `count` workers numbered firstWorker, firstWorker + 1, ...;
  // returns how many started (0 to count). A thread the system cannot give
  // ends the starting, never the stage. Never throws.
  int spawn(int count, const Work& work, int firstWorker = 0) noexcept;

  // Returns the number of workers started and not yet joined.
  int size() const noexcept { return static_cast<int>(m_threads.size()); }

  // Asks every worker to stop; returns at once.
  void requestStop() noexcept { m_stop.request_stop(); }
  // Returns the token the workers are given (the caller may share it).
  std::stop_token stopToken() const noexcept { return m_stop.get_token(); }

  // Waits for every worker; then throws the first exception a worker let out.
  void join();

  // Test seam: from now on start number `k` (counted from 1 over every group
  // of the process) and every later one fail as when the system has no thread
  // to give; 0 makes every start succeed again.
  static void failStartsFrom(int k) noexcept;

 private:
  void joinAll() noexcept;

  std::stop_source m_stop;
  std::vector<std::jthread> m_threads;
  std::mutex m_failureMutex;
  std::exception_ptr m_failure;  // guarded by m_failureMutex
};

// Runs work(k, stop) for k = 0 .. w - 1, worker 0 on the calling thread and the
// others on started threads, w being at most `threadCount` (0: every core);
// returns w, the number of workers that ran. Throws the first exception any
// worker let out, after every worker has been joined.
int runInParallel(int threadCount, const WorkerGroup::Work& work);

// Returns the number of threads for `requested` (0 or less: every core).
int effectiveThreadCount(int requested) noexcept;

}  // namespace velmora
