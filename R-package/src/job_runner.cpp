// SPDX-License-Identifier: GPL-3.0-or-later
// The runner of the engine's jobs for R.
#include "job_runner.h"

#include <Rcpp.h>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>

#include "base/engine_error.h"
#include "base/file_error.h"
#include "base/worker_group.h"

namespace velmora::rglue {

namespace {

constexpr auto pollInterval = std::chrono::milliseconds(100);

void checkInterrupt(void*) { R_CheckUserInterrupt(); }

// Returns whether the user interrupted R. R_CheckUserInterrupt() jumps when
// there is an interrupt; R_ToplevelExec() ends that jump at its own frame.
bool userInterrupted() { return R_ToplevelExec(checkInterrupt, nullptr) == FALSE; }

// Returns what to do next about `error`, in the words of the R functions' arguments.
std::string nextStepWords(const NextStep& step) {
  switch (step.kind) {
    case NextStep::Kind::none: return {};
    case NextStep::Kind::keepMoreMarkers: return "(keep more with missing = list(max_missing = PERCENT))";
    case NextStep::Kind::giveMissingCode: {
      const std::string state = std::to_string(step.state);
      return "(if " + state + " marks a missing state, give missing_code = " + state + ")";
    }
    case NextStep::Kind::tryThreeLevels:
      return "(each record line holds a region, a population and the states: give levels = 3)";
    case NextStep::Kind::tryTwoLevels: return "(each record line holds a population and the states: give levels = 2)";
  }
  return {};
}

[[noreturn]] void stopWith(const std::string& message) { throw Rcpp::exception(message.c_str(), false); }

}  // namespace

JobRunner::JobRunner(int threadCount) : m_threadCount(threadCount) {}

void JobRunner::runErased(const std::function<void(const AnalysisControl&)>& job) {
  std::stop_source stop;
  AnalysisControl control;
  control.threadCount = m_threadCount;
  control.stop = stop.get_token();

  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  std::exception_ptr failure;
  bool interrupted = false;
  {
    WorkerGroup group;
    const int started = group.spawn(1, [&](int, std::stop_token) {
      try {
        job(control);
      } catch (...) {
        failure = std::current_exception();
      }
      const std::lock_guard<std::mutex> lock(mutex);
      done = true;
      finished.notify_one();
    });
    if (started == 0) {
      // No thread to be had: the job runs here, and cannot be interrupted.
      try {
        job(control);
      } catch (...) {
        failure = std::current_exception();
      }
    } else {
      std::unique_lock<std::mutex> lock(mutex);
      while (!finished.wait_for(lock, pollInterval, [&] { return done; })) {
        if (interrupted) continue;
        lock.unlock();
        interrupted = userInterrupted();
        if (interrupted) stop.request_stop();
        lock.lock();
      }
    }
    group.join();
  }
  if (interrupted) throw Rcpp::internal::InterruptedException();
  if (failure) throwAsRError(failure);
}

void throwAsRError(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const Rcpp::exception&) {
    throw;
  } catch (const Rcpp::internal::InterruptedException&) {
    throw;
  } catch (const EngineError& error) {
    std::string message = error.where();
    if (const std::string next = nextStepWords(error.nextStep()); !next.empty()) message += "\n" + next;
    stopWith(message);
  } catch (const AnalysisCancelled&) {
    throw Rcpp::internal::InterruptedException();
  } catch (const std::bad_alloc&) {
    stopWith("not enough memory");
  } catch (const std::exception& error) {
    // FileError and AnalysisRefused say it all in what().
    stopWith(error.what());
  } catch (...) {
    stopWith("the engine failed");
  }
}

}  // namespace velmora::rglue
