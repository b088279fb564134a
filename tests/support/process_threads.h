// SPDX-License-Identifier: GPL-3.0-or-later
// The threads of the test process, to show that a stage leaves none behind.
#pragma once

#include <chrono>
#include <filesystem>
#include <thread>

namespace velmora::testing {

// Returns the number of threads of this process.
inline int threadsOfThisProcess() {
  // A sanitizer starts a thread of its own beside the first one the process
  // starts; one started and joined here first keeps it out of the counts.
  [[maybe_unused]] static const bool warmedUp = [] {
    std::thread([] {}).join();
    return true;
  }();
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

// Returns the number of threads once it is at most `expected`, or after
// twenty seconds: a joined thread can stay listed for a moment after it has
// ended, longer on a machine loaded by the sanitizer builds.
inline int threadsOnceSettledTo(int expected) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int count = threadsOfThisProcess();
  while (count > expected && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    count = threadsOfThisProcess();
  }
  return count;
}

}  // namespace velmora::testing
