// SPDX-License-Identifier: GPL-3.0-or-later
// Twips, the unit the windows' layouts are written in: 1440 to the inch, so a
// layout keeps its proportions on every screen whatever its dots per inch.
#pragma once

#include <QtGlobal>

namespace velmora::ui {

inline constexpr int twipsPerInch = 1440;

// Returns `twips` in pixels at `dotsPerInch` logical dots per inch, rounded to the nearest.
inline int twipsToPixels(int twips, qreal dotsPerInch) { return qRound(twips * dotsPerInch / twipsPerInch); }

// Returns `pixels` at `dotsPerInch` logical dots per inch in twips, rounded to the nearest.
inline int pixelsToTwips(int pixels, qreal dotsPerInch) { return qRound(pixels * qreal(twipsPerInch) / dotsPerInch); }

}  // namespace velmora::ui
