#include "ui/charts/analysis_charts.h"

#include <QFont>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QRegularExpression>
#include <QTextDocument>
#include <QtCharts/QAbstractSeries>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>
#include <memory>

namespace velmora::ui {

namespace {

// The smallest layout of a chart drawn for a file, as a window would show it.
constexpr double layoutWidth = 640.0;
constexpr double layoutHeight = 480.0;

}  // namespace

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

QValueAxis* addValueAxis(QChart* chart, const QString& title, Qt::Alignment alignment, double min, double max) {
  auto* axis = new QValueAxis;
  axis->setTitleText(title);
  if (!(max > min)) {
    const double pad = std::max(std::fabs(min) * 0.1, 1e-9);
    min -= pad;
    max += pad;
  }
  // Widened to round values, never cut (as Qt's nice numbers may), with a tick at each.
  const double rough = (max - min) / 5.0;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  const double ratio = rough / power;
  const double step = (ratio < 1.5 ? 1.0 : ratio < 3.5 ? 2.0 : ratio < 7.5 ? 5.0 : 10.0) * power;
  const double low = std::floor(min / step + 1e-9) * step;
  const double high = std::ceil(max / step - 1e-9) * step;
  axis->setRange(low, high);
  // Ticks counted from 0 rather than from the range's end, so that the tick
  // at zero reads "0" and not a rounding remainder such as -2.78e-17.
  axis->setTickType(QValueAxis::TicksDynamic);
  axis->setTickAnchor(0.0);
  axis->setTickInterval(step);
  axis->setLabelFormat(QStringLiteral("%.3g"));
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

void paintCharts(QPainter& painter, const QSizeF& size, const std::vector<std::function<QChart*()>>& makers,
                 const QString& heading) {
  painter.fillRect(QRectF(QPointF(0, 0), size), Qt::white);
  if (makers.empty()) return;
  const double cellWidth = size.width() / static_cast<double>(makers.size());
  const double scale = std::max(1.0, std::min(cellWidth / layoutWidth, size.height() / layoutHeight));
  // The heading in a chart title's font, scaled as the charts are.
  double headingHeight = 0.0;
  if (!heading.isEmpty()) {
    QTextDocument text;
    const std::unique_ptr<QChart> sample(newChart(QString()));
    text.setDefaultFont(sample->titleFont());
    text.setHtml(QStringLiteral("<div align=\"center\"><b>%1</b></div>").arg(figureTitleHtml(heading)));
    text.setTextWidth(size.width() / scale);
    headingHeight = (text.size().height() + 12.0) * scale;
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    painter.translate(0.0, 8.0);
    text.drawContents(&painter);
    painter.restore();
  }
  const double chartHeight = std::max(1.0, size.height() - headingHeight);
  const QSizeF layout(cellWidth / scale, chartHeight / scale);
  for (std::size_t i = 0; i < makers.size(); ++i) {
    // The scene owns the chart and goes with it.
    QGraphicsScene scene;
    QChart* chart = makers[i]();
    scene.addItem(chart);
    chart->setGeometry(QRectF(QPointF(0, 0), layout));
    chart->layout()->activate();
    scene.setSceneRect(QRectF(QPointF(0, 0), layout));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    scene.render(&painter, QRectF(QPointF(cellWidth * static_cast<double>(i), headingHeight), QSizeF(cellWidth, chartHeight)),
                 scene.sceneRect(), Qt::IgnoreAspectRatio);
    painter.restore();
  }
}

}  // namespace velmora::ui
