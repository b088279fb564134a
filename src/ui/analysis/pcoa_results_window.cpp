// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/analysis/pcoa_results_window.h"

#include <QComboBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegend>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>
#include <map>

#include "analysis/pcoa/pcoa_report.h"
#include "ui/charts/analysis_charts.h"
#include "ui/help/help_viewer.h"
#include "ui/charts/point_looks.h"
#include "ui/charts/scatter_legend.h"
#include "ui/charts/scatter_points.h"

namespace velmora::ui {

namespace {

// The diameter of a point for one individual, and the largest.
constexpr double unitDiameter = 7.0;
// The diameter stops growing from 33 individuals up: 7 * sqrt(32) is about 39.6, while 7 *
// sqrt(33) is about 40.2 and is cut to 40.
constexpr double largestDiameter = 40.0;
// The most populations the legend names in full without a labels file.
constexpr std::size_t longLegendEntries = 18;

// One point of the scatter: fingerprint row `row` in population `population`, carried by `count` of its individuals.
struct ScatterPoint {
  std::size_t row;
  int32_t population;
  int64_t count;
};

// Returns the points of each population (in ascending number), largest first
// within each, so that small points are drawn over large ones.
std::map<int32_t, std::vector<ScatterPoint>> pointsByPopulation(const PcoaResults& results) {
  // The design lists fingerprints by number while the coordinates are held by row, so the rows are
  // indexed once here rather than searched for at each point.
  std::map<int32_t, std::size_t> rowOf;  // fingerprint number -> row
  for (std::size_t row = 0; row < results.result.fingerprints.size(); ++row)
    rowOf[results.result.fingerprints[row].number] = row;
  std::map<int32_t, std::vector<ScatterPoint>> points;
  for (const amova::Population& population : results.design.populations) {
    // The entry is made before any point is found, so a population without points still gets a
    // look and a legend entry in scatterChart.
    std::vector<ScatterPoint>& list = points[population.number];
    for (std::size_t i = 0; i < population.fingerprints.size(); ++i) {
      // The design counts fingerprints from 0 and the result from 1, so a 4 in the design is
      // looked up as 5. A fingerprint without a row, or with a count of 0 here, gives no point.
      const auto found = rowOf.find(population.fingerprints[i] + 1);
      if (found == rowOf.end() || population.counts[i] == 0) continue;
      list.push_back({found->second, population.number, population.counts[i]});
    }
    // A stable sort keeps points of equal count in the order of the design, so the same results
    // are stacked in the same way at each drawing.
    std::stable_sort(list.begin(), list.end(),
                     [](const ScatterPoint& a, const ScatterPoint& b) { return a.count > b.count; });
  }
  return points;
}

// Returns the name of population `number` for a legend.
QString populationText(int32_t number, const amova::PopulationNames& names) {
  const auto found = names.find(number);
  if (found == names.end()) return QStringLiteral("Population %1").arg(number);
  // The name goes in last, so a "%1" or "%2" inside a name is shown as it stands and is not taken
  // for a place to fill.
  return QStringLiteral("%1 %2").arg(number).arg(QString::fromStdString(found->second));
}

// Returns the name of region `number` for a legend.
QString regionText(int32_t number, const std::map<int32_t, std::string>& names) {
  const auto found = names.find(number);
  // A region with an empty name is treated like one without an entry, so the legend reads "Region
  // 3" and not a bare "3 ".
  if (found == names.end() || found->second.empty()) return QStringLiteral("Region %1").arg(number);
  return QStringLiteral("%1 %2").arg(number).arg(QString::fromStdString(found->second));
}

// Returns how a tooltip names an individual: its label, else its record.
QString individualText(const IndividualRow& row) {
  if (!row.individual.empty()) return QString::fromStdString(row.individual);
  return QStringLiteral("record %1").arg(row.record);
}

// Returns the title of axis `k` (from 0): its number and percent explained.
QString axisTitle(const amova::PcoaResult& result, std::size_t k) {
  // Axes are counted from 0 in the code and from 1 on the screen: axis 0 with 41.27 percent reads
  // "Axis 1 (41.3 %)".
  return QStringLiteral("Axis %1 (%2 %)").arg(k + 1).arg(result.percent(k), 0, 'f', 1);
}

// Returns [least, most] of the coordinates on axis `k`, or [-1, 1] without one.
std::pair<double, double> rangeOf(const amova::PcoaResult& result, int k) {
  // An axis of -1 is how scatterChart asks for the range of a missing second axis. Its points all
  // lie at 0, the middle of this range.
  if (k < 0 || static_cast<std::size_t>(k) >= result.axisCount() || result.fingerprints.empty()) return {-1.0, 1.0};
  double least = result.coordinate(0, static_cast<std::size_t>(k));
  double most = least;
  for (std::size_t f = 1; f < result.fingerprints.size(); ++f) {
    least = std::min(least, result.coordinate(f, static_cast<std::size_t>(k)));
    most = std::max(most, result.coordinate(f, static_cast<std::size_t>(k)));
  }
  // The range is widened by 6 percent of the spread at each end, so that the outermost points do
  // not sit on the frame: -0.2 to 0.3 becomes -0.23 to 0.33. The floor of 1e-9 keeps the range
  // from having no width when all coordinates are equal.
  const double pad = std::max((most - least) * 0.06, 1e-9);
  return {least - pad, most + pad};
}

}  // namespace

// The base class is built first and only reads results.common, so moving the whole of `results`
// into m_results afterwards is in order. The body then reads m_results, as `results` has been
// emptied by the move.
PcoaResultsWindow::PcoaResultsWindow(PcoaResults results, const QString& programDirectory, QWidget* parent)
    : ResultsWindow(QStringLiteral("PCoA"), results.common, pcoaWindowKeyword, programDirectory, parent),
      m_results(std::move(results)) {
  setObjectName(QStringLiteral("pcoaResultsWindow"));
  const amova::PcoaResult& result = m_results.result;

  auto* content = new QWidget(this);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  auto* controls = new QHBoxLayout;
  auto makeAxisList = [&](const char* name, const QString& label, int chosen) {
    auto* list = new QComboBox(content);
    list->setObjectName(QLatin1String(name));
    for (std::size_t k = 0; k < result.axisCount(); ++k) list->addItem(axisTitle(result, k));
    // With a single axis both lists fall back to index 0. Without axes the index is -1, which
    // means no choice, and scatterChart copes with that.
    list->setCurrentIndex(std::min(chosen, static_cast<int>(result.axisCount()) - 1));
    auto* caption = new QLabel(label, content);
    caption->setBuddy(list);
    controls->addWidget(caption);
    controls->addWidget(list);
    // Connected only after the items and the choice are in place. Adding the first item already
    // changes the current index, and showAxes would then run while m_scatterView is still null.
    connect(list, &QComboBox::currentIndexChanged, this, &PcoaResultsWindow::showAxes);
    return list;
  };
  m_xAxisList = makeAxisList("xAxisList", QStringLiteral("Hori&zontal:"), 0);
  m_yAxisList = makeAxisList("yAxisList", QStringLiteral("&Vertical:"), 1);
  auto makeChoice = [&](const char* name, const QString& label, const QStringList& items, bool enabled,
                        const QString& tip) {
    auto* list = new QComboBox(content);
    list->setObjectName(QLatin1String(name));
    list->addItems(items);
    list->setEnabled(enabled);
    list->setToolTip(tip);
    auto* caption = new QLabel(label, content);
    caption->setBuddy(list);
    controls->addSpacing(12);
    controls->addWidget(caption);
    controls->addWidget(list);
    return list;
  };
  // Regions exist in a three-level run; a two-level run has the one.
  m_colourByList = makeChoice("colourByList", QStringLiteral("Colo&ur by:"),
                              {QStringLiteral("Population"), QStringLiteral("Region")},
                              m_results.design.regions.size() > 1,
                              QStringLiteral("The points' colours and shapes, and the legend, by population or by "
                                             "region (three-level runs)"));
  connect(m_colourByList, &QComboBox::currentIndexChanged, this, &PcoaResultsWindow::showAxes);
  // This list needs no connection: csvText reads its index at the moment Copy or Save Table asks
  // for the table.
  m_tableList = makeChoice("tableList", QStringLiteral("Ta&ble:"),
                           {QStringLiteral("Per fingerprint"), QStringLiteral("Per individual")},
                           !m_results.individuals.empty(),
                           m_results.individuals.empty()
                               ? QStringLiteral("The coordinates per individual need the run's individuals file, "
                                                "known for the last run of Make files")
                               : QStringLiteral("What Copy and Save Table give: the coordinates per fingerprint, "
                                                "or per individual of the run"));
  controls->addStretch();
  column->addLayout(controls);

  // A region covers populationCount entries of design.populations in a row, starting at
  // firstPopulation: a first of 3 and a count of 2 mean the indexes 3 and 4. The map is keyed by
  // the population's number, not by its index.
  for (const amova::Region& region : m_results.design.regions) {
    for (int32_t k = 0; k < region.populationCount; ++k)
      m_regionOf[m_results.design.populations[static_cast<std::size_t>(region.firstPopulation + k)].number] =
          region.number;
  }
  // The map holds indexes into m_results.individuals, not copies, so that vector must not be
  // reordered or shortened while the window stands. Individuals of fingerprint 0 are left out and
  // so appear in no tooltip.
  for (std::size_t i = 0; i < m_results.individuals.size(); ++i) {
    const IndividualRow& row = m_results.individuals[i];
    if (row.fingerprint != 0) m_carriers[{row.fingerprint, row.population}].push_back(i);
  }

  // The scatter and the eigenvalues side by side, the tables below across the window.
  auto* rows = new QSplitter(Qt::Vertical, content);
  auto* charts = new QSplitter(Qt::Horizontal, rows);
  m_scatterView = new QChartView(charts);
  m_scatterView->setObjectName(QStringLiteral("scatterView"));
  m_scatterView->setRenderHint(QPainter::Antialiasing);
  m_scatterView->setMinimumSize(400, 320);
  charts->addWidget(m_scatterView);
  auto* eigenvalues =
      new QChartView(eigenvalueChart(true, screenTitleHtml(eigenvalueTitle(), QStringLiteral("of the %1 axes kept")
                                                                                   .arg(result.axisCount()))),
                     charts);
  eigenvalues->setObjectName(QStringLiteral("eigenvalueView"));
  eigenvalues->setRenderHint(QPainter::Antialiasing);
  eigenvalues->setMinimumSize(240, 200);
  charts->addWidget(eigenvalues);
  charts->setSizes({760, 300});
  charts->setStretchFactor(0, 3);
  charts->setStretchFactor(1, 1);
  rows->addWidget(charts);
  // newReportView makes the view a child of this window, and addWidget then hands it over to the
  // splitter.
  rows->addWidget(newReportView(m_results.reportText));
  rows->setSizes({520, 180});
  rows->setStretchFactor(0, 1);
  column->addWidget(rows, 1);
  setContent(content);
  // This comes last because it reads the axis lists, the colour list and m_regionOf, and puts its
  // chart into m_scatterView.
  showAxes();
}

PcoaResultsWindow::~PcoaResultsWindow() = default;

void PcoaResultsWindow::showAxes() {
  // Fetched before setChart, since chart() returns the new chart afterwards and the old one could
  // no longer be deleted. On the first call this is the empty chart that a QChartView starts with.
  QChart* previous = m_scatterView->chart();
  QChart* chart = scatterChart(m_xAxisList->currentIndex(), m_yAxisList->currentIndex(), colouredByRegion(), true,
                               screenTitleHtml(scatterTitle(), QStringLiteral("a point per fingerprint and population, "
                                                                              "its area by individuals")));
  // On the screen the points are drawn once per layout, not at every paint
  // of the window; a saved figure draws them anew, as circles in an SVG.
  if (ScatterPoints* points = ScatterPoints::of(chart)) points->setCacheMode(QGraphicsItem::DeviceCoordinateCache);
  m_scatterView->setChart(chart);
  // The view gives the chart it held back, not away.
  delete previous;
}

QString PcoaResultsWindow::pointText(std::size_t row, int32_t population) const {
  const amova::PcoaResult& result = m_results.result;
  if (row >= result.fingerprints.size()) return {};
  const amova::PcoaFingerprint& fingerprint = result.fingerprints[row];
  QStringList carriers;
  int64_t here = 0;
  for (const amova::Population& carrier : m_results.design.populations) {
    // The binary search needs the fingerprints of each population in ascending order. They count
    // from 0 and the result from 1, so fingerprint 7 is searched for as 6. The position found is
    // also the index of its count.
    const auto at = std::lower_bound(carrier.fingerprints.begin(), carrier.fingerprints.end(), fingerprint.number - 1);
    if (at == carrier.fingerprints.end() || *at != fingerprint.number - 1) continue;
    const int64_t count = carrier.counts[static_cast<std::size_t>(at - carrier.fingerprints.begin())];
    // Stays 0 if the population asked for does not carry the fingerprint, and the text then reads
    // "0 of" the total.
    if (carrier.number == population) here = count;
    carriers << QStringLiteral("%1 (%2)").arg(populationText(carrier.number, m_results.common.names)).arg(count);
  }
  QStringList coordinates;
  // The tooltip gives the first three axes at most, whichever two the scatter shows.
  for (std::size_t k = 0; k < std::min<std::size_t>(result.axisCount(), 3); ++k)
    coordinates << QStringLiteral("axis %1: %2").arg(k + 1).arg(result.coordinate(row, k), 0, 'g', 4);
  // The last three texts go in with one call, which fills their places in a single pass. A
  // population name holding "%5" is therefore not filled in by the text that follows it.
  QString text = QStringLiteral("Fingerprint %1: %2 of %3 individuals in %4\nIn %5\n%6")
                     .arg(fingerprint.number)
                     .arg(here)
                     .arg(fingerprint.individuals)
                     .arg(populationText(population, m_results.common.names), carriers.join(QStringLiteral(", ")),
                          coordinates.join(QStringLiteral(", ")));
  const auto individuals = m_carriers.find({fingerprint.number, population});
  // Without an individuals file m_carriers is empty, and the text ends with the coordinates.
  if (individuals != m_carriers.end()) {
    const std::vector<std::size_t>& rows = individuals->second;
    QStringList names;
    for (std::size_t k = 0; k < std::min<std::size_t>(rows.size(), namedIndividuals); ++k)
      names << individualText(m_results.individuals[rows[k]]);
    text += QStringLiteral("\nIndividuals: ") + names.join(QStringLiteral(", "));
    // With 13 rows the first ten are named, followed by "and 3 more".
    if (rows.size() > namedIndividuals) text += QStringLiteral(" and %1 more").arg(rows.size() - namedIndividuals);
  }
  return text;
}

// A disabled list counts as colouring by population whatever its index. The constructor disables
// it when the design has fewer than two regions.
bool PcoaResultsWindow::colouredByRegion() const {
  return m_colourByList->isEnabled() && m_colourByList->currentIndex() == 1;
}

QString PcoaResultsWindow::scatterTitle() const {
  return QStringLiteral("Principal coordinates of %1 individuals").arg(m_results.result.individualCount);
}

QString PcoaResultsWindow::eigenvalueTitle() const { return QStringLiteral("Eigenvalues"); }

// Takes the axes and the colouring as arguments rather than from the lists, so that the window and
// a saved figure can share it. It first collects the groups and their looks, then the legend, then
// the points, since both of the latter need the looks.
QChart* PcoaResultsWindow::scatterChart(int x, int y, bool byRegion, bool tooltips, const QString& title) const {
  const amova::PcoaResult& result = m_results.result;
  QChart* chart = newChart(title);
  const bool twoAxes = result.axisCount() > 1;
  x = std::clamp(x, 0, std::max(0, static_cast<int>(result.axisCount()) - 1));
  // Without a second axis y becomes -1, which coordinateOf turns into a height of 0 and rangeOf
  // into the range -1 to 1. The points then lie on one level line. The clamp of x above also turns
  // the -1 of a list without a choice into 0.
  y = twoAxes ? std::clamp(y, 0, static_cast<int>(result.axisCount()) - 1) : -1;
  auto coordinateOf = [&](std::size_t row, int k) {
    return k < 0 ? 0.0 : result.coordinate(row, static_cast<std::size_t>(k));
  };

  // The points in one item of the chart (Qt Charts' scatter series would
  // make an item per point), a legend entry per population or region.
  const std::map<int32_t, std::vector<ScatterPoint>> byPopulation = pointsByPopulation(m_results);
  // The groups in ascending number, each with its look.
  std::map<int32_t, PointLook> looks;
  // This pass only collects the group numbers. Populations of one region meet in one entry, since
  // try_emplace leaves an existing entry alone.
  for (const auto& [population, points] : byPopulation) {
    const auto region = m_regionOf.find(population);
    looks.try_emplace(byRegion && region != m_regionOf.end() ? region->second : population);
  }
  int drawn = 0;
  // Looks are dealt out by position in ascending order, not by the group's number: groups 2, 5 and
  // 9 get looks 0, 1 and 2. Neighbours in the legend thus get consecutive looks even if the
  // numbers have gaps.
  for (auto& [group, look] : looks) look = pointLook(drawn++);
  auto fillOf = [](const PointLook& look) {
    QColor fill = look.colour;
    // An alpha of 200 out of 255 lets a larger point show through the smaller ones drawn over it.
    fill.setAlpha(200);
    return fill;
  };
  // A long legend runs to several columns; without names, numbers say enough there.
  const bool longLegend = looks.size() > longLegendEntries;
  QList<ScatterLegend::Entry> legend;
  for (const auto& [group, look] : looks) {
    QString label;
    // The short form needs both a long legend and no names at all: population 4 reads "Population
    // 4" among 18 groups and "4" among 19. Once there are names, a group that lacks one keeps the
    // long form.
    if (byRegion) {
      label = longLegend && m_results.regionNames.empty() ? QString::number(group)
                                                          : regionText(group, m_results.regionNames);
    } else {
      label = longLegend && m_results.common.names.empty() ? QString::number(group)
                                                           : populationText(group, m_results.common.names);
    }
    legend.append({label, fillOf(look), look.colour.darker(150), look.shape});
  }
  std::vector<ScatterPoints::Point> placed;
  for (const auto& [population, points] : byPopulation) {
    const auto region = m_regionOf.find(population);
    // The key must be worked out just as in the pass that filled `looks`, otherwise at() throws
    // for a group it does not hold.
    const PointLook& look = looks.at(byRegion && region != m_regionOf.end() ? region->second : population);
    const QColor fill = fillOf(look);
    const QColor border = look.colour.darker(150);
    // The points come largest first, so the larger markers are drawn beneath.
    for (const ScatterPoint& point : points) {
      // The diameter grows with the square root of the count, so that the area follows the count:
      // 1 individual gives 7, 4 give 14 and 9 give 21. Row and population travel with the point
      // because pointText needs both to build its tooltip.
      placed.push_back({QPointF(coordinateOf(point.row, x), coordinateOf(point.row, y)), point.row, population,
                        point.count,
                        std::min(largestDiameter, unitDiameter * std::sqrt(static_cast<double>(point.count))), fill,
                        border, look.shape});
    }
  }
  const auto [xLeast, xMost] = rangeOf(result, x);
  addValueAxis(chart, result.axisCount() > 0 ? axisTitle(result, static_cast<std::size_t>(x)) : QString(),
               Qt::AlignBottom, xLeast, xMost);
  const auto [yLeast, yMost] = rangeOf(result, y);
  addValueAxis(chart, twoAxes ? axisTitle(result, static_cast<std::size_t>(y)) : QStringLiteral("(one axis only)"),
               Qt::AlignLeft, yLeast, yMost);
  // Left empty for a saved figure, which has no pointer to answer. When set, the function calls
  // back into this window, so a chart with tooltips must not be used after the window is gone.
  ScatterPoints::TextOf textOf;
  if (tooltips) textOf = [this](const ScatterPoints::Point& point) { return pointText(point.row, point.population); };
  // The item is not kept in a variable: showAxes gets it back from the chart with
  // ScatterPoints::of.
  new ScatterPoints(chart, std::move(placed), std::move(textOf));
  new ScatterLegend(chart, legend);
  return chart;
}

QChart* PcoaResultsWindow::eigenvalueChart(bool tooltips, const QString& title) const {
  const amova::PcoaResult& result = m_results.result;
  QChart* chart = newChart(title);
  auto* set = new QBarSet(QStringLiteral("Eigenvalue"));
  set->setColor(QColor(0, 114, 178));
  double largest = 0.0;
  for (std::size_t k = 0; k < result.axisCount(); ++k) {
    set->append(result.eigenvalues[k]);
    // The largest value is searched for rather than taken from the first bar, so the height of the
    // chart does not depend on the order of the eigenvalues.
    largest = std::max(largest, result.eigenvalues[k]);
  }
  auto* series = new QBarSeries;
  series->append(set);
  series->setBarWidth(0.8);
  chart->addSeries(series);
  // The axes' numbers on the bars' values, every one up to twenty axes; Qt
  // Charts would cut the last of a row of narrow bars short ("9 ...").
  auto* axis = new QCategoryAxis;
  axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  // A bar is centred on its index, so the range reaches half a step beyond the first and last: ten
  // axes give -0.5 to 9.5, and the outer bars are shown whole.
  axis->setRange(-0.5, static_cast<double>(result.axisCount()) - 0.5);
  axis->setTruncateLabels(false);
  axis->setStartValue(-0.5);
  // Twelve axes are all numbered. Thirty are numbered 1, 5, 10 and so on to 30, and fifty 1, 10,
  // 20 and so on to 50.
  const int step = result.axisCount() > 40 ? 10 : result.axisCount() > 20 ? 5 : 1;
  for (int k = 0; k < static_cast<int>(result.axisCount()); ++k) {
    if ((k + 1) % step == 0 || k == 0) axis->append(QString::number(k + 1), k);
  }
  axis->setGridLineVisible(false);
  axis->setTitleText(QStringLiteral("Axis"));
  // The series and the axis must both belong to the chart before attachAxis can join them, so
  // addSeries and addAxis come first.
  chart->addAxis(axis, Qt::AlignBottom);
  series->attachAxis(axis);
  // Five percent of headroom keeps the tallest bar off the top edge: a largest eigenvalue of 2.0
  // gives an axis to 2.1.
  addValueAxis(chart, QStringLiteral("Eigenvalue"), Qt::AlignLeft, 0.0, largest * 1.05);
  chart->legend()->hide();
  if (tooltips) {
    connect(set, &QBarSet::hovered, this, [this](bool entered, int index) {
      const amova::PcoaResult& shown = m_results.result;
      // The signal also comes when the pointer leaves a bar, and that hides the text. The index is
      // checked before it is used to read an eigenvalue.
      if (!entered || index < 0 || static_cast<std::size_t>(index) >= shown.axisCount()) {
        QToolTip::hideText();
        return;
      }
      // The sum includes the bar under the pointer: with 40, 25 and 10 percent, the third bar
      // reads 75.
      double cumulative = 0.0;
      for (int k = 0; k <= index; ++k) cumulative += shown.percent(static_cast<std::size_t>(k));
      QToolTip::showText(QCursor::pos(), QStringLiteral("Axis %1: eigenvalue %2, %3 % of the variation (%4 % with "
                                                        "the axes before)")
                                             .arg(index + 1)
                                             .arg(shown.eigenvalues[static_cast<std::size_t>(index)], 0, 'g', 6)
                                             .arg(shown.percent(static_cast<std::size_t>(index)), 0, 'f', 2)
                                             .arg(cumulative, 0, 'f', 2));
    });
  }
  return chart;
}

std::string PcoaResultsWindow::csvText() const {
  // Index 1 is "Per individual". The second condition falls back to the fingerprint tables when
  // there are no individuals to list.
  if (m_tableList->currentIndex() == 1 && !m_results.individuals.empty())
    return amova::formatPcoaIndividualsCsv(m_results.result, m_results.individuals);
  return amova::formatPcoaCsv(m_results.result);
}

QList<Figure> PcoaResultsWindow::figures() const {
  // The choices are read once and copied into the painting functions, so the figure's name and its
  // drawing agree even if a list changes before it is painted.
  const int x = m_xAxisList->currentIndex();
  const int y = m_yAxisList->currentIndex();
  const bool byRegion = colouredByRegion();
  const amova::PcoaResult& result = m_results.result;
  const QString scatterName = result.axisCount() > 1 ? QStringLiteral("Scatter of axes %1 and %2").arg(x + 1).arg(y + 1)
                                                     : QStringLiteral("Scatter of axis 1");
  // Drawn while the window stands, so `this` may be taken.
  return {{scatterName, QStringLiteral("pcoaScatter"), QSize(1600, 1200), scatterTitle(),
           [this, x, y, byRegion](QPainter& painter, const QSizeF& size, const QString& title) {
             // The chart is built anew for each painting and without tooltips, so the one in
             // m_scatterView is left as it is.
             paintCharts(painter, size,
                         {[this, x, y, byRegion, title] { return scatterChart(x, y, byRegion, false, figureTitleHtml(title)); }});
           }},
          {QStringLiteral("Eigenvalues"), QStringLiteral("pcoaEigenvalues"), QSize(1600, 1000), eigenvalueTitle(),
           [this](QPainter& painter, const QSizeF& size, const QString& title) {
             paintCharts(painter, size, {[this, title] { return eigenvalueChart(false, figureTitleHtml(title)); }});
           }}};
}

}  // namespace velmora::ui
