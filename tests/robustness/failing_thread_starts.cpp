// Preloaded into a program (LD_PRELOAD), makes its threads fail to start as
// on a machine at its thread or memory limit: from the call numbered
// VELMORA_FAIL_THREAD_STARTS_FROM (counted from 1; 2 when unset) on, every
// pthread_create waits 150 ms, as a starved system does, and fails with
// EAGAIN. Earlier calls start their thread.
#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace {

using CreateThread = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

std::atomic<long> calls{0};

// Returns the number of the first call that fails.
long firstFailingCall() {
  const char* given = std::getenv("VELMORA_FAIL_THREAD_STARTS_FROM");
  return given != nullptr && *given != '\0' ? std::atol(given) : 2;
}

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                              void* argument) noexcept {
  static const long failFrom = firstFailingCall();
  static const auto create = reinterpret_cast<CreateThread>(::dlsym(RTLD_NEXT, "pthread_create"));
  if (calls.fetch_add(1) + 1 >= failFrom || create == nullptr) {
    const timespec delay{0, 150'000'000};
    ::nanosleep(&delay, nullptr);
    return EAGAIN;
  }
  return create(thread, attributes, start, argument);
}
