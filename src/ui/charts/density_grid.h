// SPDX-License-Identifier: GPL-3.0-or-later
// A scatter too large to draw point by point (millions of pairs of
// individuals), drawn as the density of its points instead: the plot area
// cut into a grid of cells over the chart's value axes (along an axis whose
// values are all whole numbers, a cell per number or per as many numbers
// each), each cell shaded by
// how many points fall into it, from pale (one) to dark (the most, on a
// logarithmic scale so that a few crowded cells do not wash out the rest).
// Empty cells stay white. The pointer resting on a cell tells its count and
// its ranges. The same item is drawn in the window and in a saved figure.
#pragma once

#include <QColor>
#include <QGraphicsObject>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class QChart;
class QValueAxis;

namespace velmora::ui {

class DensityGrid : public QGraphicsObject {
  Q_OBJECT

 public:
  // Returns what a cell's tooltip says: `count` points with x in [xLow,
  // xHigh) and y in [yLow, yHigh).
  using TextOf = std::function<QString(int64_t count, double xLow, double xHigh, double yLow, double yHigh)>;

  // Counts the points (xs[k], ys[k]) into `columns` x `rows` cells (or
  // cells of whole numbers) over the ranges the chart's horizontal and
  // vertical value axes (already added) have now, and draws them on `chart`,
  // which owns the item; with `textOf`, a cell's tooltip tells what it holds.
  DensityGrid(QChart* chart, const std::vector<double>& xs, const std::vector<double>& ys, int columns, int rows,
              TextOf textOf = {});

  // Returns the grid `chart` carries, or nullptr.
  static DensityGrid* of(const QChart* chart);

  int columns() const { return m_columns; }
  int rows() const { return m_rows; }
  // Returns the points in cell (column, row), row 0 at the bottom.
  int64_t countAt(int column, int row) const {
    return m_counts[static_cast<std::size_t>(row) * static_cast<std::size_t>(m_columns) + static_cast<std::size_t>(column)];
  }
  // Returns the largest count of a cell.
  int64_t largestCount() const { return m_largest; }
  // Returns the colour of a cell of `count` points.
  QColor colourOf(int64_t count) const;
  // Returns the rectangle of cell (column, row) in the chart's coordinates, as last laid out.
  QRectF cellRect(int column, int row) const;
  // Returns the tooltip at `position` (the chart's coordinates), "" where no point is.
  QString toolTipAt(const QPointF& position) const;

  QRectF boundingRect() const override { return m_plot; }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 protected:
  void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
  void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;

 private:
  void layOut();
  // Returns the cell (column, row) at `position`, or false outside the grid.
  bool cellAt(const QPointF& position, int& column, int& row) const;

  QChart* m_chart;
  QValueAxis* m_xAxis = nullptr;
  QValueAxis* m_yAxis = nullptr;
  int m_columns;
  int m_rows;
  double m_xLow = 0.0, m_xHigh = 1.0, m_yLow = 0.0, m_yHigh = 1.0;  // the grid's ranges
  std::vector<int64_t> m_counts;                                   // row-major, row 0 at the bottom
  int64_t m_largest = 0;
  TextOf m_textOf;
  QRectF m_plot;
  int m_hovered = -1;
};

}  // namespace velmora::ui
