// SPDX-License-Identifier: GPL-3.0-or-later
// The names of a run and its individuals as every job takes them, read and
// checked before the long work: the populations' names from the labels file
// (or else from the individuals file), and the individuals file of the run,
// each checked to fit the run (run_fit.h) unless the labels' names may fail,
// the desktop program's rule, which costs the names with a note instead.
#pragma once

#include <string>
#include <vector>

#include "analysis/jobs/amova_job.h"
#include "analysis/jobs/run_input.h"
#include "runfiles/individuals_file.h"
#include "runfiles/population_names.h"

namespace velmora::jobs {

struct RunNames {
  amova::PopulationNames populations;
  // The individuals file's rows (none without one), named by the labels
  // file when there is one.
  std::vector<IndividualRow> individuals;
};

// Returns the names of `input` and the individuals of `individualsPath`
// ("" : none). Throws FileError (a labels or individuals file that cannot
// be read or does not fit the run; the run's files).
RunNames namesOfRun(const RunInput& input, bool mayFail, const std::string& individualsPath,
                    RunAnalysisNotes& notes);

// Returns the names of a run whose individuals `held` come with it: they
// are the run's, so only a labels file is checked against them (unless its
// names may fail).
RunNames namesOfHeldRun(const RunInput& input, bool mayFail, const std::vector<IndividualRow>& held,
                        RunAnalysisNotes& notes);

}  // namespace velmora::jobs
