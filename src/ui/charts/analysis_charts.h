// What the charts of the results windows share (Qt Charts): the look of a
// chart, the colours of the populations, and drawing charts onto any painter
// at any size for Save Figure.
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

// Returns the colour of the population drawn `index`-th (from 0): ten colours
// told apart also by the colour-blind, then hues spread by the golden angle.
QColor populationColour(int index);

// Returns a new chart with the windows' look: white background, no
// animation, the title `title` (rich text) in bold.
QChart* newChart(const QString& title);

// Returns a value axis of `chart` at `alignment` titled `title` (rich text),
// over [min, max] (widened when empty) with ticks at round values, attached
// to every series of the chart.
QValueAxis* addValueAxis(QChart* chart, const QString& title, Qt::Alignment alignment, double min, double max);

// Returns the rich text of a statistic's name: "Phi_ST" as Φ with ST below.
QString statisticHtml(const std::string& name);

// Returns `value` with `digits` significant digits, "undefined" for NaN.
QString shortNumber(double value, int digits = 4);

// Draws the charts that `makers` build (each call a new chart, owned by the
// drawing) in a row across `size` on `painter`, on white.
void paintCharts(QPainter& painter, const QSizeF& size, const std::vector<std::function<QChart*()>>& makers);

// Draws them as paintCharts does, one above the other.
void paintChartColumn(QPainter& painter, const QSizeF& size, const std::vector<std::function<QChart*()>>& makers);

}  // namespace velmora::ui
