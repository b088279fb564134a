// One whole AMOVA: from the files read to the report, tests included.
#pragma once

#include <functional>
#include <string>

#include "amova/amova_files.h"
#include "amova/amova_report.h"
#include "amova/permutation_test.h"

namespace velmora::amova {

// Called with the test's name ("Phi_ST", ...), the permutations done and their number.
using TestProgress = std::function<void(const std::string& test, int64_t done, int64_t total)>;

// Returns the report of `input` read from `distancePath`: the table, then the
// tests of Phi_ST (and Phi_SC, Phi_CT with more than one region) under
// `settings` (its own progress callback is not used; `progress` may be empty).
AmovaReport analyseInput(const AmovaInput& input, const std::string& distancePath, const PermutationSettings& settings,
                         const TestProgress& progress = {});

}  // namespace velmora::amova
