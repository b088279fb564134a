// SPDX-License-Identifier: GPL-3.0-or-later
// Error bars over the bars of a chart (Qt Charts draws none): for each bar a
// vertical line from its value minus the error to its value plus it, capped
// at both ends, placed by the chart's horizontal and vertical axes over the
// plot area as Qt Charts places the bars (bar k at k on the horizontal axis)
// and following the plot area as it changes. A bar whose error is not finite
// or not above zero gets none. The same item is drawn in the window and in a
// saved figure.
#pragma once

#include <QGraphicsObject>
#include <QPointF>
#include <QRectF>
#include <vector>

class QChart;
class QValueAxis;

namespace velmora::ui {

class ErrorBars : public QGraphicsObject {
  Q_OBJECT

 public:
  struct Bar {
    double x;      // the bar's place on the horizontal axis
    double value;  // its height
    double error;  // how far the line reaches above and below it
  };

  // Draws the error bars of `bars` on `chart`, whose axes are already added,
  // with caps `capWidth` wide on the horizontal axis' scale (at most 16
  // pixels of a window). The chart owns the item.
  ErrorBars(QChart* chart, std::vector<Bar> bars, double capWidth);

  // Returns the error bars `chart` carries, or nullptr.
  static ErrorBars* of(const QChart* chart);

  // Returns the bars, as given.
  const std::vector<Bar>& bars() const { return m_bars; }
  // Returns the ends of the line of bar `index` (top, then bottom) in the
  // chart's coordinates, as last laid out; both the bar's top without an error.
  std::pair<QPointF, QPointF> lineOf(std::size_t index) const;

  QRectF boundingRect() const override { return m_plot; }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 private:
  // Returns the place of (x, y) on the plot area as the axes' ranges have it now.
  QPointF positionOf(double x, double y) const;
  void layOut();

  QChart* m_chart;
  std::vector<Bar> m_bars;
  double m_capWidth;
  QValueAxis* m_xAxis = nullptr;
  QValueAxis* m_yAxis = nullptr;
  QRectF m_plot;
};

}  // namespace velmora::ui
