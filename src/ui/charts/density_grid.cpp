// SPDX-License-Identifier: GPL-3.0-or-later
// The density of a scatter too large for its points.
#include "ui/charts/density_grid.h"

#include "ui/charts/chart_items.h"

#include <QGraphicsSceneHoverEvent>
#include <QPainter>
#include <QToolTip>
#include <QtCharts/QChart>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>

namespace velmora::ui {

namespace {

// Above the plot's background, grid and axes, beneath the series Qt Charts draws
// (the least-squares line stays visible over the cells).
constexpr double gridZValue = 3.0;

// The palest and the darkest cell: a blue of ColorBrewer's sequential scheme.
const QColor palest(198, 219, 239);
const QColor darkest(8, 48, 107);

}  // namespace

DensityGrid::DensityGrid(QChart* chart, const std::vector<double>& xs, const std::vector<double>& ys, int columns,
                         int rows, TextOf textOf)
    : QGraphicsObject(chart),
      m_chart(chart),
      m_columns(std::max(1, columns)),
      m_rows(std::max(1, rows)),
      m_textOf(std::move(textOf)) {
  setObjectName(QStringLiteral("densityGrid"));
  setZValue(gridZValue);
  setAcceptHoverEvents(static_cast<bool>(m_textOf));
  m_xAxis = valueAxisOf(chart, Qt::Horizontal);
  m_yAxis = valueAxisOf(chart, Qt::Vertical);
  if (m_xAxis != nullptr) {
    m_xLow = m_xAxis->min();
    m_xHigh = m_xAxis->max();
  }
  if (m_yAxis != nullptr) {
    m_yLow = m_yAxis->min();
    m_yHigh = m_yAxis->max();
  }
  // Whole numbers (the counts of differing bands of a distance file) take
  // as many numbers a cell as there are cells for: cells that held one
  // number here and none or two there would draw stripes.
  auto wholeCells = [](const std::vector<double>& values, double& low, double& high, int& cells) {
    if (values.empty()) return;
    for (double value : values)
      if (value != std::floor(value)) return;
    const double first = std::ceil(low);
    const double last = std::floor(high);
    if (!(last >= first)) return;
    const double numbers = last - first + 1;
    const double width = std::max(1.0, std::ceil(numbers / cells));
    cells = static_cast<int>(std::ceil(numbers / width));
    low = first - 0.5;
    high = low + cells * width;
  };
  wholeCells(xs, m_xLow, m_xHigh, m_columns);
  wholeCells(ys, m_yLow, m_yHigh, m_rows);
  m_counts.assign(static_cast<std::size_t>(m_columns) * static_cast<std::size_t>(m_rows), 0);
  const double xScale = m_xHigh > m_xLow ? m_columns / (m_xHigh - m_xLow) : 0.0;
  const double yScale = m_yHigh > m_yLow ? m_rows / (m_yHigh - m_yLow) : 0.0;
  const std::size_t n = std::min(xs.size(), ys.size());
  for (std::size_t k = 0; k < n; ++k) {
    const double x = (xs[k] - m_xLow) * xScale;
    const double y = (ys[k] - m_yLow) * yScale;
    // Points outside the axes' ranges are not drawn, as a series' would be clipped.
    if (!(x >= 0.0 && x <= m_columns && y >= 0.0 && y <= m_rows)) continue;
    const int column = std::min(static_cast<int>(x), m_columns - 1);
    const int row = std::min(static_cast<int>(y), m_rows - 1);
    ++m_counts[static_cast<std::size_t>(row) * static_cast<std::size_t>(m_columns) + static_cast<std::size_t>(column)];
  }
  m_largest = m_counts.empty() ? 0 : *std::max_element(m_counts.begin(), m_counts.end());
  connect(chart, &QChart::plotAreaChanged, this, &DensityGrid::layOut);
  layOut();
}

DensityGrid* DensityGrid::of(const QChart* chart) { return chartItemOf<DensityGrid>(chart); }

QColor DensityGrid::colourOf(int64_t count) const {
  if (count <= 0) return Qt::white;
  // ln(1 + count) of ln(1 + largest): a cell of one point is already visible.
  const double t = m_largest > 1 ? std::log1p(static_cast<double>(count - 1)) / std::log1p(static_cast<double>(m_largest - 1))
                                 : 1.0;
  auto mix = [t](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
  return QColor(mix(palest.red(), darkest.red()), mix(palest.green(), darkest.green()),
                mix(palest.blue(), darkest.blue()));
}

void DensityGrid::layOut() {
  const QRectF plot = m_chart->plotArea();
  if (plot != m_plot) prepareGeometryChange();
  m_plot = plot;
  m_hovered = -1;
  update();
}

QRectF DensityGrid::cellRect(int column, int row) const {
  // The grid's ranges placed by the axes' present ones, as Qt Charts places a series.
  const double xLeast = m_xAxis != nullptr ? m_xAxis->min() : m_xLow;
  const double xMost = m_xAxis != nullptr ? m_xAxis->max() : m_xHigh;
  const double yLeast = m_yAxis != nullptr ? m_yAxis->min() : m_yLow;
  const double yMost = m_yAxis != nullptr ? m_yAxis->max() : m_yHigh;
  const double xScale = xMost > xLeast ? m_plot.width() / (xMost - xLeast) : 0.0;
  const double yScale = yMost > yLeast ? m_plot.height() / (yMost - yLeast) : 0.0;
  const double cellWidth = (m_xHigh - m_xLow) / m_columns;
  const double cellHeight = (m_yHigh - m_yLow) / m_rows;
  const double left = m_plot.left() + (m_xLow + column * cellWidth - xLeast) * xScale;
  const double right = m_plot.left() + (m_xLow + (column + 1) * cellWidth - xLeast) * xScale;
  const double bottom = m_plot.bottom() - (m_yLow + row * cellHeight - yLeast) * yScale;
  const double top = m_plot.bottom() - (m_yLow + (row + 1) * cellHeight - yLeast) * yScale;
  return QRectF(QPointF(left, top), QPointF(right, bottom));
}

void DensityGrid::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  if (m_plot.isEmpty()) return;
  painter->save();
  painter->setClipRect(m_plot, Qt::IntersectClip);
  painter->setPen(Qt::NoPen);
  // Without antialiasing: neighbouring cells meet without a seam.
  painter->setRenderHint(QPainter::Antialiasing, false);
  for (int row = 0; row < m_rows; ++row) {
    for (int column = 0; column < m_columns; ++column) {
      const int64_t count = countAt(column, row);
      if (count == 0) continue;
      painter->setBrush(colourOf(count));
      painter->drawRect(cellRect(column, row));
    }
  }
  painter->restore();
}

bool DensityGrid::cellAt(const QPointF& position, int& column, int& row) const {
  if (!m_plot.contains(position)) return false;
  const QRectF first = cellRect(0, 0);
  const QRectF last = cellRect(m_columns - 1, m_rows - 1);
  const double width = (last.right() - first.left()) / m_columns;
  const double height = (first.bottom() - last.top()) / m_rows;
  if (!(width > 0.0) || !(height > 0.0)) return false;
  column = static_cast<int>(std::floor((position.x() - first.left()) / width));
  row = static_cast<int>(std::floor((first.bottom() - position.y()) / height));
  return column >= 0 && column < m_columns && row >= 0 && row < m_rows;
}

QString DensityGrid::toolTipAt(const QPointF& position) const {
  int column = 0;
  int row = 0;
  if (!m_textOf || !cellAt(position, column, row) || countAt(column, row) == 0) return {};
  const double cellWidth = (m_xHigh - m_xLow) / m_columns;
  const double cellHeight = (m_yHigh - m_yLow) / m_rows;
  return m_textOf(countAt(column, row), m_xLow + column * cellWidth, m_xLow + (column + 1) * cellWidth,
                  m_yLow + row * cellHeight, m_yLow + (row + 1) * cellHeight);
}

void DensityGrid::hoverMoveEvent(QGraphicsSceneHoverEvent* event) {
  const QPointF at = mapToParent(event->pos());
  int column = 0;
  int row = 0;
  const int cell = cellAt(at, column, row) ? row * m_columns + column : -1;
  if (cell == m_hovered) return;
  m_hovered = cell;
  // The item's own tooltip too: the view asks the scene for it once the pointer has rested.
  const QString text = toolTipAt(at);
  setToolTip(text);
  if (text.isEmpty()) {
    QToolTip::hideText();
  } else {
    QToolTip::showText(event->screenPos(), text);
  }
}

void DensityGrid::hoverLeaveEvent(QGraphicsSceneHoverEvent*) {
  if (m_hovered >= 0) QToolTip::hideText();
  m_hovered = -1;
  setToolTip(QString());
}

}  // namespace velmora::ui
