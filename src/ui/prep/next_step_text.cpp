// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/prep/next_step_text.h"

#include "base/engine_error.h"

namespace velmora::ui {

QString nextStepText(const NextStep& step, const QString& levelsChoice) {
  switch (step.kind) {
    case NextStep::Kind::none: return {};
    case NextStep::Kind::keepMoreMarkers:
      return QStringLiteral("To keep more markers, allow a larger share of missing states in Make files > Missing "
                            "Data...");
    case NextStep::Kind::giveMissingCode:
      // One arg() call fills both places of %1: a state of 9 gives "If 9 marks a missing state,
      // give 9 as the missing-value code".
      return QStringLiteral("If %1 marks a missing state, give %1 as the missing-value code in Make files > Missing "
                            "Data...")
          .arg(step.state);
    case NextStep::Kind::tryThreeLevels:
      // With "choose %1 levels." as levelsChoice, the text ends in "the states: choose 3 levels."
      return QStringLiteral("Each record line holds a region, a population and the states: ") + levelsChoice.arg(3);
    case NextStep::Kind::tryTwoLevels:
      return QStringLiteral("Each record line holds a population and the states: ") + levelsChoice.arg(2);
  }
  // Reached only by a value that is none of the cases. Without a default label, compilers can warn
  // when a new kind is not handled above.
  return {};
}

}  // namespace velmora::ui
