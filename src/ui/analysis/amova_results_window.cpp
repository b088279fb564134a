#include "ui/analysis/amova_results_window.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>

#include "ui/charts/analysis_charts.h"
#include "ui/help/help_viewer.h"

namespace velmora::ui {

namespace {

// Returns the name of statistic `name` ("Phi_ST") as a title writes it: "Φ_ST".
QString statisticTitle(const std::string& name) {
  QString text = QString::fromStdString(name);
  if (text.startsWith(QStringLiteral("Phi_"))) text.replace(0, 3, QStringLiteral("\u03a6"));
  return text;
}

// Returns the title of the histogram of `test`, plain text.
QString histogramTitle(const amova::StatisticTest& test) {
  const QString name = statisticTitle(test.name);
  if (test.outcome.permutedValues.empty() || test.outcome.permutations == 0)
    return QStringLiteral("%1 = %2: not tested").arg(name, shortNumber(test.value));
  return QStringLiteral("%1 = %2, p = %3").arg(name, shortNumber(test.value), shortNumber(test.outcome.pValue));
}

// Returns what the window tells under the histogram's title: the permutations
// and, when it keeps fewer of their values, how many it draws.
QString histogramNote(const amova::StatisticTest& test) {
  const std::vector<double>& values = test.outcome.permutedValues;
  if (values.empty() || test.outcome.permutations == 0) return {};
  if (static_cast<int64_t>(values.size()) < test.outcome.permutations) {
    return QStringLiteral("%1 permutations; the histogram shows the first %2")
        .arg(test.outcome.permutations)
        .arg(values.size());
  }
  return QStringLiteral("%1 permutations").arg(test.outcome.permutations);
}

// Returns the histogram of the permuted values of `test`, its observed value
// marked, titled `title` (rich text; empty: none).
QChart* histogramChart(const amova::StatisticTest& test, const QString& title) {
  const std::vector<double>& values = test.outcome.permutedValues;
  const QString name = statisticHtml(test.name);
  if (values.empty() || test.outcome.permutations == 0) {
    QChart* chart = newChart(title);
    chart->legend()->hide();
    return chart;
  }
  QChart* chart = newChart(title);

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

  auto* observed = new QLineSeries;
  // The value itself stands in the title: the legend stays short enough for three charts side by side.
  observed->setName(QStringLiteral("Observed"));
  observed->append(test.value, 0.0);
  observed->append(test.value, static_cast<double>(tallest) * 1.08);
  QPen pen(QColor(200, 0, 0));
  pen.setWidthF(2.5);
  observed->setPen(pen);
  chart->addSeries(observed);

  addValueAxis(chart, name, Qt::AlignBottom, std::min(low, test.value) - width, std::max(high, test.value) + width);
  addValueAxis(chart, QStringLiteral("Permutations"), Qt::AlignLeft, 0.0, static_cast<double>(tallest) * 1.1)
      ->setLabelFormat(QStringLiteral("%.0f"));
  chart->legend()->setAlignment(Qt::AlignBottom);
  return chart;
}

}  // namespace

AmovaResultsWindow::AmovaResultsWindow(AmovaResults results, const QString& programDirectory, QWidget* parent)
    : ResultsWindow(QStringLiteral("AMOVA"), results.common, amovaWindowKeyword, programDirectory, parent),
      m_results(std::move(results)) {
  setObjectName(QStringLiteral("amovaResultsWindow"));
  auto* splitter = new QSplitter(Qt::Vertical, this);
  const std::string text = amova::formatReport(m_results.report);
  QPlainTextEdit* report = newReportView(text);
  splitter->addWidget(report);
  auto* histograms = new QWidget(splitter);
  histograms->setObjectName(QStringLiteral("histograms"));
  auto* row = new QHBoxLayout(histograms);
  row->setContentsMargins(0, 0, 0, 0);
  for (const amova::StatisticTest& test : m_results.report.tests) {
    auto* view = new QChartView(histogramChart(test, screenTitleHtml(histogramTitle(test), histogramNote(test))),
                                histograms);
    view->setObjectName(QStringLiteral("histogram") + QString::fromStdString(test.name).remove(QLatin1Char('_')));
    view->setRenderHint(QPainter::Antialiasing);
    // Three side by side still fit a screen 800 pixels wide. High enough for
    // the vertical axis's title whole: Qt Charts cuts a title longer than the
    // plot is high ("Permutat..."), and the title, the legend and the
    // horizontal axis take about 190 pixels of the view.
    int titleLength = 0;
    for (const QAbstractAxis* axis : view->chart()->axes(Qt::Vertical))
      titleLength = std::max(titleLength, QFontMetrics(axis->titleFont()).horizontalAdvance(axis->titleText()));
    view->setMinimumSize(220, std::max(240, titleLength + 190));
    row->addWidget(view);
  }
  splitter->addWidget(histograms);
  // The whole table in view where the window allows, the histograms below.
  const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
  const int textHeight = std::min(lines * report->fontMetrics().lineSpacing() + 16, height() / 2);
  splitter->setSizes({textHeight, height() - textHeight});
  splitter->setStretchFactor(1, 1);
  // Dragged small, the histograms keep their least height rather than vanish.
  splitter->setChildrenCollapsible(false);
  setContent(splitter);
}

std::string AmovaResultsWindow::csvText() const { return amova::formatCsv(m_results.report); }

QList<Figure> AmovaResultsWindow::figures() const {
  const std::vector<amova::StatisticTest>& tests = m_results.report.tests;
  QList<Figure> figures;
  // The figures are drawn while the window stands: they may point into its results.
  for (const amova::StatisticTest& test : tests) {
    figures.append({QString::fromStdString(test.name) + QStringLiteral(" histogram"), QStringLiteral("amovaHistogram"),
                    QSize(1600, 1200), histogramTitle(test),
                    [test = &test](QPainter& painter, const QSizeF& size, const QString& title) {
                      paintCharts(painter, size, {[test, title] { return histogramChart(*test, figureTitleHtml(title)); }});
                    }});
  }
  if (tests.size() > 1) {
    // Each chart keeps its statistic's title; the figure's stands above the row.
    std::vector<std::function<QChart*()>> all;
    for (const amova::StatisticTest& test : tests)
      all.push_back([test = &test] { return histogramChart(*test, figureTitleHtml(histogramTitle(*test))); });
    const int64_t permutations = tests.front().outcome.permutations;
    figures.prepend({QStringLiteral("Every histogram, side by side"), QStringLiteral("amovaHistograms"),
                     QSize(1200 * static_cast<int>(tests.size()), 1000),
                     permutations > 0 ? QStringLiteral("AMOVA: %1 permutations per test").arg(permutations)
                                      : QStringLiteral("AMOVA"),
                     [all](QPainter& painter, const QSizeF& size, const QString& title) {
                       paintCharts(painter, size, all, title);
                     }});
  }
  return figures;
}

}  // namespace velmora::ui
