// SPDX-License-Identifier: GPL-3.0-or-later
// What to do next about a failed read of a data set, in the desktop
// program's words: its menu items, where the command lines name options.
#pragma once

#include <QString>

namespace velmora {
struct NextStep;
}

namespace velmora::ui {

// Returns the next step of `step`, empty when nothing is plain. The other
// number of levels is named by `levelsChoice` with %1 for the number
// ("choose %1 levels."), as the window that asks for the levels words it.
QString nextStepText(const NextStep& step, const QString& levelsChoice);

}  // namespace velmora::ui
