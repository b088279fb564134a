// SPDX-License-Identifier: GPL-3.0-or-later
// Clone correction for partly clonal organisms: within each population every
// distinct fingerprint counts once, as in the clone-corrected AMOVA of the R
// tools (each population's counts set to 1 where they are not 0).
//
// Populations keep their place; their sizes become their numbers of distinct
// fingerprints, and the regions' sizes and the number of individuals follow.
#pragma once

#include <cstdint>
#include <string>

#include "runfiles/run_file_readers.h"

namespace velmora::amova {

// Returns `design` with every count of every population set to 1.
AmovaDesign cloneCorrected(const AmovaDesign& design);

// Returns the line saying that the analysis is clone-corrected, with the
// individuals before (`before`) and after (`after`).
std::string cloneCorrectionLine(int64_t before, int64_t after);

}  // namespace velmora::amova
