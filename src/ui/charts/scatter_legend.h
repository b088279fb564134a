// SPDX-License-Identifier: GPL-3.0-or-later
// The legend of the PCoA scatter: a marker (its group's colour and shape)
// and a label per population or region, in as many columns beside the plot
// as the chart's height needs.
//
// Qt Charts' own legend keeps to one column (or one row) and drops the
// entries that do not fit, which a study of forty-five populations meets. This
// one is an item of the chart itself: it takes room at the chart's right edge
// and lays its columns out again whenever the chart is resized, so the same
// legend stands in the window and in a saved figure.
#pragma once

#include <QColor>
#include <QGraphicsWidget>
#include <QList>
#include <QString>

#include "ui/charts/point_looks.h"

class QChart;

namespace velmora::ui {

class ScatterLegend : public QGraphicsWidget {
  Q_OBJECT

 public:
  struct Entry {
    QString label;
    QColor fill;
    QColor border;
    PointShape shape = PointShape::circle;
  };

  // Puts a legend of `entries` at the right of `chart`, whose own legend it
  // hides; the chart owns it.
  ScatterLegend(QChart* chart, QList<Entry> entries);

  // Returns the legend `chart` carries, or nullptr.
  static ScatterLegend* of(const QChart* chart);

  // Returns the labels, in order.
  QStringList labels() const;
  // Returns the entries, in order.
  const QList<Entry>& entries() const { return m_entries; }
  // Returns the number of columns of the last layout.
  int columnCount() const { return m_columns; }

  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 private:
  // Fits the columns to the chart's height and the plot's margin to the columns.
  void layOut();

  QChart* m_chart;
  QList<Entry> m_entries;
  int m_rowsPerColumn = 1;
  int m_columns = 1;
  double m_columnWidth = 0.0;
  double m_rowHeight = 0.0;
  bool m_layingOut = false;
};

}  // namespace velmora::ui
