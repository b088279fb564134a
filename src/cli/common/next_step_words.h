// SPDX-License-Identifier: GPL-3.0-or-later
// What to do next about a failure (base/engine_error.h's NextStep), in the
// command lines' words: their options.
#pragma once

#include <string>

#include "base/engine_error.h"

namespace velmora::cli {

// Returns the line that says what to do next, or "" when nothing is plain.
std::string nextStepLine(const NextStep& step);

}  // namespace velmora::cli
