// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/charts/scatter_points.h"

#include "ui/charts/chart_items.h"

#include <QGraphicsSceneHoverEvent>
#include <QPainter>
#include <QToolTip>
#include <QtCharts/QChart>
#include <QtCharts/QValueAxis>
#include <QPaintEngine>
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace velmora::ui {

namespace {

// Above the plot's background, grid and axes, as Qt Charts draws its series.
constexpr double seriesZValue = 4.0;

// The offsets within a pixel that the images of a look are made for.
constexpr int phases = 4;

}  // namespace

ScatterPoints::ScatterPoints(QChart* chart, std::vector<Point> points, TextOf textOf)
    : QGraphicsObject(chart), m_chart(chart), m_points(std::move(points)), m_textOf(std::move(textOf)) {
  setObjectName(QStringLiteral("scatterPoints"));
  setZValue(seriesZValue);
  setAcceptHoverEvents(static_cast<bool>(m_textOf));
  std::map<std::tuple<QRgb, QRgb, int, double>, int> looks;
  m_looks.reserve(m_points.size());
  for (const Point& point : m_points) {
    const int next = static_cast<int>(looks.size());
    const auto key = std::make_tuple(point.fill.rgba(), point.border.rgba(), static_cast<int>(point.shape), point.diameter);
    m_looks.push_back(looks.try_emplace(key, next).first->second);
  }
  m_xAxis = valueAxisOf(chart, Qt::Horizontal);
  m_yAxis = valueAxisOf(chart, Qt::Vertical);
  connect(chart, &QChart::plotAreaChanged, this, &ScatterPoints::layOut);
  if (m_xAxis != nullptr) connect(m_xAxis, &QValueAxis::rangeChanged, this, &ScatterPoints::layOut);
  if (m_yAxis != nullptr) connect(m_yAxis, &QValueAxis::rangeChanged, this, &ScatterPoints::layOut);
  layOut();
}

ScatterPoints* ScatterPoints::of(const QChart* chart) { return chartItemOf<ScatterPoints>(chart); }

void ScatterPoints::layOut() {
  const QRectF plot = m_chart->plotArea();
  if (plot != m_plot) prepareGeometryChange();
  m_plot = plot;
  const double xLeast = m_xAxis != nullptr ? m_xAxis->min() : 0.0;
  const double xMost = m_xAxis != nullptr ? m_xAxis->max() : 1.0;
  const double yLeast = m_yAxis != nullptr ? m_yAxis->min() : 0.0;
  const double yMost = m_yAxis != nullptr ? m_yAxis->max() : 1.0;
  // As Qt Charts places a series' points: linear from the range's ends to the plot's edges.
  const double xScale = xMost > xLeast ? plot.width() / (xMost - xLeast) : 0.0;
  const double yScale = yMost > yLeast ? plot.height() / (yMost - yLeast) : 0.0;
  m_positions.resize(m_points.size());
  for (std::size_t i = 0; i < m_points.size(); ++i) {
    const QPointF& value = m_points[i].value;
    m_positions[i] = QPointF(plot.left() + (value.x() - xLeast) * xScale, plot.bottom() - (value.y() - yLeast) * yScale);
  }
  m_hovered = -1;
  update();
}

void ScatterPoints::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  if (m_points.empty() || m_plot.isEmpty()) return;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setClipRect(m_plot, Qt::IntersectClip);
  const QTransform device = painter->deviceTransform();
  if (device.type() <= QTransform::TxTranslate && painter->paintEngine() != nullptr &&
      painter->paintEngine()->type() == QPaintEngine::Raster) {
    paintStamps(painter, device);
  } else {
    paintShapes(painter);
  }
  painter->restore();
}

void ScatterPoints::paintShapes(QPainter* painter) const {
  // Pen and brush change only between runs of points that look alike.
  int look = -1;
  for (std::size_t i = 0; i < m_points.size(); ++i) {
    const Point& point = m_points[i];
    if (m_looks[i] != look) {
      painter->setPen(QPen(point.border, 1.0));
      painter->setBrush(point.fill);
      look = m_looks[i];
    }
    painter->drawPath(pointPath(point.shape, m_positions[i], point.diameter));
  }
}

void ScatterPoints::paintStamps(QPainter* painter, const QTransform& device) {
  // Each stamp goes to a whole device pixel, reached through the painter's
  // own transform: resetting it would drop the world but keep a widget's
  // offset in its window, which the device transform holds too.
  const QTransform toPainter = device.inverted();
  for (std::size_t i = 0; i < m_points.size(); ++i) {
    const Point& point = m_points[i];
    const QPointF at = device.map(m_positions[i]);
    // The whole pixel and the quarter within it nearest the centre.
    const double x = std::floor(at.x() * phases + 0.5) / phases;
    const double y = std::floor(at.y() * phases + 0.5) / phases;
    const int pixelX = static_cast<int>(std::floor(x));
    const int pixelY = static_cast<int>(std::floor(y));
    const int phaseX = static_cast<int>((x - pixelX) * phases);
    const int phaseY = static_cast<int>((y - pixelY) * phases);
    // Room for the shape, its border line and its antialiased edge.
    const int margin = static_cast<int>(std::ceil(point.diameter * pointReach(point.shape))) + 2;
    QImage& stamp = m_stamps[(m_looks[i] * phases + phaseY) * phases + phaseX];
    if (stamp.isNull()) {
      stamp = QImage(2 * margin + 1, 2 * margin + 1, QImage::Format_ARGB32_Premultiplied);
      stamp.fill(Qt::transparent);
      QPainter drawing(&stamp);
      drawing.setRenderHint(QPainter::Antialiasing);
      drawing.setPen(QPen(point.border, 1.0));
      drawing.setBrush(point.fill);
      drawing.drawPath(pointPath(point.shape,
                                 QPointF(margin + static_cast<double>(phaseX) / phases,
                                         margin + static_cast<double>(phaseY) / phases),
                                 point.diameter));
    }
    painter->drawImage(toPainter.map(QPointF(pixelX - margin, pixelY - margin)), stamp);
  }
}

int ScatterPoints::pointAt(const QPointF& position) const {
  if (!m_plot.contains(position)) return -1;
  // The last drawn is on top. Within its shape and border line.
  for (std::size_t i = m_points.size(); i-- > 0;) {
    const Point& point = m_points[i];
    const double reach = point.diameter * pointReach(point.shape) + 0.5;
    const QPointF offset = position - m_positions[i];
    if (offset.x() * offset.x() + offset.y() * offset.y() > reach * reach) continue;
    if (point.shape == PointShape::circle ||
        pointPath(point.shape, m_positions[i], point.diameter + 1.0).contains(position))
      return static_cast<int>(i);
  }
  return -1;
}

QString ScatterPoints::toolTipAt(const QPointF& position) const {
  const int index = pointAt(position);
  if (index < 0 || !m_textOf) return {};
  return m_textOf(m_points[static_cast<std::size_t>(index)]);
}

void ScatterPoints::hoverMoveEvent(QGraphicsSceneHoverEvent* event) {
  const int index = pointAt(mapToParent(event->pos()));
  if (index == m_hovered) return;
  m_hovered = index;
  // The item's own tooltip too: the view asks the scene for it once the
  // pointer has rested, and would hide a tooltip the item does not have.
  const QString text = index < 0 ? QString() : m_textOf(m_points[static_cast<std::size_t>(index)]);
  setToolTip(text);
  if (text.isEmpty()) {
    QToolTip::hideText();
  } else {
    QToolTip::showText(event->screenPos(), text);
  }
}

void ScatterPoints::hoverLeaveEvent(QGraphicsSceneHoverEvent*) {
  if (m_hovered >= 0) QToolTip::hideText();
  m_hovered = -1;
  setToolTip(QString());
}

}  // namespace velmora::ui
