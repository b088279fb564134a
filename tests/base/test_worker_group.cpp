// SPDX-License-Identifier: GPL-3.0-or-later
// The worker group: starts that fail (the first, or a later one after earlier
// workers have finished) leave fewer workers and the same work done; an
// exception of a worker or of the caller while workers run stops them, reaches
// the caller and leaves no thread behind; the stop token is honoured.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "base/worker_group.h"
#include "support/process_threads.h"

namespace velmora {
namespace {

using testing::threadsOfThisProcess;
using testing::threadsOnceSettledTo;

class WorkerGroupTest : public ::testing::Test {
 protected:
  ~WorkerGroupTest() override { WorkerGroup::failStartsFrom(0); }

  int threadsBefore = threadsOfThisProcess();
};

// Waits until `stop` is requested, or gives up after half a minute; returns
// whether the stop came. A worker that is never stopped thus fails a test
// instead of hanging it.
bool waitForStop(const std::stop_token& stop) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!stop.stop_requested()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TEST_F(WorkerGroupTest, FailedStartsLeaveFewerWorkersAndEveryItemDoneOnce) {
  const struct {
    int failFrom;
    int workers;  // of runInParallel(4, ...)
  } cases[] = {{0, 4}, {1, 1}, {2, 2}, {3, 3}, {4, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failFrom);
    WorkerGroup::failStartsFrom(c.failFrom);
    constexpr int itemCount = 5000;
    std::vector<std::atomic<int>> done(itemCount);
    std::atomic<int> next{0};
    std::vector<std::atomic<int>> ranAs(8);
    std::atomic<bool> callerRanWorker0{false};
    const std::thread::id caller = std::this_thread::get_id();
    const int workers = runInParallel(4, [&](int worker, std::stop_token) {
      ++ranAs[static_cast<std::size_t>(worker)];
      if (worker == 0) callerRanWorker0 = std::this_thread::get_id() == caller;
      for (int item; (item = next.fetch_add(1)) < itemCount;) ++done[static_cast<std::size_t>(item)];
    });
    EXPECT_EQ(workers, c.workers);
    EXPECT_TRUE(callerRanWorker0);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(ranAs[static_cast<std::size_t>(k)], k < c.workers ? 1 : 0) << "worker " << k;
    for (int item = 0; item < itemCount; ++item) ASSERT_EQ(done[static_cast<std::size_t>(item)], 1) << "item " << item;
    EXPECT_EQ(threadsOnceSettledTo(threadsBefore), threadsBefore);
  }
}

TEST_F(WorkerGroupTest, ALaterStartFailsAfterEarlierWorkersFinished) {
  WorkerGroup::failStartsFrom(3);
  std::atomic<int> ran{0};
  {
    WorkerGroup first;
    EXPECT_EQ(first.spawn(2, [&](int, std::stop_token) { ++ran; }), 2);
    first.join();
    EXPECT_EQ(first.size(), 0);
  }
  EXPECT_EQ(ran, 2);
  EXPECT_EQ(threadsOnceSettledTo(threadsBefore), threadsBefore);

  // Every start from the third on fails: the next group gets none, and the
  // calling thread does the work alone.
  WorkerGroup second;
  EXPECT_EQ(second.spawn(3, [&](int, std::stop_token) { ++ran; }), 0);
  EXPECT_EQ(second.size(), 0);
  second.join();
  std::vector<int> workers;
  EXPECT_EQ(runInParallel(5, [&](int worker, std::stop_token) { workers.push_back(worker); }), 1);
  EXPECT_EQ(workers, std::vector<int>{0});
  EXPECT_EQ(ran, 2);

  WorkerGroup::failStartsFrom(0);
  EXPECT_EQ(runInParallel(3, [](int, std::stop_token) {}), 3);
}

TEST_F(WorkerGroupTest, AWorkerExceptionStopsTheOthersAndReachesTheCaller) {
  for (int failFrom : {0, 3}) {
    SCOPED_TRACE(failFrom);
    WorkerGroup::failStartsFrom(failFrom);
    std::atomic<int> running{0};
    std::atomic<int> stoppedInTime{0};
    try {
      runInParallel(4, [&](int worker, std::stop_token stop) {
        ++running;
        if (worker == 1) {
          --running;
          throw std::runtime_error("worker 1 failed");
        }
        if (waitForStop(stop)) ++stoppedInTime;
        --running;
      });
      ADD_FAILURE() << "the worker's exception did not reach the caller";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "worker 1 failed");
    }
    EXPECT_EQ(running, 0);
    // Worker 1 and the failed starts aside, every worker saw the stop.
    EXPECT_EQ(stoppedInTime, failFrom == 0 ? 3 : 2);
    EXPECT_EQ(threadsOnceSettledTo(threadsBefore), threadsBefore);
  }

  // join() hands the exception over once; a group destroyed without join()
  // drops it rather than ending the program.
  WorkerGroup::failStartsFrom(0);
  WorkerGroup group;
  ASSERT_EQ(group.spawn(1, [](int, std::stop_token) { throw std::logic_error("lost"); }), 1);
  EXPECT_THROW(group.join(), std::logic_error);
  EXPECT_NO_THROW(group.join());
  {
    WorkerGroup dropped;
    ASSERT_EQ(dropped.spawn(2, [](int, std::stop_token) { throw std::logic_error("dropped"); }), 2);
  }
  EXPECT_EQ(threadsOnceSettledTo(threadsBefore), threadsBefore);
}

TEST_F(WorkerGroupTest, ACallerExceptionWhileWorkersRunStopsAndJoinsThem) {
  std::atomic<int> running{0};
  std::atomic<int> stoppedInTime{0};
  auto untilStopped = [&](int, std::stop_token stop) {
    ++running;
    if (waitForStop(stop)) ++stoppedInTime;
    --running;
  };

  // The caller's own share of runInParallel throws.
  EXPECT_THROW(runInParallel(4,
                             [&](int worker, std::stop_token stop) {
                               if (worker == 0) throw std::invalid_argument("caller failed");
                               untilStopped(worker, stop);
                             }),
               std::invalid_argument);
  EXPECT_EQ(running, 0);
  EXPECT_EQ(stoppedInTime, 3);

  // The caller throws in the group's scope while its workers run, as a stage
  // does when the callback it reports to throws.
  try {
    WorkerGroup group;
    ASSERT_EQ(group.spawn(3, untilStopped), 3);
    while (running < 3) std::this_thread::yield();
    throw std::out_of_range("callback failed");
  } catch (const std::out_of_range&) {
  }
  EXPECT_EQ(running, 0);
  EXPECT_EQ(stoppedInTime, 6);
  EXPECT_EQ(threadsOnceSettledTo(threadsBefore), threadsBefore);
}

TEST_F(WorkerGroupTest, WorkersSeeTheStopTokenTheCallerRequests) {
  WorkerGroup group;
  std::atomic<int> stoppedInTime{0};
  std::atomic<int> numbers{0};
  ASSERT_EQ(group.spawn(
                3,
                [&](int worker, std::stop_token stop) {
                  numbers += 1 << worker;
                  if (waitForStop(stop)) ++stoppedInTime;
                },
                2),
            3);
  EXPECT_EQ(group.size(), 3);
  EXPECT_FALSE(group.stopToken().stop_requested());
  group.requestStop();
  EXPECT_TRUE(group.stopToken().stop_requested());
  EXPECT_NO_THROW(group.join());
  EXPECT_EQ(stoppedInTime, 3);
  EXPECT_EQ(numbers, (1 << 2) + (1 << 3) + (1 << 4));  // numbered from firstWorker
  EXPECT_EQ(group.size(), 0);
}

TEST_F(WorkerGroupTest, ThreadCounts) {
  EXPECT_EQ(effectiveThreadCount(5), 5);
  EXPECT_GE(effectiveThreadCount(0), 1);
  EXPECT_EQ(effectiveThreadCount(-3), effectiveThreadCount(0));
  std::atomic<int> ran{0};
  EXPECT_EQ(runInParallel(1, [&](int, std::stop_token) { ++ran; }), 1);
  EXPECT_EQ(runInParallel(0, [&](int, std::stop_token) { ++ran; }), effectiveThreadCount(0));
  EXPECT_EQ(ran, 1 + effectiveThreadCount(0));
}

}  // namespace
}  // namespace velmora
