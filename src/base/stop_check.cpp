/*
 * Holds one process-wide pointer to a stop flag, which checkStop() polls, throwing Interrupted
 * once a stop is requested.
 */
#include "base/stop_check.h"

#include <atomic>

namespace velmora {

namespace {
std::atomic<const StopFlag*> watched{nullptr};
}  // namespace

void watchStopFlag(const StopFlag* flag) noexcept { watched.store(flag); }

void checkStop() {
  const StopFlag* flag = watched.load(std::memory_order_relaxed);
  if (flag != nullptr && flag->requested()) throw Interrupted{};
}

}  // namespace velmora
