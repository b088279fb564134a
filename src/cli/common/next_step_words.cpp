// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/common/next_step_words.h"

namespace velmora::cli {

// Maps the kind of a NextStep to a hint in parentheses that names the option to try; step.state is
// read only for giveMissingCode, where a state of 99 gives "(if 99 marks a missing state, give
// --missing-code 99)".
std::string nextStepLine(const NextStep& step) {
  switch (step.kind) {
    case NextStep::Kind::none: return {};
    case NextStep::Kind::keepMoreMarkers: return "(keep more with --max-missing PERCENT)";
    case NextStep::Kind::giveMissingCode: {
      const std::string state = std::to_string(step.state);
      return "(if " + state + " marks a missing state, give --missing-code " + state + ")";
    }
    case NextStep::Kind::tryThreeLevels:
      return "(each record line holds a region, a population and the states: give --levels 3)";
    case NextStep::Kind::tryTwoLevels:
      return "(each record line holds a population and the states: give --levels 2)";
  }
  // Reached when kind matches no case above, so that the function still returns a string.
  return {};
}

}  // namespace velmora::cli
