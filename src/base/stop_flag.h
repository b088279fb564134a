// SPDX-License-Identifier: GPL-3.0-or-later
// A request to stop a run early, made from a signal handler or another thread.
//
// request() is async-signal-safe (one store to a lock-free atomic), so a
// handler of SIGINT or SIGTERM may call it; the run's stages look at the flag
// often enough to stop within a fraction of a second, and then unwind as after
// any failure, so every temporary file goes with them.
#pragma once

#include <atomic>

namespace velmora {

class StopFlag {
 public:
  // Asks the run to stop; safe inside a signal handler.
  void request() noexcept { m_requested.store(true, std::memory_order_relaxed); }
  // Returns true once a stop was asked for.
  bool requested() const noexcept { return m_requested.load(std::memory_order_relaxed); }
  // Forgets an earlier request, before a new run.
  void clear() noexcept { m_requested.store(false, std::memory_order_relaxed); }

 private:
  static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler may only touch a lock-free flag");
  std::atomic<bool> m_requested{false};
};

// Thrown by a reader or writer that was given a stop flag once it is
// requested; the conversion unwinds, and the temporary files of its outputs go.
struct Interrupted {};

// Throws Interrupted when `stop` (may be null) has been requested.
inline void throwIfStopRequested(const StopFlag* stop) {
  if (stop != nullptr && stop->requested()) throw Interrupted{};
}

}  // namespace velmora
