// SPDX-License-Identifier: GPL-3.0-or-later
// Pairwise Phi_PT of a bootstrap replicate of the markers, for a tree of
// populations: the fingerprints' distances on the markers drawn, computed as
// a run computes them and read back through the distance file's 7-digit
// text (run_input.h), then pairwise_phi.h's Phi_PT on the run's design.
//
// The fingerprints stay those of the whole data. Two of them that the
// markers drawn make alike are at distance 0, which gives the Phi_PT a run
// of the replicate's own fingerprints would give (up to the order of its
// sums). A pair of fingerprints without a marker scored in both among those
// drawn takes its distance in the whole run.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/amova/pairwise_phi.h"
#include "prep/distance_measure.h"
#include "prep/fingerprints.h"
#include "runfiles/run_file_readers.h"

namespace velmora::jobs {

class PhiPtReplicates {
 public:
  // `run` is runInMemory() of `fingerprints` under `measure`; both must
  // outlive this.
  PhiPtReplicates(const FingerprintTable& fingerprints, const amova::AmovaInput& run, DistanceMeasure measure);

  // Returns the pairwise Phi_PT (no test) of the replicate whose marker t is
  // marker columns[t] (0-based) of the fingerprints; on the calling thread.
  amova::PairwiseResult phiOf(const std::vector<int32_t>& columns) const;

  // Returns the bytes one replicate holds while it runs.
  std::size_t bytesPerReplicate() const;

 private:
  const FingerprintTable& m_fingerprints;
  const amova::AmovaInput& m_run;
  DistanceMeasure m_measure;
};

}  // namespace velmora::jobs
