// SPDX-License-Identifier: GPL-3.0-or-later
// A VELMORA data set read as a table, for the exports to other formats.
//
// The data set is read by the engine's reader, as a run reads it. Without a
// labels file the individuals are named by their record numbers, the
// populations "pop1", "pop2", ... by their running numbers and the regions
// "region1", "region2", ...; a labels file gives their names instead and must
// describe the same records. Populations without individuals are left out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runfiles/labels.h"
#include "formats/marker_table.h"

namespace velmora::formats {

// Returns the data set at `path`, three-level when `threeLevel`, as a table;
// states equal to `missingCode` (when given) are missing. Names come from
// `labels` when it is not null. Adds what the user should know to `notes`
// (may be null). Throws FileError.
MarkerTable tableFromDataSet(const std::string& path, bool threeLevel, std::optional<int32_t> missingCode,
                             const Labels* labels, std::vector<std::string>* notes);

}  // namespace velmora::formats
