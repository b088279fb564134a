// SPDX-License-Identifier: GPL-3.0-or-later
// The points of the PCoA scatter, drawn by one item of the chart.
//
// Qt Charts makes a graphics item per point of a scatter series, which for a
// study of thousands of fingerprints costs the window a noticeable moment
// when the chart is handed to its view and again at its first paint. This
// item paints every point itself, in its shape (point_looks.h) of its own
// diameter, fill and border, in the order given (later points over earlier ones), placed by the
// chart's horizontal and vertical value axes over the plot area and clipped
// to it; it follows the plot area and the axes' ranges as they change. The
// pointer resting on a point shows that point's tooltip. The same item is
// drawn in the window and in a saved figure.
//
// On a raster device without scaling (the screen at one device pixel per
// pixel), each look of point is drawn once into a small image for each
// quarter-pixel offset and copied to its places, which is many times faster
// than drawing every point and looks the same; scaled (a saved figure) or on
// a vector device (SVG), every point is drawn.
#pragma once

#include <QColor>
#include <QGraphicsObject>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "ui/charts/point_looks.h"

class QChart;
class QValueAxis;

namespace velmora::ui {

class ScatterPoints : public QGraphicsObject {
  Q_OBJECT

 public:
  struct Point {
    QPointF value;       // on the chart's axes
    std::size_t row;     // the fingerprint's row of the results
    int32_t population;  // its number
    int64_t count;       // the fingerprint's individuals in the population
    double diameter;     // in the chart's units (pixels of a window): that of the circle of the shape's area
    QColor fill;
    QColor border;
    PointShape shape = PointShape::circle;
  };
  // Returns the tooltip of a point.
  using TextOf = std::function<QString(const Point& point)>;

  // Draws `points` on `chart`, whose horizontal and vertical value axes
  // (already added) place them; with `textOf`, a tooltip tells what the point
  // under the pointer is. The chart owns the item.
  ScatterPoints(QChart* chart, std::vector<Point> points, TextOf textOf = {});

  // Returns the points `chart` carries, or nullptr.
  static ScatterPoints* of(const QChart* chart);

  // Returns the points, in the order drawn.
  const std::vector<Point>& points() const { return m_points; }
  // Returns the centre of point `index` in the chart's coordinates, as last laid out.
  QPointF positionOf(std::size_t index) const { return m_positions.at(index); }
  // Returns the index of the point seen at `position` (the chart's
  // coordinates; the one drawn last where several overlap), or -1.
  int pointAt(const QPointF& position) const;
  // Returns the tooltip at `position` (the chart's coordinates), "" where no point is.
  QString toolTipAt(const QPointF& position) const;

  QRectF boundingRect() const override { return m_plot; }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 protected:
  void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
  void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;

 private:
  // Places the points on the plot area as the axes' ranges have it now.
  void layOut();
  // Draws every point in its shape.
  void paintShapes(QPainter* painter) const;
  // Draws every point from images of its look, `device` mapping the item to device pixels.
  void paintStamps(QPainter* painter, const QTransform& device);

  QChart* m_chart;
  std::vector<Point> m_points;
  TextOf m_textOf;
  QValueAxis* m_xAxis = nullptr;
  QValueAxis* m_yAxis = nullptr;
  QRectF m_plot;
  std::vector<QPointF> m_positions;
  std::vector<int> m_looks;  // per point: the index of its fill, border, shape and diameter among the points'
  std::unordered_map<int, QImage> m_stamps;  // per look and quarter-pixel offset
  int m_hovered = -1;
};

}  // namespace velmora::ui
