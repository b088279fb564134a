// SPDX-License-Identifier: GPL-3.0-or-later
// What the charts of the results windows share (Qt Charts): the look of a
// chart and its title, and drawing charts onto any painter at any size for
// Save Figure (the populations' colours and shapes: point_looks.h).
//
// A chart drawn for a file is laid out at a size of a screen's window (at
// least about 640 x 480) and scaled up to the size asked for, so that its
// texts and lines grow with it and stay readable when printed.
#pragma once

#include <QColor>
#include <QPainter>
#include <QSizeF>
#include <QString>
#include <functional>
#include <string>
#include <vector>

class QChart;
class QValueAxis;

namespace velmora::ui {

// Returns the colour of the bars of the `index`-th series (from 0): ten
// colours told apart also by the colour-blind, then hues spread by the golden
// angle. The PCoA's groups take colours and shapes of point_looks.h.
QColor populationColour(int index);

// Returns a new chart with the windows' look: white background, no
// animation, the title `title` (rich text; empty: none) in bold.
QChart* newChart(const QString& title);

// Returns the rich text of the plain title `title`: escaped, with "Phi_ST"
// and "Φ_ST" as Φ with ST below.
QString figureTitleHtml(const QString& title);

// Returns the rich text of a chart's title on the screen: `title` (plain) and,
// in small print below it, `note` (rich text; empty: none), which a saved
// figure leaves out.
QString screenTitleHtml(const QString& title, const QString& note);

// Returns a round step (1, 2 or 5 times a power of ten) near `range` / 5;
// 1 for a range that is not a positive number.
double roundStep(double range);

// Returns a value axis of `chart` at `alignment` titled `title` (rich text),
// over [min, max] (widened when empty) with ticks at round values, attached
// to every series of the chart. Each tick's label is its own value written
// anew ("0", "0.2", "1500"): Qt Charts' labels, summed step by step from the
// first tick, would write a rounding remainder (-2.78e-16) at zero. The
// axis is a QCategoryAxis (a QValueAxis whose labels are given), so a label
// format set on it changes nothing.
QValueAxis* addValueAxis(QChart* chart, const QString& title, Qt::Alignment alignment, double min, double max);

// Returns the rich text of a statistic's name: "Phi_ST" as Φ with ST below.
QString statisticHtml(const std::string& name);

// Returns `value` with `digits` significant digits, "undefined" for NaN.
QString shortNumber(double value, int digits = 4);

// Draws the charts that `makers` build (each call a new chart, owned by the
// drawing) in a row across `size` on `painter`, on white, under the heading
// `heading` (plain text, across the row; empty: none).
void paintCharts(QPainter& painter, const QSizeF& size, const std::vector<std::function<QChart*()>>& makers,
                 const QString& heading = {});

// Draws them as paintCharts does, one above the other.
void paintChartColumn(QPainter& painter, const QSizeF& size, const std::vector<std::function<QChart*()>>& makers,
                      const QString& heading = {});

}  // namespace velmora::ui
