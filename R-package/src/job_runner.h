// SPDX-License-Identifier: GPL-3.0-or-later
// Runs one job of the engine for R: on a thread of a worker group, while
// the R thread waits in slices of at most 100 ms and between them asks R
// whether the user interrupted (Ctrl+C), through R_ToplevelExec so that no
// jump of R's crosses a C++ frame. An interrupt asks the job to stop; once
// it has, the interrupt goes on to R. The job and its workers never call R.
//
// Every failure of the job comes back to the R thread and is thrown there as
// an Rcpp exception with a plain message (the file, line and record, and in
// R's words what to do next), which Rcpp turns into an R error.
#pragma once

#include <functional>
#include <optional>
#include <stop_token>
#include <utility>

#include "base/analysis_control.h"

namespace velmora::rglue {

class JobRunner {
 public:
  // A runner whose jobs use `threadCount` threads (0: every core).
  explicit JobRunner(int threadCount);

  // Returns job(control) run as described above. Throws Rcpp's exceptions:
  // an interrupt, or an error for whatever the job threw.
  template <class Job>
  auto run(Job&& job) {
    using Result = decltype(job(std::declval<const AnalysisControl&>()));
    std::optional<Result> result;
    runErased([&](const AnalysisControl& control) { result.emplace(job(control)); });
    return std::move(*result);
  }

 private:
  void runErased(const std::function<void(const AnalysisControl&)>& job);

  int m_threadCount;
};

// Throws the Rcpp error for the exception `failure`. Also for the R thread's
// own conversions, which may throw the engine's exceptions too.
[[noreturn]] void throwAsRError(std::exception_ptr failure);

// Returns `body()`, any exception it throws turned into an R error as above.
template <class Body>
auto guarded(Body&& body) {
  try {
    return body();
  } catch (...) {
    throwAsRError(std::current_exception());
  }
}

}  // namespace velmora::rglue
