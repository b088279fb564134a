// SPDX-License-Identifier: GPL-3.0-or-later
// The diversity window: the tables, the charts and the text.
#include "ui/analysis/diversity_results_window.h"

#include <QCursor>
#include <QFileInfo>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegend>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>
#include <set>

#include "analysis/diversity/diversity_csv.h"
#include "ui/analysis/csv_table_model.h"
#include "ui/charts/analysis_charts.h"
#include "ui/charts/error_bars.h"
#include "ui/help/help_viewer.h"
#include "ui/platform/file_paths.h"

namespace velmora::ui {

namespace {

using diversity::DiversityTableKind;

// The tabs of the tables, in the order of diversityTableKinds, with their Alt keys.
QString tabText(DiversityTableKind kind) {
  // The letter after & is the tab's Alt key, so it must be unique in the whole row of tabs: B, D,
  // O, E, S and N here, A and R for the chart and report tabs that the constructor adds.
  switch (kind) {
    case DiversityTableKind::bands: return QStringLiteral("&Bands");
    case DiversityTableKind::diversity: return QStringLiteral("&Diversity");
    case DiversityTableKind::loci: return QStringLiteral("L&oci");
    case DiversityTableKind::differentiation: return QStringLiteral("Diff&erentiation");
    case DiversityTableKind::distances: return QStringLiteral("Di&stances");
    case DiversityTableKind::clones: return QStringLiteral("Clo&nes");
    // The matrices are the distances table again, for other programs: no tab of their own.
    case DiversityTableKind::nei1972Matrix:
    case DiversityTableKind::nei1978Matrix: break;
  }
  // Reached for the two matrix kinds. The switch has no default, so a compiler that checks enum
  // switches can point out a kind added later without a tab text.
  return {};
}

// The share of a category's width a bar takes.
constexpr double barWidth = 0.7;
// The most groups whose names the axis shows; beyond, every fifth or tenth number.
constexpr std::size_t namedGroupLimit = 60;
// Above this many characters of labels in a row, they are turned upright.
constexpr int uprightLabelCharacters = 120;

// Returns `word` with its first letter in capitals.
QString capitalised(const QString& word) { return word.left(1).toUpper() + word.mid(1); }

}  // namespace

// Fills m_chartGroups first, then builds the tabs, since the charts draw from that list as they
// are made. The base class is initialised before the members, so it reads the data path and the
// notes from `results` before m_results takes them over by the move; the body must read m_results
// alone.
DiversityResultsWindow::DiversityResultsWindow(DiversityResults results, const QString& programDirectory,
                                               QWidget* parent)
    : ResultsWindow(titleFor(QStringLiteral("Diversity"), results.dataFilePath), results.notes, diversityWindowKeyword, programDirectory,
                    parent),
      m_results(std::move(results)) {
  setObjectName(QStringLiteral("diversityResultsWindow"));
  const diversity::DiversityReport& report = m_results.job.report;
  const QString word = QString::fromUtf8(diversity::groupWord(report));

  // The bars: the groups with individuals, named where the labels name them.
  const std::size_t groupCount = report.counts.groupCount();
  // Counted in a pass of its own, because the choice between names and numbers below has to be
  // known before the first label is made. With 60 groups shown a named report gets names on the
  // axis, with 61 it gets numbers.
  std::size_t shownCount = 0;
  for (std::size_t g = 0; g < groupCount; ++g) shownCount += report.counts.hasIndividuals(g) ? 1 : 0;
  const bool byName = report.named && shownCount <= namedGroupLimit;
  std::set<QString> labels;
  for (std::size_t g = 0; g < groupCount; ++g) {
    if (!report.counts.hasIndividuals(g)) continue;
    // The counts, the names and the rows of the diversity table share the index g. The place in
    // m_chartGroups is another one: groups without individuals are left out, so if group 1 of 0,
    // 1, 2 is empty, g = 2 becomes bar 1.
    const diversity::DiversityRow& row = report.diversity.rows[g];
    const QString number = QString::number(report.counts.groups[g]);
    const QString name = QString::fromStdString(report.groupNames[g]);
    QString label = byName && !name.isEmpty() ? name : number;
    // The axis tells its labels apart by their text alone.
    if (!labels.insert(label).second) label = number + QLatin1Char(' ') + name;
    // Records a label that was just changed, so that later groups are compared with it as well;
    // for a label that was already unique this does nothing. With two groups named Athena,
    // numbered 1 and 4, the axis shows "Athena" and "4 Athena".
    labels.insert(label);
    // The values stand in the order of ChartGroup's fields. The tooltip name keeps number and name
    // together even where the axis shows one of them. The mean, its error and the percentage go in
    // as they are, finite or not; the chart methods deal with values that are not.
    m_chartGroups.push_back({label,
                             name.isEmpty() ? QStringLiteral("%1 %2").arg(capitalised(word), number)
                                            : QStringLiteral("%1 %2 (%3)").arg(capitalised(word), number, name),
                             row.heterozygosity.mean, row.heterozygosity.se, row.percentPolymorphic,
                             static_cast<int>(row.loci)});
  }

  m_tabs = new QTabWidget(this);
  m_tabs->setObjectName(QStringLiteral("tables"));
  m_tabs->setUsesScrollButtons(true);
  // Tab k shows m_results.tables[k], and these tabs are added before the others. Therefore a
  // table's tab index is also its index in the tables, which tableShown and csvText rely on; a tab
  // put in front would make them take the wrong table.
  for (std::size_t k = 0; k < std::size(diversity::diversityTableKinds); ++k) {
    const DiversityTableKind kind = diversity::diversityTableKinds[k];
    auto* view = new QTableView(m_tabs);
    const QString name = QString::fromUtf8(diversity::diversityTableName(kind));
    view->setObjectName(name + QStringLiteral("Table"));
    // The model is a child of its view and the view a child of the tabs, so each table's model
    // goes when the window does.
    view->setModel(new CsvTableModel(m_results.tables[k], view));
    // Tab goes on to the buttons; the arrows move within the table.
    view->setTabKeyNavigation(false);
    view->setAlternatingRowColors(true);
    view->setWordWrap(false);
    view->verticalHeader()->hide();
    // Rows as high as their text, so that a screen shows many of them.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    view->horizontalHeader()->setHighlightSections(false);
    view->resizeColumnsToContents();
    view->setAccessibleName(QStringLiteral("The %1 table").arg(name));
    m_tabs->addTab(view, tabText(kind));
  }

  auto* charts = new QWidget(m_tabs);
  charts->setObjectName(QStringLiteral("charts"));
  auto* column = new QVBoxLayout(charts);
  column->setContentsMargins(0, 0, 0, 0);
  // Puts a finished chart in a view and stacks the view in the column. `valueOf` turns one group
  // into the words a screen reader gets for its bar; it is a generic parameter because each chart
  // passes a lambda of its own. The view takes ownership of the chart.
  auto addChart = [&](const char* name, QChart* chart, const QString& accessibleName, auto valueOf) {
    auto* view = new QChartView(chart, charts);
    view->setObjectName(QLatin1String(name));
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(320, 180);
    // What the bars show, for a screen reader.
    QStringList values;
    for (const ChartGroup& group : m_chartGroups) values << group.label + QStringLiteral(": ") + valueOf(group);
    view->setAccessibleName(accessibleName);
    view->setAccessibleDescription(values.join(QStringLiteral("; ")));
    // Equal stretch, so both charts share the height evenly when the window grows.
    column->addWidget(view, 1);
  };
  addChart("diversityChart", diversityChart(true),
           QStringLiteral("Bar chart of Nei's gene diversity h per %1, with its standard error").arg(word),
           [](const ChartGroup& group) {
             return QStringLiteral("%1 (SE %2)").arg(shortNumber(group.h), shortNumber(group.hError));
           });
  addChart("polymorphismChart", polymorphismChart(true),
           QStringLiteral("Bar chart of the percentage of polymorphic loci per %1").arg(word),
           [](const ChartGroup& group) { return shortNumber(group.percentPolymorphic) + QStringLiteral(" %"); });
  // The index is kept as addTab returns it, here and for the report, so tableShown still
  // recognises both tabs when the number of tables changes.
  m_chartTab = m_tabs->addTab(charts, QStringLiteral("Ch&art"));

  QPlainTextEdit* text = newReportView(m_results.job.text);
  text->setAccessibleName(QStringLiteral("The report as velmora-diversity prints it"));
  m_reportTab = m_tabs->addTab(text, QStringLiteral("&Report"));
  m_tabs->setTabToolTip(m_reportTab, QStringLiteral("The text velmora-diversity prints: every table with what its "
                                                    "NA values mean"));

  // Connected after the tabs are added and both special indexes are set, since tableShown compares
  // with them. The change to tab 1 below then runs this once and gives the save button its first
  // state. On the report tableShown is -1 and the button is disabled.
  connect(m_tabs, &QTabWidget::currentChanged, this, [this] { setSaveTableEnabled(tableShown() >= 0); });
  setButtonToolTips(
      QStringLiteral("Copies the table shown, tab-separated, for a spreadsheet (on the report, the text)"),
      QStringLiteral("Saves the table shown as CSV, as velmora-diversity --csv TABLE prints it"), QString());
  // The table of every paper's first page first.
  m_tabs->setCurrentIndex(1);
  setContent(m_tabs);
  // The page itself gets the focus, so the arrow keys move in the table at once.
  m_tabs->currentWidget()->setFocus();
}

// Maps the tab to a table: a table's tab gives its own index, so tab 3 gives 3, and the two
// special tabs are sorted out first. Callers must test for a negative result before they use it as
// an index.
int DiversityResultsWindow::tableShown() const {
  const int index = m_tabs->currentIndex();
  if (index == m_reportTab) return -1;
  if (index == m_chartTab) return 1;  // the charts draw the diversity table
  return index;
}

// Returns the very string the table's model was made from, so what is saved matches what is shown.
// The report has no table and gives an empty string, which keeps -1 from being used as an index.
std::string DiversityResultsWindow::csvText() const {
  const int table = tableShown();
  return table < 0 ? std::string() : m_results.tables[static_cast<std::size_t>(table)];
}

// The report is copied as plain text; for a table and for the charts the base class does the work.
QString DiversityResultsWindow::clipboardText() const {
  if (tableShown() < 0) return QString::fromStdString(m_results.job.text);
  return ResultsWindow::clipboardText();
}

// Draws bar k at x = k for m_chartGroups[k]. `values` must therefore hold one value per chart
// group in the same order, as the labels and the tooltips are looked up by the bar's index.
// `percent` chooses the tooltip's wording and changes nothing in the drawing.
QChart* DiversityResultsWindow::barChart(const QString& title, const QString& axisTitle,
                                         const std::vector<double>& values, double top, const QColor& colour,
                                         bool tooltips, bool percent) const {
  const diversity::DiversityReport& report = m_results.job.report;
  const QString word = QString::fromUtf8(diversity::groupWord(report));
  QChart* chart = newChart(title);
  auto* set = new QBarSet(axisTitle);
  set->setColor(colour);
  set->setBorderColor(colour.darker(140));
  // A value that is not finite is drawn as 0 instead of being skipped; skipping it would move each
  // later bar one place to the left, under another group's label.
  for (double value : values) set->append(std::isfinite(value) ? value : 0.0);
  auto* series = new QBarSeries;
  series->append(set);
  series->setBarWidth(barWidth);
  chart->addSeries(series);

  // The groups' labels on the bars' places, every one while they fit; Qt
  // Charts' own category axis would cut long ones short.
  const int count = static_cast<int>(m_chartGroups.size());
  auto* axis = new QCategoryAxis;
  axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  // Half a unit on either side of the outer bars: four groups give -0.5 to 3.5. Without any group
  // the range is -0.5 to 0.5, as at least one place is assumed and the axis never has a width of
  // zero or less.
  axis->setRange(-0.5, std::max(count, 1) - 0.5);
  axis->setStartValue(-0.5);
  axis->setTruncateLabels(false);
  // Up to 60 groups each bar has its label, from 61 to 120 each fifth, beyond that each tenth.
  const int step = count > 2 * static_cast<int>(namedGroupLimit) ? 10
                   : count > static_cast<int>(namedGroupLimit)   ? 5
                                                                 : 1;
  int shown = 0;
  int longest = 0;
  // The first bar is labelled in any case, then those whose count from 1 is a multiple of the
  // step: with step 5 these are k = 0, 4, 9, 14. The labels must differ, as the axis does not take
  // the same text twice, and their positions must rise.
  for (int k = 0; k < count; ++k) {
    if (k != 0 && (k + 1) % step != 0) continue;
    const QString& label = m_chartGroups[static_cast<std::size_t>(k)].label;
    axis->append(label, k);
    ++shown;
    longest = std::max(longest, static_cast<int>(label.size()));
  }
  // An estimate from the longest label, not a measured width: 20 labels of up to 6 characters make
  // 120 and stay level, with one of 7 characters it is 140 and they stand upright.
  if (shown * longest > uprightLabelCharacters) axis->setLabelsAngle(-90);
  axis->setGridLineVisible(false);
  axis->setTitleText(capitalised(word));
  // The axis has to belong to the chart before the series can be attached to it.
  chart->addAxis(axis, Qt::AlignBottom);
  series->attachAxis(axis);
  addValueAxis(chart, axisTitle, Qt::AlignLeft, 0.0, top);
  chart->legend()->hide();
  // The lambda holds `this` and looks the group up when the pointer moves, so the chart shows the
  // true value, or the lack of one, even where the bar was drawn as 0. Leaving a bar hides the
  // tooltip.
  if (tooltips) {
    connect(set, &QBarSet::hovered, this, [this, percent](bool entered, int index) {
      if (!entered || index < 0 || index >= static_cast<int>(m_chartGroups.size())) {
        QToolTip::hideText();
        return;
      }
      const ChartGroup& group = m_chartGroups[static_cast<std::size_t>(index)];
      const QString figure =
          percent ? QStringLiteral("%1 % of the loci polymorphic").arg(shortNumber(group.percentPolymorphic))
                  : QStringLiteral("h = %1, SE %2").arg(shortNumber(group.h), shortNumber(group.hError));
      QToolTip::showText(QCursor::pos(),
                         QStringLiteral("%1: %2 (%3 loci scored)").arg(group.name, figure).arg(group.loci));
    });
  }
  return chart;
}

// Collects the values, the error bars and the axis top in one pass, lets barChart draw the bars,
// then lays the error bars over them. A null `figureTitle` means the chart on screen; otherwise
// the pointer is read during this call alone.
QChart* DiversityResultsWindow::diversityChart(bool tooltips, const QString* figureTitle) const {
  const diversity::DiversitySettings& settings = m_results.job.report.settings;
  std::vector<double> values;
  std::vector<ErrorBars::Bar> errors;
  double top = 0.0;
  for (const ChartGroup& group : m_chartGroups) {
    // The size of `values` before the push is the index of this group's bar, hence its x. With the
    // two pushes swapped, each error bar would stand one bar too far to the right.
    errors.push_back({static_cast<double>(values.size()), group.h, group.hError});
    values.push_back(group.h);
    // Leaves room for the upper end of the error bar: h = 0.30 with SE 0.05 needs 0.35. Without a
    // finite error h counts alone, and a group without a finite h is passed over, so it cannot
    // spoil the maximum.
    if (std::isfinite(group.h)) top = std::max(top, group.h + (std::isfinite(group.hError) ? group.hError : 0.0));
  }
  const QString ploidy = settings.ploidy == diversity::Ploidy::diploid ? QStringLiteral("diploid, Hardy–Weinberg "
                                                                                         "assumed")
                                                                       : QStringLiteral("haploid");
  // A saved figure carries its own title, without the window's note on how it is drawn.
  const QString title = figureTitle != nullptr
                            ? figureTitleHtml(*figureTitle)
                            : screenTitleHtml(QStringLiteral("Nei's gene diversity h"),
                                              QStringLiteral("mean over the loci scored, with its standard error; %1")
                                                  .arg(ploidy));
  // At least 0.01, so that the axis keeps a height when each h is 0 or there are no groups.
  QChart* chart = barChart(title,
                           QStringLiteral("h"), values, std::max(top, 0.01), populationColour(0), tooltips, false);
  new ErrorBars(chart, std::move(errors), barWidth * 0.4);
  return chart;
}

// Works as diversityChart does, without error bars. The title on screen states which rule counted
// a locus as polymorphic, because the percentages depend on it.
QChart* DiversityResultsWindow::polymorphismChart(bool tooltips, const QString* figureTitle) const {
  const diversity::DiversitySettings& settings = m_results.job.report.settings;
  std::vector<double> values;
  double top = 0.0;
  for (const ChartGroup& group : m_chartGroups) {
    values.push_back(group.percentPolymorphic);
    if (std::isfinite(group.percentPolymorphic)) top = std::max(top, group.percentPolymorphic);
  }
  const QString rule = settings.polymorphism == diversity::PolymorphismRule::anyVariation
                           ? QStringLiteral("some individuals with the band, some without")
                           : QStringLiteral("the allele frequency p from 0.05 to 0.95");
  // The axis reaches the highest percentage found, not 100, and at least 1 so that it keeps a
  // height when no locus is polymorphic.
  return barChart(figureTitle != nullptr ? figureTitleHtml(*figureTitle)
                                         : screenTitleHtml(QStringLiteral("Polymorphic loci"), rule),
                  QStringLiteral("Percent of the loci"), values, std::max(top, 1.0), populationColour(1), tooltips,
                  true);
}

QList<Figure> DiversityResultsWindow::figures() const {
  // Drawn while the window stands, so `this` may be taken. Together, each
  // chart keeps its name; the figure's title stands above both.
  const QString diversityTitle = QStringLiteral("Nei's gene diversity h");
  const QString polymorphismTitle = QStringLiteral("Polymorphic loci");
  // Takes a title and returns a function that makes the chart later. The inner lambda holds a copy
  // of the title, so the pointer it hands on is still good when the figure is painted. Tooltips
  // are off, as a painted figure has no pointer over it.
  auto diversity = [this](const QString& title) { return [this, title] { return diversityChart(false, &title); }; };
  auto polymorphism = [this](const QString& title) { return [this, title] { return polymorphismChart(false, &title); }; };
  // The painters run after this method has returned, so they capture the chart makers and the
  // titles by copy. In the first figure each chart keeps its fixed name and the title passed in
  // goes to the column; in the other two that title becomes the chart's own.
  return {{QStringLiteral("Gene diversity and polymorphic loci, one above the other"), QStringLiteral("diversityCharts"),
           QSize(1600, 1200), QStringLiteral("Genetic diversity"),
           [=](QPainter& painter, const QSizeF& size, const QString& title) {
             paintChartColumn(painter, size, {diversity(diversityTitle), polymorphism(polymorphismTitle)}, title);
           }},
          {QStringLiteral("Gene diversity h"), QStringLiteral("diversityChart"), QSize(1600, 800), diversityTitle,
           [=](QPainter& painter, const QSizeF& size, const QString& title) {
             paintChartColumn(painter, size, {diversity(title)});
           }},
          {QStringLiteral("Polymorphic loci"), QStringLiteral("polymorphismChart"), QSize(1600, 800), polymorphismTitle,
           [=](QPainter& painter, const QSizeF& size, const QString& title) {
             paintChartColumn(painter, size, {polymorphism(title)});
           }}};
}

}  // namespace velmora::ui
