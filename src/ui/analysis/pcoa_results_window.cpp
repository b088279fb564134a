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
#include "ui/charts/scatter_legend.h"
#include "ui/charts/scatter_points.h"

namespace velmora::ui {

namespace {

// The diameter of a point for one individual, and the largest.
constexpr double unitDiameter = 7.0;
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
  std::map<int32_t, std::size_t> rowOf;  // fingerprint number -> row
  for (std::size_t row = 0; row < results.result.fingerprints.size(); ++row)
    rowOf[results.result.fingerprints[row].number] = row;
  std::map<int32_t, std::vector<ScatterPoint>> points;
  for (const amova::Population& population : results.design.populations) {
    std::vector<ScatterPoint>& list = points[population.number];
    for (std::size_t i = 0; i < population.fingerprints.size(); ++i) {
      const auto found = rowOf.find(population.fingerprints[i] + 1);
      if (found == rowOf.end() || population.counts[i] == 0) continue;
      list.push_back({found->second, population.number, population.counts[i]});
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const ScatterPoint& a, const ScatterPoint& b) { return a.count > b.count; });
  }
  return points;
}

// Returns the name of population `number` for a legend.
QString populationText(int32_t number, const amova::PopulationNames& names) {
  const auto found = names.find(number);
  if (found == names.end()) return QStringLiteral("Population %1").arg(number);
  return QStringLiteral("%1 %2").arg(number).arg(QString::fromStdString(found->second));
}

// Returns the title of axis `k` (from 0): its number and percent explained.
QString axisTitle(const amova::PcoaResult& result, std::size_t k) {
  return QStringLiteral("Axis %1 (%2 %)").arg(k + 1).arg(result.percent(k), 0, 'f', 1);
}

// Returns [least, most] of the coordinates on axis `k`, or [-1, 1] without one.
std::pair<double, double> rangeOf(const amova::PcoaResult& result, int k) {
  if (k < 0 || static_cast<std::size_t>(k) >= result.axisCount() || result.fingerprints.empty()) return {-1.0, 1.0};
  double least = result.coordinate(0, static_cast<std::size_t>(k));
  double most = least;
  for (std::size_t f = 1; f < result.fingerprints.size(); ++f) {
    least = std::min(least, result.coordinate(f, static_cast<std::size_t>(k)));
    most = std::max(most, result.coordinate(f, static_cast<std::size_t>(k)));
  }
  const double pad = std::max((most - least) * 0.06, 1e-9);
  return {least - pad, most + pad};
}

}  // namespace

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
    list->setCurrentIndex(std::min(chosen, static_cast<int>(result.axisCount()) - 1));
    auto* caption = new QLabel(label, content);
    caption->setBuddy(list);
    controls->addWidget(caption);
    controls->addWidget(list);
    connect(list, &QComboBox::currentIndexChanged, this, &PcoaResultsWindow::showAxes);
    return list;
  };
  m_xAxisList = makeAxisList("xAxisList", QStringLiteral("Hori&zontal:"), 0);
  m_yAxisList = makeAxisList("yAxisList", QStringLiteral("&Vertical:"), 1);
  controls->addStretch();
  column->addLayout(controls);

  // The scatter and the eigenvalues side by side, the tables below across the window.
  auto* rows = new QSplitter(Qt::Vertical, content);
  auto* charts = new QSplitter(Qt::Horizontal, rows);
  m_scatterView = new QChartView(charts);
  m_scatterView->setObjectName(QStringLiteral("scatterView"));
  m_scatterView->setRenderHint(QPainter::Antialiasing);
  m_scatterView->setMinimumSize(400, 320);
  charts->addWidget(m_scatterView);
  auto* eigenvalues = new QChartView(eigenvalueChart(true), charts);
  eigenvalues->setObjectName(QStringLiteral("eigenvalueView"));
  eigenvalues->setRenderHint(QPainter::Antialiasing);
  eigenvalues->setMinimumSize(240, 200);
  charts->addWidget(eigenvalues);
  charts->setSizes({760, 300});
  charts->setStretchFactor(0, 3);
  charts->setStretchFactor(1, 1);
  rows->addWidget(charts);
  rows->addWidget(newReportView(m_results.reportText));
  rows->setSizes({520, 180});
  rows->setStretchFactor(0, 1);
  column->addWidget(rows, 1);
  setContent(content);
  showAxes();
}

PcoaResultsWindow::~PcoaResultsWindow() = default;

void PcoaResultsWindow::showAxes() {
  QChart* previous = m_scatterView->chart();
  QChart* chart = scatterChart(m_xAxisList->currentIndex(), m_yAxisList->currentIndex(), true);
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
    const auto at = std::lower_bound(carrier.fingerprints.begin(), carrier.fingerprints.end(), fingerprint.number - 1);
    if (at == carrier.fingerprints.end() || *at != fingerprint.number - 1) continue;
    const int64_t count = carrier.counts[static_cast<std::size_t>(at - carrier.fingerprints.begin())];
    if (carrier.number == population) here = count;
    carriers << QStringLiteral("%1 (%2)").arg(populationText(carrier.number, m_results.common.names)).arg(count);
  }
  QStringList coordinates;
  for (std::size_t k = 0; k < std::min<std::size_t>(result.axisCount(), 3); ++k)
    coordinates << QStringLiteral("axis %1: %2").arg(k + 1).arg(result.coordinate(row, k), 0, 'g', 4);
  return QStringLiteral("Fingerprint %1: %2 of %3 individuals in %4\nIn %5\n%6")
      .arg(fingerprint.number)
      .arg(here)
      .arg(fingerprint.individuals)
      .arg(populationText(population, m_results.common.names), carriers.join(QStringLiteral(", ")),
           coordinates.join(QStringLiteral(", ")));
}

QChart* PcoaResultsWindow::scatterChart(int x, int y, bool tooltips) const {
  const amova::PcoaResult& result = m_results.result;
  QChart* chart = newChart(QStringLiteral("Principal coordinates of %1 individuals<br><small>a point per fingerprint "
                                          "and population, its area by individuals</small>")
                               .arg(result.individualCount));
  const bool twoAxes = result.axisCount() > 1;
  x = std::clamp(x, 0, std::max(0, static_cast<int>(result.axisCount()) - 1));
  y = twoAxes ? std::clamp(y, 0, static_cast<int>(result.axisCount()) - 1) : -1;
  auto coordinateOf = [&](std::size_t row, int k) {
    return k < 0 ? 0.0 : result.coordinate(row, static_cast<std::size_t>(k));
  };

  // The points in one item of the chart (Qt Charts' scatter series would
  // make an item per point), a legend entry per population.
  int drawn = 0;
  const std::map<int32_t, std::vector<ScatterPoint>> byPopulation = pointsByPopulation(m_results);
  // A long legend runs to several columns; without names, numbers say enough there.
  const bool longLegend = byPopulation.size() > longLegendEntries;
  QList<ScatterLegend::Entry> legend;
  std::vector<ScatterPoints::Point> placed;
  for (const auto& [population, points] : byPopulation) {
    QColor colour = populationColour(drawn++);
    const QColor border = colour.darker(150);
    colour.setAlpha(200);
    legend.append({longLegend && m_results.common.names.empty() ? QString::number(population)
                                                                : populationText(population, m_results.common.names),
                   colour, border});
    // The points come largest first, so the larger markers are drawn beneath.
    for (const ScatterPoint& point : points) {
      placed.push_back({QPointF(coordinateOf(point.row, x), coordinateOf(point.row, y)), point.row, population,
                        point.count,
                        std::min(largestDiameter, unitDiameter * std::sqrt(static_cast<double>(point.count))), colour,
                        border});
    }
  }
  const auto [xLeast, xMost] = rangeOf(result, x);
  addValueAxis(chart, result.axisCount() > 0 ? axisTitle(result, static_cast<std::size_t>(x)) : QString(),
               Qt::AlignBottom, xLeast, xMost);
  const auto [yLeast, yMost] = rangeOf(result, y);
  addValueAxis(chart, twoAxes ? axisTitle(result, static_cast<std::size_t>(y)) : QStringLiteral("(one axis only)"),
               Qt::AlignLeft, yLeast, yMost);
  ScatterPoints::TextOf textOf;
  if (tooltips) textOf = [this](const ScatterPoints::Point& point) { return pointText(point.row, point.population); };
  new ScatterPoints(chart, std::move(placed), std::move(textOf));
  new ScatterLegend(chart, legend);
  return chart;
}

QChart* PcoaResultsWindow::eigenvalueChart(bool tooltips) const {
  const amova::PcoaResult& result = m_results.result;
  QChart* chart = newChart(QStringLiteral("Eigenvalues<br><small>of the %1 axes kept</small>").arg(result.axisCount()));
  auto* set = new QBarSet(QStringLiteral("Eigenvalue"));
  set->setColor(QColor(0, 114, 178));
  double largest = 0.0;
  for (std::size_t k = 0; k < result.axisCount(); ++k) {
    set->append(result.eigenvalues[k]);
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
  axis->setRange(-0.5, static_cast<double>(result.axisCount()) - 0.5);
  axis->setTruncateLabels(false);
  axis->setStartValue(-0.5);
  const int step = result.axisCount() > 40 ? 10 : result.axisCount() > 20 ? 5 : 1;
  for (int k = 0; k < static_cast<int>(result.axisCount()); ++k) {
    if ((k + 1) % step == 0 || k == 0) axis->append(QString::number(k + 1), k);
  }
  axis->setGridLineVisible(false);
  axis->setTitleText(QStringLiteral("Axis"));
  chart->addAxis(axis, Qt::AlignBottom);
  series->attachAxis(axis);
  addValueAxis(chart, QStringLiteral("Eigenvalue"), Qt::AlignLeft, 0.0, largest * 1.05);
  chart->legend()->hide();
  if (tooltips) {
    connect(set, &QBarSet::hovered, this, [this](bool entered, int index) {
      const amova::PcoaResult& shown = m_results.result;
      if (!entered || index < 0 || static_cast<std::size_t>(index) >= shown.axisCount()) {
        QToolTip::hideText();
        return;
      }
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

std::string PcoaResultsWindow::csvText() const { return amova::formatPcoaCsv(m_results.result); }

QList<Figure> PcoaResultsWindow::figures() const {
  const int x = m_xAxisList->currentIndex();
  const int y = m_yAxisList->currentIndex();
  const amova::PcoaResult& result = m_results.result;
  const QString scatterName = result.axisCount() > 1 ? QStringLiteral("Scatter of axes %1 and %2").arg(x + 1).arg(y + 1)
                                                     : QStringLiteral("Scatter of axis 1");
  // Drawn while the window stands, so `this` may be taken.
  return {{scatterName, QSize(1600, 1200),
           [this, x, y](QPainter& painter, const QSizeF& size) {
             paintCharts(painter, size, {[this, x, y] { return scatterChart(x, y, false); }});
           }},
          {QStringLiteral("Eigenvalues"), QSize(1600, 1000), [this](QPainter& painter, const QSizeF& size) {
             paintCharts(painter, size, {[this] { return eigenvalueChart(false); }});
           }}};
}

}  // namespace velmora::ui
