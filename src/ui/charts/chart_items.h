// SPDX-License-Identifier: GPL-3.0-or-later
// What the items drawn over a chart (its points, density, error bars,
// legend) find of the chart: its value axes, and an item of theirs again.
#pragma once

#include <QGraphicsObject>
#include <QtCharts/QChart>
#include <QtCharts/QValueAxis>

namespace velmora::ui {

// Returns the chart's value axis along `orientation`, or null.
inline QValueAxis* valueAxisOf(const QChart* chart, Qt::Orientation orientation) {
  for (QAbstractAxis* axis : chart->axes(orientation))
    if (auto* values = qobject_cast<QValueAxis*>(axis)) return values;
  return nullptr;
}

// Returns the item of type Item drawn over `chart`, or null.
template <class Item>
Item* chartItemOf(const QChart* chart) {
  for (QGraphicsItem* item : chart->childItems())
    if (auto* found = qobject_cast<Item*>(item->toGraphicsObject())) return found;
  return nullptr;
}

}  // namespace velmora::ui
