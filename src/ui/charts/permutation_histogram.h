// SPDX-License-Identifier: GPL-3.0-or-later
// The histogram of a permutation test (the AMOVA's Φ-statistics, the Mantel
// test's r): the values the permuted data gave as bars, the observed value
// as a red line, so that p reads as the share of the bars at or beyond it.
#pragma once

#include <QString>
#include <vector>

class QChart;

namespace velmora::ui {

// Returns the histogram of the permuted `values` (none: an empty chart
// without a legend) with `observed` marked, titled `title` (rich text;
// empty: none), the horizontal axis titled `axisTitle` (rich text).
QChart* permutationHistogram(const std::vector<double>& values, double observed, const QString& axisTitle,
                             const QString& title);

}  // namespace velmora::ui
