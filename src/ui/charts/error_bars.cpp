// SPDX-License-Identifier: GPL-3.0-or-later
// The error bars of a bar chart.
#include "ui/charts/error_bars.h"

#include "ui/charts/chart_items.h"

#include <QPainter>
#include <QtCharts/QChart>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>

namespace velmora::ui {

namespace {

// Above the bars, which Qt Charts draws at its series' level.
constexpr double overSeriesZValue = 5.0;

// Half the widest cap, in the chart's units (pixels of a window).
constexpr double largestHalfCap = 8.0;

// The one test that both lineOf and paint use, so a bar without a drawn line also reports none. An
// infinite or NaN value or error fails it.
bool hasError(const ErrorBars::Bar& bar) {
  return std::isfinite(bar.value) && std::isfinite(bar.error) && bar.error > 0.0;
}

}  // namespace

ErrorBars::ErrorBars(QChart* chart, std::vector<Bar> bars, double capWidth)
    : QGraphicsObject(chart), m_chart(chart), m_bars(std::move(bars)), m_capWidth(capWidth) {
  setObjectName(QStringLiteral("errorBars"));
  setZValue(overSeriesZValue);
  // The axes are looked up once, so they have to be on the chart already; for a missing one
  // positionOf assumes the range 0 to 1.
  m_xAxis = valueAxisOf(chart, Qt::Horizontal);
  m_yAxis = valueAxisOf(chart, Qt::Vertical);
  connect(chart, &QChart::plotAreaChanged, this, &ErrorBars::layOut);
  if (m_xAxis != nullptr) connect(m_xAxis, &QValueAxis::rangeChanged, this, &ErrorBars::layOut);
  if (m_yAxis != nullptr) connect(m_yAxis, &QValueAxis::rangeChanged, this, &ErrorBars::layOut);
  // The signals tell only of later changes, so the first layout is made by hand.
  layOut();
}

ErrorBars* ErrorBars::of(const QChart* chart) { return chartItemOf<ErrorBars>(chart); }

QPointF ErrorBars::positionOf(double x, double y) const {
  const double xLeast = m_xAxis != nullptr ? m_xAxis->min() : 0.0;
  const double xMost = m_xAxis != nullptr ? m_xAxis->max() : 1.0;
  const double yLeast = m_yAxis != nullptr ? m_yAxis->min() : 0.0;
  const double yMost = m_yAxis != nullptr ? m_yAxis->max() : 1.0;
  // An empty range gives scale 0 instead of a division by zero, and every point then falls on the
  // left or bottom edge.
  const double xScale = xMost > xLeast ? m_plot.width() / (xMost - xLeast) : 0.0;
  const double yScale = yMost > yLeast ? m_plot.height() / (yMost - yLeast) : 0.0;
  // Pixels grow downwards, hence the subtraction from the bottom: with the bottom at 250, a height
  // of 200 and an axis from 0 to 10, y 5 lands at 150.
  return {m_plot.left() + (x - xLeast) * xScale, m_plot.bottom() - (y - yLeast) * yScale};
}

void ErrorBars::layOut() {
  const QRectF plot = m_chart->plotArea();
  // Must come before m_plot changes, because boundingRect() returns it and the scene has to be
  // told while the old one still holds. A new axis range alone leaves the rectangle as it is and
  // needs just the repaint.
  if (plot != m_plot) prepareGeometryChange();
  m_plot = plot;
  update();
}

std::pair<QPointF, QPointF> ErrorBars::lineOf(std::size_t index) const {
  const Bar& bar = m_bars.at(index);
  if (!hasError(bar)) return {positionOf(bar.x, bar.value), positionOf(bar.x, bar.value)};
  return {positionOf(bar.x, bar.value + bar.error), positionOf(bar.x, bar.value - bar.error)};
}

void ErrorBars::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  if (m_plot.isEmpty()) return;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  // A line may reach past the axis range, and so outside boundingRect(); the clip cuts it at the
  // plot's edge.
  painter->setClipRect(m_plot, Qt::IntersectClip);
  QPen pen(QColor(40, 40, 40));
  pen.setWidthF(1.2);
  pen.setCapStyle(Qt::FlatCap);
  painter->setPen(pen);
  // Narrow bars get caps of their share, wide ones no wider than a short dash.
  const double halfCap =
      std::min((positionOf(m_capWidth, 0.0).x() - positionOf(0.0, 0.0).x()) / 2.0, largestHalfCap);
  for (std::size_t i = 0; i < m_bars.size(); ++i) {
    // lineOf returns the same point twice for such a bar, which would still leave a cap drawn
    // across its top.
    if (!hasError(m_bars[i])) continue;
    const auto [top, bottom] = lineOf(i);
    painter->drawLine(top, bottom);
    // At 30 pixels per axis unit a capWidth of 0.4 makes halfCap 6; at 100 it would be 20 and is
    // held to 8.
    painter->drawLine(QPointF(top.x() - halfCap, top.y()), QPointF(top.x() + halfCap, top.y()));
    painter->drawLine(QPointF(bottom.x() - halfCap, bottom.y()), QPointF(bottom.x() + halfCap, bottom.y()));
  }
  painter->restore();
}

}  // namespace velmora::ui
