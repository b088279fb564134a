// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/worker_group.h"

#include <atomic>
#include <cerrno>
#include <system_error>
#include <utility>

namespace velmora {

namespace {

// Runs a work function on several threads and brings the first stored exception back to the
// caller. The wrapper that spawn() puts around each worker stores an escaping exception and asks
// the others to stop; join() waits for all threads before it rethrows. runInParallel() adds the
// calling thread as worker 0. Two process-wide counters let a test make thread starts fail.
std::atomic<int> failingStart{0};  // 0: no start fails
std::atomic<int> startsSinceSeam{0};

// Throws as std::thread does when the system has no thread to give, once the seam says so.
void checkStartSeam() {
  const int failFrom = failingStart.load(std::memory_order_relaxed);
  if (failFrom <= 0) return;
  // fetch_add returns the old count, so adding 1 numbers this start from 1: with k = 3, starts 1
  // and 2 pass and start 3 throws.
  if (startsSinceSeam.fetch_add(1, std::memory_order_relaxed) + 1 >= failFrom) {
    throw std::system_error(EAGAIN, std::generic_category(), "cannot start a worker thread");
  }
}

}  // namespace

void WorkerGroup::failStartsFrom(int k) noexcept {
  startsSinceSeam.store(0, std::memory_order_relaxed);
  failingStart.store(k, std::memory_order_relaxed);
}

WorkerGroup::~WorkerGroup() {
  // The workers watch m_stop, not the stop source inside each jthread, so it must be signalled
  // before the join.
  m_stop.request_stop();
  joinAll();
}

int WorkerGroup::spawn(int count, const Work& work, int firstWorker) noexcept {
  int started = 0;
  try {
    // A negative count becomes 0 before the cast, which would otherwise turn it into a huge size.
    m_threads.reserve(m_threads.size() + static_cast<std::size_t>(count > 0 ? count : 0));
    for (; started < count; ++started) {
      checkStartSeam();
      const int worker = firstWorker + started;
      // Each thread keeps its own copy of work but points at the group, which must therefore
      // outlive it.
      m_threads.emplace_back([this, work, worker] {
        try {
          work(worker, m_stop.get_token());
        } catch (...) {
          {
            std::lock_guard lock(m_failureMutex);
            if (!m_failure) m_failure = std::current_exception();
          }
          m_stop.request_stop();
        }
      });
    }
  } catch (...) {
    // No thread, or no memory for one: the workers that did start go on.
  }
  return started;
}

void WorkerGroup::joinAll() noexcept {
  for (std::jthread& thread : m_threads) {
    if (thread.joinable()) thread.join();
  }
  m_threads.clear();
}

void WorkerGroup::join() {
  joinAll();
  std::exception_ptr failure;
  {
    std::lock_guard lock(m_failureMutex);
    // Taking the failure out means that a second join() does not throw it again.
    failure = std::exchange(m_failure, nullptr);
  }
  if (failure) std::rethrow_exception(failure);
}

int runInParallel(int threadCount, const WorkerGroup::Work& work) {
  WorkerGroup group;
  // A threadCount of 4 asks for helpers 1 to 3; a threadCount of 1 asks for none.
  const int helpers = group.spawn(effectiveThreadCount(threadCount) - 1, work, 1);
  try {
    work(0, group.stopToken());
  } catch (...) {
    // This exception leaves before join(), so it wins over one a helper stored.
    group.requestStop();
    throw;  // the group's destructor joins the helpers
  }
  group.join();
  return helpers + 1;
}

int effectiveThreadCount(int requested) noexcept {
  if (requested > 0) return requested;
  const unsigned cores = std::thread::hardware_concurrency();
  // hardware_concurrency() may return 0 when the number is unknown; 1 still leaves the calling
  // thread to work.
  return cores == 0 ? 1 : static_cast<int>(cores);
}

}  // namespace velmora
