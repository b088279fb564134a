// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/charts/analysis_charts.h"

#include <QFont>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QRegularExpression>
#include <QTextDocument>
#include <QtCharts/QAbstractSeries>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

namespace velmora::ui {

namespace {

// The smallest layout of a chart drawn for a file, as a window would show it.
constexpr double layoutWidth = 640.0;
constexpr double layoutHeight = 480.0;
// The same of a chart of a column (paintChartColumn).
constexpr double columnLayoutWidth = 960.0;
constexpr double columnLayoutHeight = 360.0;

// Draws the chart `make` builds, laid out at `layout`, into `target` of `painter`.
void renderChart(QPainter& painter, const std::function<QChart*()>& make, const QSizeF& layout, const QRectF& target) {
  // The scene owns the chart and goes with it.
  QGraphicsScene scene;
  QChart* chart = make();
  scene.addItem(chart);
  chart->setGeometry(QRectF(QPointF(0, 0), layout));
  chart->layout()->activate();
  scene.setSceneRect(QRectF(QPointF(0, 0), layout));
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  scene.render(&painter, target, scene.sceneRect(), Qt::IgnoreAspectRatio);
  painter.restore();
}

}  // namespace

QColor populationColour(int index) {
  // Okabe and Ito's colours and four of Tableau's, all apart for the colour-blind.
  static const QColor first[] = {QColor(0, 114, 178),  QColor(230, 159, 0),  QColor(0, 158, 115),
                                 QColor(213, 94, 0),   QColor(204, 121, 167), QColor(86, 180, 233),
                                 QColor(240, 228, 66), QColor(0, 0, 0),       QColor(148, 103, 189),
                                 QColor(140, 86, 75)};
  constexpr int firstCount = static_cast<int>(std::size(first));
  if (index >= 0 && index < firstCount) return first[index];
  // Beyond: hues apart by the golden angle, in two lightnesses taking turns.
  const int k = std::max(0, index - firstCount);
  const double hue = std::fmod(0.11 + k * 0.618033988749895, 1.0);
  return QColor::fromHsvF(static_cast<float>(hue), 0.75f, (k % 2 == 0) ? 0.85f : 0.6f);
}

QChart* newChart(const QString& title) {
  auto* chart = new QChart;
  chart->setAnimationOptions(QChart::NoAnimation);
  chart->setTheme(QChart::ChartThemeLight);
  chart->setBackgroundBrush(Qt::white);
  chart->setBackgroundRoundness(0);
  chart->setDropShadowEnabled(false);
  QFont titleFont = chart->titleFont();
  titleFont.setBold(true);
  titleFont.setPointSizeF(std::max(10.0, titleFont.pointSizeF() + 1.0));
  chart->setTitleFont(titleFont);
  // Rich text, centred also when it runs to a second line.
  if (!title.isEmpty()) chart->setTitle(QStringLiteral("<div align=\"center\">%1</div>").arg(title));
  chart->legend()->setBackgroundVisible(false);
  return chart;
}

QString figureTitleHtml(const QString& title) {
  static const QRegularExpression statistic(QStringLiteral("(?:Phi|\u03a6)_([A-Za-z]+)"));
  QString html = title.toHtmlEscaped();
  html.replace(statistic, QStringLiteral("\u03a6<sub>\\1</sub>"));
  return html;
}

QString screenTitleHtml(const QString& title, const QString& note) {
  if (note.isEmpty()) return figureTitleHtml(title);
  return QStringLiteral("%1<br><small>%2</small>").arg(figureTitleHtml(title), note);
}

double roundStep(double range) {
  if (!(range > 0) || !std::isfinite(range)) return 1.0;
  const double rough = range / 5.0;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  const double ratio = rough / power;
  return (ratio < 1.5 ? 1.0 : ratio < 3.5 ? 2.0 : ratio < 7.5 ? 5.0 : 10.0) * power;
}

QValueAxis* addValueAxis(QChart* chart, const QString& title, Qt::Alignment alignment, double min, double max) {
  auto* axis = new QCategoryAxis;
  axis->setTitleText(title);
  if (!(max > min)) {
    const double pad = std::max(std::fabs(min) * 0.1, 1e-9);
    min -= pad;
    max += pad;
  }
  // Widened to round values, never cut (as Qt's nice numbers may), with a tick at each.
  const double step = roundStep(max - min);
  const auto first = static_cast<int64_t>(std::floor(min / step + 1e-9));
  const auto last = static_cast<int64_t>(std::ceil(max / step - 1e-9));
  axis->setRange(static_cast<double>(first) * step, static_cast<double>(last) * step);
  // The decimals of the step, and no trailing zeros: 0.05, 0.1, 0.15.
  const int decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
  auto label = [decimals](double value) {
    QString text = QString::number(value, 'f', decimals);
    if (text.contains(QLatin1Char('.'))) {
      while (text.endsWith(QLatin1Char('0'))) text.chop(1);
      if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    }
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
  };
  axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  // A category ends at each tick; the first, too short to see, lets the lowest tick have its label.
  axis->setStartValue((static_cast<double>(first) - 1e-6) * step);
  for (int64_t k = first; k <= last; ++k) axis->append(label(static_cast<double>(k) * step), static_cast<double>(k) * step);
  // A label is never cut to "-0.…": short as they are, they fit between ticks.
  axis->setTruncateLabels(false);
  chart->addAxis(axis, alignment);
  for (QAbstractSeries* series : chart->series()) series->attachAxis(axis);
  return axis;
}

QString statisticHtml(const std::string& name) {
  const std::size_t underscore = name.find('_');
  if (name.rfind("Phi", 0) != 0 || underscore == std::string::npos) return QString::fromStdString(name).toHtmlEscaped();
  return QStringLiteral("Φ<sub>%1</sub>").arg(QString::fromStdString(name.substr(underscore + 1)).toHtmlEscaped());
}

QString shortNumber(double value, int digits) {
  if (std::isnan(value)) return QStringLiteral("undefined");
  return QString::number(value, 'g', digits);
}

// Draws `heading` (plain text) across `width` at the top of `painter` in a
// chart title's font scaled by `scale`; returns the height it took.
double paintHeading(QPainter& painter, const QString& heading, double width, double scale) {
  if (heading.isEmpty()) return 0.0;
  QTextDocument text;
  const std::unique_ptr<QChart> sample(newChart(QString()));
  text.setDefaultFont(sample->titleFont());
  text.setHtml(QStringLiteral("<div align=\"center\"><b>%1</b></div>").arg(figureTitleHtml(heading)));
  text.setTextWidth(width / scale);
  painter.save();
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.scale(scale, scale);
  painter.translate(0.0, 8.0);
  text.drawContents(&painter);
  painter.restore();
  return (text.size().height() + 12.0) * scale;
}

void paintCharts(QPainter& painter, const QSizeF& size, const std::vector<std::function<QChart*()>>& makers,
                 const QString& heading) {
  painter.fillRect(QRectF(QPointF(0, 0), size), Qt::white);
  if (makers.empty()) return;
  const double cellWidth = size.width() / static_cast<double>(makers.size());
  const double scale = std::max(1.0, std::min(cellWidth / layoutWidth, size.height() / layoutHeight));
  const double headingHeight = paintHeading(painter, heading, size.width(), scale);
  const double chartHeight = std::max(1.0, size.height() - headingHeight);
  const QSizeF layout(cellWidth / scale, chartHeight / scale);
  for (std::size_t i = 0; i < makers.size(); ++i) {
    renderChart(painter, makers[i], layout,
                QRectF(QPointF(cellWidth * static_cast<double>(i), headingHeight), QSizeF(cellWidth, chartHeight)));
  }
}

void paintChartColumn(QPainter& painter, const QSizeF& size, const std::vector<std::function<QChart*()>>& makers,
                      const QString& heading) {
  painter.fillRect(QRectF(QPointF(0, 0), size), Qt::white);
  if (makers.empty()) return;
  const double rough = size.height() / static_cast<double>(makers.size());
  // Each laid out at least as large as a chart across a window, a third of its height.
  const double scale = std::max(1.0, std::min(size.width() / columnLayoutWidth, rough / columnLayoutHeight));
  const double headingHeight = paintHeading(painter, heading, size.width(), scale);
  const double cellHeight = std::max(1.0, size.height() - headingHeight) / static_cast<double>(makers.size());
  const QSizeF layout(size.width() / scale, cellHeight / scale);
  for (std::size_t i = 0; i < makers.size(); ++i) {
    renderChart(painter, makers[i], layout,
                QRectF(QPointF(0.0, headingHeight + cellHeight * static_cast<double>(i)), QSizeF(size.width(), cellHeight)));
  }
}

}  // namespace velmora::ui
