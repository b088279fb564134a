// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/analysis/amova_results_window.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>

#include "ui/charts/analysis_charts.h"
#include "ui/charts/permutation_histogram.h"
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
  static const std::vector<double> none;
  const bool tested = test.outcome.permutations > 0;
  return permutationHistogram(tested ? test.outcome.permutedValues : none, test.value, statisticHtml(test.name), title);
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
