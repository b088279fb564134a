// SPDX-License-Identifier: GPL-3.0-or-later
// The histograms of the permutation tests.
#include "ui/charts/permutation_histogram.h"

#include <QtCharts/QAreaSeries>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "ui/charts/analysis_charts.h"

namespace velmora::ui {

QChart* permutationHistogram(const std::vector<double>& values, double observed, const QString& axisTitle,
                             const QString& title) {
  QChart* chart = newChart(title);
  if (values.empty()) {
    chart->legend()->hide();
    return chart;
  }

  // The bins span the permuted values alone: an observed value far beyond
  // them (a strong structure) would otherwise put every permutation into one
  // bar. The axis still reaches the observed value.
  const auto [least, most] = std::minmax_element(values.begin(), values.end());
  double low = *least;
  double high = *most;
  if (!(high > low)) {
    const double pad = std::max(std::fabs(low) * 0.01, 1e-6);
    low -= pad;
    high += pad;
  }
  const int binCount = std::clamp(static_cast<int>(std::ceil(std::sqrt(static_cast<double>(values.size())))), 10, 60);
  const double width = (high - low) / binCount;
  std::vector<int64_t> counts(static_cast<std::size_t>(binCount), 0);
  for (double value : values) {
    const int bin = std::clamp(static_cast<int>((value - low) / width), 0, binCount - 1);
    ++counts[static_cast<std::size_t>(bin)];
  }
  const int64_t tallest = *std::max_element(counts.begin(), counts.end());

  // Bars as the outline of an area: up, across, down at every bin.
  auto* outline = new QLineSeries;
  for (int bin = 0; bin < binCount; ++bin) {
    const double left = low + bin * width;
    const double count = static_cast<double>(counts[static_cast<std::size_t>(bin)]);
    outline->append(left, 0.0);
    outline->append(left, count);
    outline->append(left + width, count);
    outline->append(left + width, 0.0);
  }
  auto* bars = new QAreaSeries(outline);
  outline->setParent(bars);
  bars->setName(QStringLiteral("Permuted"));
  bars->setColor(QColor(120, 150, 200));
  bars->setBorderColor(QColor(60, 80, 130));
  chart->addSeries(bars);

  auto* mark = new QLineSeries;
  // The value itself stands in the title: the legend stays short enough for three charts side by side.
  mark->setName(QStringLiteral("Observed"));
  mark->append(observed, 0.0);
  mark->append(observed, static_cast<double>(tallest) * 1.08);
  QPen pen(QColor(200, 0, 0));
  pen.setWidthF(2.5);
  mark->setPen(pen);
  chart->addSeries(mark);

  addValueAxis(chart, axisTitle, Qt::AlignBottom, std::min(low, observed) - width, std::max(high, observed) + width);
  addValueAxis(chart, QStringLiteral("Permutations"), Qt::AlignLeft, 0.0, static_cast<double>(tallest) * 1.1);
  chart->legend()->setAlignment(Qt::AlignBottom);
  return chart;
}

}  // namespace velmora::ui
