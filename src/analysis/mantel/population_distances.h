// SPDX-License-Identifier: GPL-3.0-or-later
// The populations of a run as a Mantel test pairs them, and their genetic
// distances: pairwise Phi_PT as velmora-amova --pairwise computes it, or
// Rousset's (1997) linearized Phi_PT / (1 - Phi_PT).
#pragma once

#include "analysis/amova/pairwise_phi.h"
#include "analysis/mantel/mantel_items.h"
#include "analysis/mantel/pair_matrix.h"
#include "runfiles/population_names.h"
#include "runfiles/run_file_readers.h"

namespace velmora::mantel {

// Returns the populations of `design` that hold individuals, in ascending
// number, named by `names`.
MantelItems populationsOf(const amova::AmovaDesign& design, const amova::PopulationNames& names);

// Returns the Phi_PT of every pair of `items` from `pairwise` (of the same
// populations), linearized when asked. Throws AnalysisRefused naming the
// first pair whose Phi_PT is undefined, or is 1 when linearized.
PairMatrix phiPTDistances(const amova::PairwiseResult& pairwise, const MantelItems& items, bool linearized);

}  // namespace velmora::mantel
