// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/charts/scatter_legend.h"

#include "ui/charts/chart_items.h"

#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QPainter>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <algorithm>
#include <cmath>

namespace velmora::ui {

namespace {

constexpr double markerDiameter = 10.0;
// The room of a marker: the pointed shapes reach past the circle of their area.
constexpr double markerBox = 16.0;
constexpr double gap = 6.0;
// The room kept free above and below the legend.
constexpr double chartFrame = 24.0;

}  // namespace

ScatterLegend::ScatterLegend(QChart* chart, QList<Entry> entries)
    : QGraphicsWidget(chart), m_chart(chart), m_entries(std::move(entries)) {
  setObjectName(QStringLiteral("scatterLegend"));
  chart->legend()->hide();
  const QFontMetricsF metrics(font());
  m_rowHeight = std::max(markerBox, metrics.height()) + 4.0;
  double widest = 0.0;
  for (const Entry& entry : m_entries) widest = std::max(widest, metrics.horizontalAdvance(entry.label));
  m_columnWidth = markerBox + gap + widest + 2.0 * gap;
  connect(chart, &QGraphicsWidget::geometryChanged, this, &ScatterLegend::layOut);
  connect(chart, &QChart::plotAreaChanged, this, &ScatterLegend::layOut);
  layOut();
}

ScatterLegend* ScatterLegend::of(const QChart* chart) { return chartItemOf<ScatterLegend>(chart); }

QStringList ScatterLegend::labels() const {
  QStringList labels;
  for (const Entry& entry : m_entries) labels << entry.label;
  return labels;
}

void ScatterLegend::layOut() {
  // Margins change the plot area, which calls here again.
  if (m_layingOut) return;
  m_layingOut = true;
  const QRectF chartBox = m_chart->geometry();
  const double height = std::max(m_rowHeight, chartBox.height() - chartFrame);
  const int entries = std::max<int>(1, static_cast<int>(m_entries.size()));
  // A chart not sized yet (height 0) would get a column per entry, and with
  // them a minimum width that a figure's size could not undo: one column then.
  const bool sized = chartBox.height() > chartFrame + 4.0 * m_rowHeight;
  m_rowsPerColumn = sized ? std::max(1, static_cast<int>(height / m_rowHeight)) : entries;
  m_columns = (entries + m_rowsPerColumn - 1) / m_rowsPerColumn;
  // Columns as even as the count allows.
  m_rowsPerColumn = (entries + m_columns - 1) / m_columns;
  const double width = m_columnWidth * m_columns;
  QMargins margins = m_chart->margins();
  margins.setRight(static_cast<int>(std::ceil(width)) + 12);
  if (margins != m_chart->margins()) {
    m_chart->setMargins(margins);
    // Now rather than at the next layout request, so that the chart is not
    // first painted with the plot at its former width.
    if (QGraphicsLayout* layout = m_chart->layout()) layout->activate();
  }
  // Beside the plot, centred on it as far as the chart's height allows.
  const QRectF plot = m_chart->plotArea();
  const double used = m_rowHeight * std::min(entries, m_rowsPerColumn);
  const double top = std::clamp(plot.center().y() - used / 2.0, chartFrame / 2.0,
                                std::max(chartFrame / 2.0, chartBox.height() - used - chartFrame / 2.0));
  setGeometry(QRectF(chartBox.width() - width - 8.0, top, width, used));
  update();
  m_layingOut = false;
}

void ScatterLegend::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setFont(font());
  for (int i = 0; i < m_entries.size(); ++i) {
    const Entry& entry = m_entries[i];
    const double x = m_columnWidth * (i / m_rowsPerColumn);
    const double y = m_rowHeight * (i % m_rowsPerColumn);
    painter->setPen(QPen(entry.border, 1.0));
    painter->setBrush(entry.fill);
    painter->drawPath(pointPath(entry.shape, QPointF(x + markerBox / 2.0, y + m_rowHeight / 2.0), markerDiameter));
    painter->setPen(QColor(60, 60, 60));
    painter->drawText(QRectF(x + markerBox + gap, y, m_columnWidth - markerBox - gap, m_rowHeight),
                      Qt::AlignLeft | Qt::AlignVCenter, entry.label);
  }
  painter->restore();
}

}  // namespace velmora::ui
