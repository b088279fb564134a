// SPDX-License-Identifier: GPL-3.0-or-later
// Preloaded into a program (LD_PRELOAD), makes its threads fail to start as
// on a machine at its thread or memory limit: from the call numbered
// VELMORA_FAIL_THREAD_STARTS_FROM (counted from 1; 2 when unset) on, every
// pthread_create waits 150 ms, as a starved system does, and fails with
// EAGAIN. Earlier calls start their thread. When the program ends, the
// number of calls that failed is written to the file named by
// VELMORA_FAIL_THREAD_STARTS_TALLY, if set, so a test can tell that the
// failures really happened.
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

using CreateThread = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

std::atomic<long> calls{0};
std::atomic<long> failed{0};

// Returns the number of the first call that fails.
long firstFailingCall() {
  const char* given = std::getenv("VELMORA_FAIL_THREAD_STARTS_FROM");
  return given != nullptr && *given != '\0' ? std::atol(given) : 2;
}

// Writes the tally when the program ends.
struct Tally {
  ~Tally() {
    const char* path = std::getenv("VELMORA_FAIL_THREAD_STARTS_TALLY");
    if (path == nullptr || *path == '\0') return;
    const std::string text = std::to_string(failed.load()) + "\n";
    const int file = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file < 0) return;
    [[maybe_unused]] const ssize_t written = ::write(file, text.data(), text.size());
    ::close(file);
  }
} tally;

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                              void* argument) noexcept {
  static const long failFrom = firstFailingCall();
  static const auto create = reinterpret_cast<CreateThread>(::dlsym(RTLD_NEXT, "pthread_create"));
  if (calls.fetch_add(1) + 1 >= failFrom || create == nullptr) {
    const timespec delay{0, 150'000'000};
    ::nanosleep(&delay, nullptr);
    failed.fetch_add(1);
    return EAGAIN;
  }
  return create(thread, attributes, start, argument);
}
