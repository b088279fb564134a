// SPDX-License-Identifier: GPL-3.0-or-later
// The Mantel test's window: the scatter of the pairs, the histogram of the
// permuted r and the text.
#include "ui/analysis/mantel_results_window.h"

#include <QLocale>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "analysis/mantel/mantel_items.h"
#include "ui/charts/analysis_charts.h"
#include "ui/charts/density_grid.h"
#include "ui/charts/permutation_histogram.h"
#include "ui/charts/scatter_points.h"
#include "ui/help/help_viewer.h"

namespace velmora::ui {

namespace {

using mantel::GeneticSource;
using mantel::Geography;

// Turns the stored report of a Mantel run into two charts, a text view, a CSV table and figures to
// save. The constructor lays the window out once, with charts from scatterChart and
// histogramChart; figures() hands out closures that build those charts again, without tooltips,
// when a figure is painted. The genetic, geographic and control values are read by one shared pair
// index, so their order must agree. The limit below is shared by all these windows and read anew
// by each showsDensity() call, so it has to be set before a window is made for screen and figures
// to agree.
std::size_t densityLimit = 100000;

// Beneath the least-squares line, which Qt Charts draws at its series' height.
constexpr double pairsZValue = 3.5;

// Returns `text` with its first letter in capitals.
QString capitalised(const std::string& text) {
  const QString value = QString::fromStdString(text);
  return value.left(1).toUpper() + value.mid(1);
}

// Returns [least, most] of `values`, widened a little on both sides; [0, 1] without any.
std::pair<double, double> paddedRange(const std::vector<double>& values) {
  // An empty range to begin with, least at +infinity and most at -infinity, so the first finite
  // value replaces both. Values that are not finite are skipped, as one of them would spoil the
  // whole axis.
  double least = std::numeric_limits<double>::infinity();
  double most = -least;
  for (double value : values) {
    if (!std::isfinite(value)) continue;
    least = std::min(least, value);
    most = std::max(most, value);
  }
  // Still the wrong way round only if no finite value was met.
  if (!(least <= most)) return {0.0, 1.0};
  // The pad is 5% of the spread: values from 2 to 12 give 0.5 and the range [1.5, 12.5]. If all
  // values are equal the spread is 0, and the second term keeps the range from having no width:
  // all at 5 gives a pad of 5e-9.
  const double pad = std::max((most - least) * 0.05, std::max(std::fabs(most), 1.0) * 1e-9);
  // Distances of 0 and more start at 0 (see startAtZero).
  return {least >= 0.0 ? std::max(0.0, least - pad) : least - pad, most + pad};
}

// Sets the start of `axis`, whose values are all 0 or more, a little below 0:
// a pair at distance 0 is drawn whole, and no tick below 0 is labelled (the
// ticks count from 0).
void startAtZero(QValueAxis* axis) {
  // The exact comparison works because paddedRange cuts a negative start to exactly 0.0 when no
  // value is below 0. An axis up to 200 then starts at -3; an axis starting anywhere else is left
  // as it is.
  if (axis->min() == 0.0) axis->setMin(-0.015 * axis->max());
}

// Returns the p-value with as many decimals as velmora-mantel's text gives it.
QString pText(double p, int64_t permutations) {
  // The number of decimals follows the number of permutations, so p shows no other precision here
  // than in the printed text.
  return QString::number(p, 'f', mantel::mantelPValueDecimals(permutations));
}

// Returns a count with the thousands apart: 12 502 500.
QString countText(std::size_t count) {
  QString text = QString::number(count);
  // Works from the right, so that an insertion does not shift the places still to come: 12502500
  // gets a thin space at 5, then at 2. A count of three digits or fewer starts at 0 or below and
  // stays whole.
  for (qsizetype at = text.size() - 3; at > 0; at -= 3) text.insert(at, QChar(0x2009));
  return text;
}

// Returns the name of the genetic values of `report` in a tooltip and on an axis (rich text).
QString geneticName(const mantel::MantelReport& report) {
  switch (report.genetic) {
    case GeneticSource::phiPT: return QStringLiteral("\u03a6_PT");
    case GeneticSource::linearized: return QStringLiteral("\u03a6_PT / (1 \u2212 \u03a6_PT)");
    case GeneticSource::distance: return QStringLiteral("Genetic distance");
    case GeneticSource::matrix: return QStringLiteral("Genetic distance");
  }
  return {};
}
// Unlike geneticName, whose names go into plain tooltips with a literal _PT, this one marks the
// subscript up for the chart to render.
QString geneticAxisTitle(const mantel::MantelReport& report) {
  switch (report.genetic) {
    case GeneticSource::phiPT: return QStringLiteral("\u03a6<sub>PT</sub>");
    case GeneticSource::linearized: return QStringLiteral("\u03a6<sub>PT</sub> / (1 \u2212 \u03a6<sub>PT</sub>)");
    // What they are the text says; a longer title would be cut short beside a low plot.
    case GeneticSource::distance:
    case GeneticSource::matrix: return QStringLiteral("Genetic distance");
  }
  return {};
}
QString geographicAxisTitle(Geography geography) {
  switch (geography) {
    case Geography::km: return QStringLiteral("Geographic distance (km)");
    case Geography::logKm: return QStringLiteral("ln(geographic distance in km)");
    case Geography::planar: return QStringLiteral("Geographic distance (planar)");
  }
  return {};
}

// Returns a geographic value as a tooltip says it.
QString geographicText(double value, Geography geography) {
  // On the logarithmic scale the kilometres are recovered with exp, as a logarithm alone says
  // little to a reader: 4.60517 is shown as "ln(km) 4.60517 (100 km)".
  switch (geography) {
    case Geography::km: return QStringLiteral("%1 km").arg(value, 0, 'g', 6);
    case Geography::logKm:
      return QStringLiteral("ln(km) %1 (%2 km)").arg(value, 0, 'g', 6).arg(std::exp(value), 0, 'g', 6);
    case Geography::planar: return QString::number(value, 'g', 6);
  }
  return {};
}

// Returns "r" as the titles name it: "Mantel r", "Partial Mantel r", with the method under Spearman.
QString statisticName(const mantel::MantelReport& report) {
  QString name = report.partial() ? QStringLiteral("Partial Mantel r") : QStringLiteral("Mantel r");
  if (report.method == mantel::Method::spearman) name += QStringLiteral(" (Spearman)");
  return name;
}

}  // namespace

std::size_t MantelResultsWindow::densityPairLimit() { return densityLimit; }

void MantelResultsWindow::setDensityPairLimit(std::size_t limit) { densityLimit = limit; }

// The base class is initialised before m_results, so results.common is read while `results` is
// still whole; the move empties it afterwards. The body must therefore use m_results and not the
// parameter.
MantelResultsWindow::MantelResultsWindow(MantelResults results, const QString& programDirectory, QWidget* parent)
    : ResultsWindow(QStringLiteral("Mantel test"), results.common, mantelWindowKeyword, programDirectory, parent),
      m_results(std::move(results)) {
  setObjectName(QStringLiteral("mantelResultsWindow"));
  const mantel::MantelReport& report = m_results.report;
  const std::size_t pairs = report.geneticDistances.pairCount();
  const QString items = QString::fromStdString(mantel::itemNoun(report.items.level, true));

  auto* rows = new QSplitter(Qt::Vertical, this);
  auto* charts = new QSplitter(Qt::Horizontal, rows);
  const QString scatterNote =
      showsDensity()
          ? QStringLiteral("the density of the %1 pairs, too many to draw one by one: darker cells hold more")
                .arg(countText(pairs))
          : QStringLiteral("a point per pair of the %1 %2 (%3 pairs), and the least-squares line")
                .arg(report.items.size())
                .arg(items, countText(pairs));
  // Only the chart on screen gets tooltips. Its title carries the note beneath it, which a saved
  // figure leaves out.
  QChart* scatterOnScreen = scatterChart(true, screenTitleHtml(scatterTitle(), scatterNote));
  // The pairs are drawn once per layout, not at every paint of the window
  // (a tooltip, the window raised); a saved figure draws them anew.
  if (ScatterPoints* points = ScatterPoints::of(scatterOnScreen)) points->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
  // A chart holds either points or a grid, as showsDensity() decided, so one of these two lookups
  // finds nothing and is passed over.
  if (DensityGrid* grid = DensityGrid::of(scatterOnScreen)) grid->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
  auto* scatter = new QChartView(scatterOnScreen, charts);
  scatter->setObjectName(QStringLiteral("scatterView"));
  scatter->setRenderHint(QPainter::Antialiasing);
  scatter->setMinimumSize(400, 320);
  scatter->setAccessibleName(QStringLiteral("Scatter of genetic against geographic distance"));
  // The description repeats in words what the chart draws, with the slope and intercept of the
  // line, for those who use a screen reader.
  scatter->setAccessibleDescription(
      scatterTitle() + QStringLiteral("; ") + scatterNote +
      QStringLiteral("; least-squares line: slope %1, intercept %2")
          .arg(shortNumber(report.outcome.line.slope, 6), shortNumber(report.outcome.line.intercept, 6)));
  charts->addWidget(scatter);

  const mantel::MantelTestOutcome& test = report.outcome.test;
  QString histogramNote;
  // Fewer permuted values may be kept than permutations were run. The note then says how many the
  // bars stand for, while the title goes on giving the full count and the p-value from the test
  // itself.
  if (test.permutations > 0 && static_cast<int64_t>(test.permutedValues.size()) < test.permutations)
    histogramNote = QStringLiteral("the histogram shows the first %1").arg(countText(test.permutedValues.size()));
  auto* histogram = new QChartView(histogramChart(screenTitleHtml(histogramTitle(), histogramNote)), charts);
  histogram->setObjectName(QStringLiteral("histogramView"));
  histogram->setRenderHint(QPainter::Antialiasing);
  histogram->setMinimumSize(260, 240);
  histogram->setAccessibleName(QStringLiteral("Histogram of the permuted Mantel r"));
  histogram->setAccessibleDescription(histogramTitle());
  charts->addWidget(histogram);
  charts->setSizes({660, 400});
  // The indices follow the order of the addWidget calls: 0 is the scatter, 1 the histogram. The
  // sizes above are the starting widths; these factors share out the width gained or lost later, 3
  // to 2.
  charts->setStretchFactor(0, 3);
  charts->setStretchFactor(1, 2);
  charts->setChildrenCollapsible(false);
  rows->addWidget(charts);

  QPlainTextEdit* text = newReportView(m_results.reportText);
  text->setAccessibleName(QStringLiteral("The report as velmora-mantel prints it"));
  rows->addWidget(text);
  // The whole text in view where the window allows, the charts above.
  const std::string& printed = m_results.reportText;
  // One more than the line breaks, for the text after the last of them.
  const int lines = static_cast<int>(std::count(printed.begin(), printed.end(), '\n')) + 1;
  // The height the text needs plus 16 pixels to spare, but at most two fifths of the window. With
  // a line spacing of 15, 30 lines ask for 466; a window 900 high grants 360 and leaves 540 to the
  // charts.
  const int textHeight = std::min(lines * text->fontMetrics().lineSpacing() + 16, height() * 2 / 5);
  rows->setSizes({height() - textHeight, textHeight});
  rows->setStretchFactor(0, 1);
  rows->setChildrenCollapsible(false);
  setContent(rows);
  text->setFocus();
}

bool MantelResultsWindow::showsDensity() const {
  // The limit itself still counts as drawable. At 100 000, 447 items (99 681 pairs) are drawn as
  // points and 448 items (100 128 pairs) as density.
  return m_results.report.geneticDistances.pairCount() > densityLimit;
}

QString MantelResultsWindow::pairText(std::size_t index) const {
  const mantel::MantelReport& report = m_results.report;
  // An index past the last pair gives an empty text rather than a read beyond the values.
  if (index >= report.geneticDistances.pairCount()) return {};
  // Turns the place in the list of pairs back into the two items. The same index then reads the
  // geographic and control values, which must be held in the same order.
  const auto [first, second] = report.geneticDistances.pairAt(index);
  QString text = capitalised(mantel::describePair(report.items, first, second)) + QLatin1Char('\n') +
                 geneticName(report) + QStringLiteral(": ") +
                 QString::number(report.geneticDistances.values()[index], 'g', 6) + QLatin1Char('\n') +
                 QStringLiteral("Geographic: ") +
                 geographicText(report.geographicDistances.values()[index], report.geography);
  // The control distances are read only for a partial test.
  if (report.partial())
    text += QStringLiteral("\nControl: ") + QString::number(report.controlDistances.values()[index], 'g', 6);
  return text;
}

QString MantelResultsWindow::scatterTitle() const {
  const mantel::MantelReport& report = m_results.report;
  const mantel::MantelOutcome& outcome = report.outcome;
  const QString name = statisticName(report);
  // Comes before the other cases because a NaN r would otherwise be printed as "nan", with or
  // without a p-value.
  if (std::isnan(outcome.r)) return name + QStringLiteral(" undefined: the distances of all pairs are equal");
  const QString r = QString::number(outcome.r, 'f', 4);
  if (outcome.test.permutations == 0) return QStringLiteral("%1 = %2, not tested").arg(name, r);
  return QStringLiteral("%1 = %2, p = %3").arg(name, r, pText(outcome.test.pValue, outcome.test.permutations));
}

QString MantelResultsWindow::histogramTitle() const {
  const mantel::MantelReport& report = m_results.report;
  const mantel::MantelTestOutcome& test = report.outcome.test;
  const QString name = statisticName(report);
  // The same condition as in histogramChart, so that a title saying "not tested" stands over a
  // histogram without permuted values.
  if (test.permutations == 0 || std::isnan(report.outcome.r)) return name + QStringLiteral(": not tested");
  return QStringLiteral("%1 of %2 permutations: p = %3")
      .arg(name, countText(static_cast<std::size_t>(test.permutations)), pText(test.pValue, test.permutations));
}

// Builds a new chart at each call from the stored report and changes nothing in the window, so the
// screen and each saved figure have their own. The line comes first, since its ends may widen the
// vertical range; the axes follow, and the pairs are added last as a grid or as points.
QChart* MantelResultsWindow::scatterChart(bool tooltips, const QString& title) const {
  const mantel::MantelReport& report = m_results.report;
  const std::vector<double>& genetic = report.geneticDistances.values();
  const std::vector<double>& geographic = report.geographicDistances.values();
  QChart* chart = newChart(title);

  // The least-squares line across the pairs' geographic range.
  const mantel::FittedLine& line = report.outcome.line;
  const auto [xLeast, xMost] = paddedRange(geographic);
  // Not const, unlike the horizontal range: the ends of the line may still push these two
  // outwards.
  auto [yLeast, yMost] = paddedRange(genetic);
  // Without a finite slope and intercept there is no line to draw, and without values
  // minmax_element would return the end, which must not be dereferenced.
  if (std::isfinite(line.slope) && std::isfinite(line.intercept) && !geographic.empty()) {
    // The line runs between the least and the greatest distance found, not over the padded axis,
    // so it does not reach beyond the data. With distances from 0 to 100, slope 0.002 and
    // intercept 0.05 it goes from 0.05 up to 0.25.
    const auto [least, most] = std::minmax_element(geographic.begin(), geographic.end());
    auto* series = new QLineSeries;
    series->setName(QStringLiteral("Least squares: genetic = %1 \u00d7 geographic %2 %3")
                        .arg(line.slope, 0, 'g', 4)
                        .arg(line.intercept < 0 ? QStringLiteral("\u2212") : QStringLiteral("+"))
                        .arg(std::fabs(line.intercept), 0, 'g', 4));
    for (double x : {*least, *most}) series->append(x, line.slope * x + line.intercept);
    QPen pen(QColor(200, 0, 0));
    pen.setWidthF(2.5);
    series->setPen(pen);
    chart->addSeries(series);
    // The line's ends within the vertical axis: they lie between the pairs' values.
    for (const QPointF& end : series->points()) {
      yLeast = std::min(yLeast, end.y());
      yMost = std::max(yMost, end.y());
    }
    chart->legend()->setAlignment(Qt::AlignBottom);
  } else {
    // The line is the one series the legend would name.
    chart->legend()->hide();
  }
  startAtZero(addValueAxis(chart, geographicAxisTitle(report.geography), Qt::AlignBottom, xLeast, xMost));
  // If an end of the line lies below 0, yLeast is negative by now and startAtZero leaves the axis
  // alone.
  startAtZero(addValueAxis(chart, geneticAxisTitle(report), Qt::AlignLeft, yLeast, yMost));

  const std::size_t pairs = genetic.size();
  if (showsDensity()) {
    // Stays empty for a saved figure, where no pointer can rest on a cell.
    DensityGrid::TextOf textOf;
    if (tooltips) {
      const Geography geography = report.geography;
      const QString geneticLabel = geneticName(report);
      // A cell of whole numbers (see DensityGrid) says them: "21", "114 to 115".
      auto whole = [](double low, double high) {
        // True if the edges lie half a unit outside whole numbers: 20.5 to 21.5 holds 21, and
        // 113.5 to 115.5 holds 114 and 115. The width test refuses a cell of no width, which would
        // otherwise read as "21 to 20".
        return std::floor(low + 0.5) == low + 0.5 && std::floor(high - 0.5) == high - 0.5 && high - low >= 1.0;
      };
      auto range = [whole](double low, double high, const std::function<QString(double)>& text) {
        if (!whole(low, high)) return text(low) + QStringLiteral(" to ") + text(high);
        if (high - low == 1.0) return text(low + 0.5);
        return text(low + 0.5) + QStringLiteral(" to ") + text(high - 0.5);
      };
      // All captures are copies, as the function is called long after the locals of scatterChart
      // are gone.
      textOf = [geography, geneticLabel, range](int64_t count, double xLow, double xHigh, double yLow, double yHigh) {
        const QString geographic =
            range(xLow, xHigh, [geography](double value) { return geographicText(value, geography); });
        const QString genetic = range(yLow, yHigh, [](double value) { return QString::number(value, 'g', 6); });
        return QStringLiteral("%1 %2\nGeographic: %3\n%4: %5")
            .arg(countText(static_cast<std::size_t>(count)), count == 1 ? QStringLiteral("pair") : QStringLiteral("pairs"),
                 geographic, geneticLabel, genetic);
      };
    }
    auto* grid = new DensityGrid(chart, geographic, genetic, densityColumns, densityRows, std::move(textOf));
    grid->setZValue(pairsZValue);
    return chart;
  }
  // Smaller and fainter points as they grow many, so that crowds show their shape.
  const double diameter = pairs <= 1000 ? 7.0 : pairs <= 10000 ? 5.0 : 3.5;
  const int alpha = pairs <= 1000 ? 190 : pairs <= 10000 ? 130 : 80;
  const QColor fill(0, 114, 178, alpha);
  // The border is 40 more opaque than the fill, which keeps single points distinct: 190 gives 230,
  // 80 gives 120. The cap holds the value within the 255 that QColor accepts.
  const QColor border(0, 70, 120, std::min(255, alpha + 40));
  std::vector<ScatterPoints::Point> points;
  points.reserve(pairs);
  // Each point carries its index k as its row, which pairText takes as the pair index when the
  // tooltip is asked for.
  for (std::size_t k = 0; k < pairs; ++k)
    points.push_back({QPointF(geographic[k], genetic[k]), k, 0, 1, diameter, fill, border, PointShape::circle});
  ScatterPoints::TextOf textOf;
  // Takes `this`, so a chart with tooltips must not outlive the window.
  if (tooltips) textOf = [this](const ScatterPoints::Point& point) { return pairText(point.row); };
  auto* drawn = new ScatterPoints(chart, std::move(points), std::move(textOf));
  drawn->setZValue(pairsZValue);
  return chart;
}

QChart* MantelResultsWindow::histogramChart(const QString& title) const {
  const mantel::MantelReport& report = m_results.report;
  const mantel::MantelTestOutcome& test = report.outcome.test;
  // A lasting object of the same type as permutedValues, so the choice below yields a reference to
  // one or the other and copies no values.
  static const std::vector<double> none;
  // Without a test or with an undefined r the histogram is given no values, whatever the report
  // holds.
  const bool tested = test.permutations > 0 && !std::isnan(report.outcome.r);
  return permutationHistogram(tested ? test.permutedValues : none, report.outcome.r,
                              report.partial() ? QStringLiteral("Partial r") : QStringLiteral("r"), title);
}

std::string MantelResultsWindow::csvText() const { return mantel::formatMantelCsv(m_results.report); }

QList<Figure> MantelResultsWindow::figures() const {
  const mantel::MantelReport& report = m_results.report;
  const QString heading = QStringLiteral("Isolation by distance among %1 %2")
                              .arg(report.items.size())
                              .arg(QString::fromStdString(mantel::itemNoun(report.items.level, true)));
  // Drawn while the window stands, so `this` may be taken.
  return {{QStringLiteral("Scatter of genetic against geographic distance"), QStringLiteral("mantelScatter"),
           QSize(1600, 1200), scatterTitle(),
           [this](QPainter& painter, const QSizeF& size, const QString& title) {
             // Hands over a function that makes the chart, not a chart. The title is the one given
             // at painting time, which need not be the one proposed above.
             paintCharts(painter, size, {[this, title] { return scatterChart(false, figureTitleHtml(title)); }});
           }},
          {QStringLiteral("Histogram of the permuted r"), QStringLiteral("mantelHistogram"), QSize(1600, 1200),
           histogramTitle(),
           [this](QPainter& painter, const QSizeF& size, const QString& title) {
             paintCharts(painter, size, {[this, title] { return histogramChart(figureTitleHtml(title)); }});
           }},
          {QStringLiteral("Scatter and histogram side by side"), QStringLiteral("mantelFigures"), QSize(2400, 1000),
           heading,
           [this](QPainter& painter, const QSizeF& size, const QString& title) {
             // Each chart keeps its own title; the figure's stands above the row.
             paintCharts(painter, size,
                         {[this] { return scatterChart(false, figureTitleHtml(scatterTitle())); },
                          [this] { return histogramChart(figureTitleHtml(histogramTitle())); }},
                         title);
           }}};
}

}  // namespace velmora::ui
