// SPDX-License-Identifier: GPL-3.0-or-later
// The results windows of the three analyses, each opened as the user opens
// it (the Analysis menu, the dialog, OK): their text, Save Table and Copy
// against what velmora-amova and velmora-pcoa print for the same files and
// options, the notes of the run, the histograms, the shaded matrix and the
// scatter, population names from a labels file, and Save Figure writing PNG
// and SVG files that open at the size asked for, in the format the typed name says.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <QScreen>
#include <QtTest>
#include <cmath>
#include <map>
#include <set>

#include "analysis_test_support.h"
#include "main_window_fixture.h"
#include "ui/platform/file_dialog.h"
#include "ui/help/help_viewer.h"
#include "ui/main/main_window.h"
#include "ui/platform/message_box.h"
#include "ui/charts/pairwise_matrix_view.h"
#include "ui/analysis/pcoa_results_window.h"
#include "ui/platform/pointer.h"
#include "ui/platform/program_exit.h"
#include "runfiles/labels.h"
#include "ui/platform/settings_store.h"
#include "ui/prep/output_files_dialog.h"
#include "ui/charts/scatter_legend.h"
#include "ui/charts/scatter_points.h"
#include "ui/main/shared_settings.h"
#include "widget_lookup.h"

using velmora::testing::child;
using velmora::testing::cutText;
using velmora::testing::fileBytes;
using velmora::testing::inkOf;
using velmora::testing::ProgramRun;
using velmora::testing::resultsWindow;
using velmora::testing::RunFiles;
using velmora::testing::runProgram;
using velmora::testing::saveFigure;
using velmora::testing::sideLines;
using velmora::testing::writeBytes;
using velmora::ui::AnalysisDialog;
using velmora::ui::FileDialog;
using velmora::ui::MainWindow;
using velmora::ui::MessageBox;
using velmora::ui::ResultsWindow;

namespace {

// Runs the AMOVA, pairwise and PCoA analyses through their dialogs and holds the windows they open
// against the output of the command line programs on the same files. Each test gets a main window
// from the fixture, and runThroughTheDialog or pcoaOfARun turns files and options into a results
// window. Message boxes, file dialogs and the clipboard are shared static state: answers and paths
// are queued before the click that uses them, and the records are read after it. A modal dialog
// blocks the click that opens it, so a zero timer is armed first to work inside it.
const QString sourceDir = QStringLiteral(VELMORA_SOURCE_DIR);
// Holds the runs for the PCoA tests as well as for the AMOVA ones.
const QString amovaData = QStringLiteral(VELMORA_SOURCE_DIR "/tests/data/runs/");

// Returns the files of one of the analyses' test sets.
RunFiles testSet(const QString& name) {
  // The last entry is not a file but the start of file names: pop stands for pop1.pop, pop2.pop
  // and so on.
  return {amovaData + name + "/dist", amovaData + name + "/groups", amovaData + name + "/pop"};
}

// The options of one case: what the dialog is given, and the same as arguments of the command line.
struct Options {
  // Kept as text because it is typed into a field and passed as an argument unchanged. The fixed
  // seed lets two separate runs draw the same permutations and be compared byte for byte.
  QString permutations = "99";
  QString seed = "1";
  bool cloneCorrect = false;
  int correction = 0;  // None, Cailliez, Lingoes
  // Used only where the dialog has a box for axes; the AMOVA dialogs are given the four options
  // above instead.
  int axes = 10;
};

// Translates the options into arguments that must mean the same as what runThroughTheDialog
// enters; an option added to one side has to be added to the other.
QStringList amovaArguments(const Options& options, bool pairwise) {
  // Indexed by Options::correction, so the order must match the entries of the dialog's correction
  // list.
  static const char* const corrections[] = {"none", "cailliez", "lingoes"};
  QStringList arguments = {"--permutations", options.permutations, "--seed", options.seed, "--correction",
                           corrections[options.correction]};
  if (options.cloneCorrect) arguments << "--clone-correct";
  if (pairwise) arguments << "--pairwise";
  return arguments;
}

// Returns the chart the view named `name` in `window` shows.
QChart* chartOf(const QWidget* window, const char* name) { return child<QChartView>(window, name)->chart(); }

// Returns the points item of `chart` (failing the test without one), and the legend's entries.
const velmora::ui::ScatterPoints& pointsOf(QChart* chart) {
  const velmora::ui::ScatterPoints* points = velmora::ui::ScatterPoints::of(chart);
  // The function returns a reference and has nothing to return without points, so it ends the
  // whole program instead of failing a single check.
  if (points == nullptr) qFatal("the scatter has no points");
  return *points;
}
QStringList legendNames(QChart* chart) {
  const velmora::ui::ScatterLegend* legend = velmora::ui::ScatterLegend::of(chart);
  // An empty list lets the caller's comparison fail with a message, rather than crash on a chart
  // without a legend.
  return legend != nullptr ? legend->labels() : QStringList();
}

// Returns the title of the axis of `chart` at `alignment`.
QString axisTitle(QChart* chart, Qt::Alignment alignment) {
  // Only the bottom is told apart; any other alignment is read as the vertical axis. A chart
  // without that axis gives an empty title.
  const QList<QAbstractAxis*> axes = chart->axes(alignment == Qt::AlignBottom ? Qt::Horizontal : Qt::Vertical);
  return axes.isEmpty() ? QString() : axes.first()->titleText();
}

}  // namespace

// Lets a whole set of options be one column of the test data.
Q_DECLARE_METATYPE(Options)

class TestResultsWindows : public QObject, protected velmora::testing::MainWindowFixture {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void amovaEqualsTheCommandLine_data();
  void amovaEqualsTheCommandLine();
  void pairwiseEqualsTheCommandLine_data();
  void pairwiseEqualsTheCommandLine();
  void pcoaEqualsTheCommandLine_data();
  void pcoaEqualsTheCommandLine();
  void aLabelsFileNamesThePopulations();
  void copyKeepsEachNameInOneCell();
  void everyWindowFitsItsScreen_data();
  void everyWindowFitsItsScreen();
  // Borrows the rows of the other test, so both run over the same three analyses.
  void nothingIsCutAt1024x768_data() { everyWindowFitsItsScreen_data(); }
  void nothingIsCutAt1024x768();
  void savedFiguresOpenAtTheAskedSize_data();
  void savedFiguresOpenAtTheAskedSize();
  void theTypedNameDecidesTheFormat_data();
  void theTypedNameDecidesTheFormat();
  void savedFiguresCarryTheirTitleAlone_data();
  void savedFiguresCarryTheirTitleAlone();
  void saveFigureRemembersFormatAndSize();
  void thePcoaWindowKnowsWhoIsWho();
  void thePcoaColoursByRegion();
  void helpAndClose();

 private:
  // Runs the analysis of `dialogName` (opened by `action`) on `files` with
  // `options` through the dialog; returns its results window.
  ResultsWindow* runThroughTheDialog(const char* action, const char* dialogName, const char* windowName,
                                     const RunFiles& files, const Options& options);
  // Opens `data` (a data file with its labels beside it) and runs Make files
  // on it, then a PCoA on the files the dialog proposes: that run's.
  velmora::ui::PcoaResultsWindow* pcoaOfARun(const QString& data, int levels);
  // Checks the window's text, Save Table, Copy and notes against the command line's.
  void expectTheCommandLine(ResultsWindow* window, const QString& program, const QStringList& arguments);
};

void TestResultsWindows::initTestCase() {
  answerThePlatform();
}

// Qt Test calls this before each data row, not just once per test, so rows do not share a main
// window. If the check fails, the test body is skipped.
void TestResultsWindows::init() {
  startTest();
  QVERIFY(openMainWindow());
}

// Runs after a failed test too, so windows left open by an early return do not reach the next row.
void TestResultsWindows::cleanup() {
  closeEverything();
}

// Opens the dialog, fills it, clicks OK and waits for the results window. It returns null if the
// dialog is missing, a message box was shown, a minute passes, or a window of another name comes
// up, so callers must check before use.
ResultsWindow* TestResultsWindows::runThroughTheDialog(const char* action, const char* dialogName,
                                                       const char* windowName, const RunFiles& files,
                                                       const Options& options) {
  velmora::testing::trigger(m_window.get(), action);
  AnalysisDialog* dialog = velmora::testing::analysisDialog(m_window.get(), dialogName);
  if (dialog == nullptr) return nullptr;
  child<QLineEdit>(dialog, "distanceField")->setText(files.distance);
  child<QLineEdit>(dialog, "groupField")->setText(files.group);
  child<QLineEdit>(dialog, "populationField")->setText(files.populationBase);
  // The axes box marks the PCoA dialog, which is given no permutations, seed, clone correction or
  // distance correction.
  if (auto* axes = dialog->findChild<QSpinBox*>("axesBox")) {
    axes->setValue(options.axes);
  } else {
    child<QLineEdit>(dialog, "permutationsField")->setText(options.permutations);
    child<QLineEdit>(dialog, "seedField")->setText(options.seed);
    child<QCheckBox>(dialog, "cloneCorrectBox")->setChecked(options.cloneCorrect);
    child<QComboBox>(dialog, "correctionList")->setCurrentIndex(options.correction);
  }
  ResultsWindow* shown = nullptr;
  // Connected before OK is clicked, or a result that came at once would be missed. The cast gives
  // null for a window of another type, and the loop below then goes on waiting.
  connect(dialog, &AnalysisDialog::resultsShown, this,
          [&](QWidget* window) { shown = qobject_cast<ResultsWindow*>(window); });
  child<QPushButton>(dialog, "okButton")->click();
  QElapsedTimer waited;
  waited.start();
  while (shown == nullptr && waited.elapsed() < 60000) {
    // Any recorded message box counts as a failed run, so boxes from earlier steps have to be
    // cleared before this is called. Its text goes to the log, since the caller sees only null.
    if (!MessageBox::shown().isEmpty()) {
      qWarning("the run said: %s", qPrintable(MessageBox::shown().constFirst().text));
      return nullptr;
    }
    // Waits with the event loop running; a plain sleep would keep the signal from arriving.
    QTest::qWait(10);
  }
  // Guards against a menu action that opens another analysis's window; a null result is passed on
  // as it is.
  if (shown != nullptr && shown->objectName() != QLatin1String(windowName)) return nullptr;
  return shown;
}

// Runs the program twice, once for the text and once for the CSV, and compares the bytes with the
// window's text, saved table and clipboard. The arguments must match the options the window was
// made with. A failed check leaves only this method: the test is marked failed, but the caller
// goes on.
void TestResultsWindows::expectTheCommandLine(ResultsWindow* window, const QString& program,
                                              const QStringList& arguments) {
  const ProgramRun text = runProgram(program, arguments);
  QCOMPARE(text.status, 0);
  QCOMPARE(child<QPlainTextEdit>(window, "reportText")->toPlainText().toUtf8(), text.out);
  // The note the command line writes on its error stream stands above the tables.
  auto* notes = child<QLabel>(window, "notesLabel");
  // The program's error stream is reduced to its note lines, which the label holds joined by line
  // breaks.
  QCOMPARE(notes->text(), sideLines(text, program).join('\n'));
  // isVisibleTo asks whether the label would show with its window, so the answer does not depend
  // on the window being on the screen.
  QCOMPARE(notes->isVisibleTo(window), !text.err.isEmpty());

  const ProgramRun csv = runProgram(program, QStringList{"--csv"} + arguments);
  QCOMPARE(csv.status, 0);
  const QString saved = m_directory->filePath("table");  // ".csv" is added
  // Removes a table left by an earlier call, which would bring up the overwrite question or could
  // be mistaken for the new one.
  QFile::remove(saved + ".csv");
  FileDialog::queuePath(saved);
  child<QPushButton>(window, "saveTableButton")->click();
  QCOMPARE(fileBytes(saved + ".csv"), csv.out);
  // The last request is the one just made. Its filter list uses bars, with the CSV entry first.
  QCOMPARE(FileDialog::requests().constLast().filter, QString("CSV Files (*.csv)|*.csv|All Files (*.*)|*.*"));

  // Emptied first, so that text left from an earlier copy cannot pass for this one.
  QApplication::clipboard()->clear();
  child<QPushButton>(window, "copyButton")->click();
  QByteArray tabs = csv.out;
  // Swapping commas for tabs gives the right text only while no field holds a comma or a quote, as
  // in these numeric tables; quoted names have their own test in copyKeepsEachNameInOneCell.
  tabs.replace(',', '\t');
  QCOMPARE(QApplication::clipboard()->text().toUtf8(), tabs);
  // Also shows that neither the run nor the saving and copying raised a message box.
  QCOMPARE(MessageBox::shown().size(), 0);
}

void TestResultsWindows::amovaEqualsTheCommandLine_data() {
  QTest::addColumn<QString>("set");
  QTest::addColumn<Options>("options");
  Options three;
  // More permutations and another seed than the defaults, so that a dialog which ignored its
  // fields would give other p-values here.
  three.permutations = "999";
  three.seed = "5";
  QTest::newRow("three levels") << "three_level" << three;
  Options clones;
  clones.cloneCorrect = true;
  QTest::newRow("two levels") << "two_level" << Options();
  QTest::newRow("clone-corrected") << "clonal" << clones;
  // Without a correction the program writes a note to its error stream, so this row exercises the
  // visible label above the tables.
  QTest::newRow("not Euclidean: the note") << "non_euclidean" << Options();
  Options lingoes;
  lingoes.correction = 2;
  QTest::newRow("not Euclidean, Lingoes correction") << "non_euclidean" << lingoes;
  Options cailliez;
  cailliez.correction = 1;
  // Zero permutations leads to the branch below where the histograms are empty and their titles
  // say so.
  cailliez.permutations = "0";
  QTest::newRow("Cailliez correction, no permutations") << "non_euclidean" << cailliez;
}

// Compares the window with the program first, then takes the observed values from a further CSV
// run and looks for them in the histograms.
void TestResultsWindows::amovaEqualsTheCommandLine() {
  QFETCH(QString, set);
  QFETCH(Options, options);
  const RunFiles files = testSet(set);
  ResultsWindow* window = runThroughTheDialog("amovaAction", "amovaDialog", "amovaResultsWindow", files, options);
  QVERIFY(window != nullptr);
  QVERIFY(window->isWindow());
  // The title names the three inputs by their last path parts, as testSet() sets them.
  QVERIFY(window->windowTitle().startsWith("AMOVA: dist, groups, pop ("));
  expectTheCommandLine(window, "velmora-amova", amovaArguments(options, false) + files.operands());

  // One histogram per statistic of the CSV: its bars hold every permutation,
  // its red line stands at the observed value.
  const ProgramRun csv = runProgram("velmora-amova", QStringList{"--csv"} + amovaArguments(options, false) + files.operands());
  // Keeps what follows the header of the statistics table, one line per statistic. Should the
  // header ever read differently, the list would be empty and the count below would not match the
  // histograms.
  const QStringList statistics = QString::fromUtf8(csv.out).section("statistic,value,p_value,permutations\n", 1).split('\n', Qt::SkipEmptyParts);
  const QList<QChartView*> histograms = child<QWidget>(window, "histograms")->findChildren<QChartView*>();
  QCOMPARE(histograms.size(), statistics.size());
  const int64_t permutations = options.permutations.toLongLong();
  for (QChartView* view : histograms) {
    const QList<QAbstractSeries*> series = view->chart()->series();
    // With no permutations there is no distribution to draw, so neither bars nor line may exist;
    // reading series[0] further down would fail.
    if (permutations == 0) {
      QVERIFY(series.isEmpty());
      QVERIFY(view->chart()->title().contains("not tested"));
      continue;
    }
    QCOMPARE(series.size(), 2);
    const QList<QPointF> outline = qobject_cast<QAreaSeries*>(series[0])->upperSeries()->points();
    double counted = 0.0;
    // The outline has four points for each bar, and the second of each four carries the height.
    // Adding y at positions 1, 5, 9 and so on counts each bar once, and the sum must be the number
    // of permutations, such as 999 in the first row.
    for (qsizetype i = 1; i < outline.size(); i += 4) counted += outline[i].y();
    QCOMPARE(counted, static_cast<double>(permutations));
    const QList<QPointF> observed = qobject_cast<QLineSeries*>(series[1])->points();
    QCOMPARE(observed.size(), 2);
    // Equal x at both ends makes the line vertical.
    QCOMPARE(observed[0].x(), observed[1].x());
    // Histograms and CSV lines are matched by position, so the views must come in the order of the
    // statistics. The second column is the observed value.
    const QString value = statistics[histograms.indexOf(view)].section(',', 1, 1);
    // QCOMPARE allows doubles only a tiny relative difference, so the CSV has to carry the value
    // at nearly full precision.
    QCOMPARE(observed[0].x(), value.toDouble());
    QVERIFY(view->chart()->title().contains(QString("%1 permutations").arg(permutations)));
  }
}

void TestResultsWindows::pairwiseEqualsTheCommandLine_data() {
  QTest::addColumn<QString>("set");
  QTest::addColumn<Options>("options");
  Options eleven;
  // Differs from the defaults in count and seed; 199 permutations also need a third decimal in the
  // p-values checked below.
  eleven.permutations = "199";
  eleven.seed = "9";
  QTest::newRow("eleven populations in two blocks") << "larger" << eleven;
  Options clones;
  clones.cloneCorrect = true;
  QTest::newRow("clone-corrected") << "clonal" << clones;
  QTest::newRow("not Euclidean") << "non_euclidean" << Options();
}

// Compares the window as a whole with the program, then reads one cell of the matrix in detail
// against the first pair of the CSV.
void TestResultsWindows::pairwiseEqualsTheCommandLine() {
  QFETCH(QString, set);
  QFETCH(Options, options);
  const RunFiles files = testSet(set);
  ResultsWindow* window =
      runThroughTheDialog("pairwiseAction", "pairwiseDialog", "pairwiseResultsWindow", files, options);
  QVERIFY(window != nullptr);
  expectTheCommandLine(window, "velmora-amova", amovaArguments(options, true) + files.operands());

  // The cells name both populations with Phi_PT and p, as the CSV gives them
  // (population_1,name_1,population_2,name_2,phi_pt,p_value,p_adjusted,permutations).
  const ProgramRun csv = runProgram("velmora-amova", QStringList{"--csv"} + amovaArguments(options, true) + files.operands());
  // Element 1 is the first pair, below the header. value() gives an empty string if there is no
  // such line, and the count of fields then fails.
  const QStringList first = QString::fromUtf8(csv.out).split('\n').value(1).split(',');
  QCOMPARE(first.size(), 8);
  auto* matrix = child<velmora::ui::PairwiseMatrixView>(window, "pairwiseMatrix");
  // Row 1, column 0 is the second population against the first, the pair that the first CSV line
  // describes.
  const QString below = matrix->cellText(1, 0);
  QVERIFY2(below.startsWith(QString("Phi_PT of %1 and %2: ").arg(first[0], first[2])), qPrintable(below));
  // The p-value as it is, and adjusted as the matrix of the text shows it.
  if (options.permutations != "0") {
    // As many decimals as a step of 1 / (permutations + 1) needs. For 199 the logarithm of 200 is
    // 2.3, rounded up to 3, which shows 0.005; for 99 it is exactly 2, which shows 0.01.
    const int decimals = static_cast<int>(std::ceil(std::log10(options.permutations.toDouble() + 1.0)));
    QVERIFY2(below.contains(QString("(p = %1, Holm-adjusted p = %2, ").arg(first[5].toDouble(), 0, 'f', decimals)
                                .arg(first[6].toDouble(), 0, 'f', decimals)),
             qPrintable(below));
  }
  // The matrix is symmetric for its readers: the cell across the diagonal gives the same text.
  QCOMPARE(matrix->cellText(0, 1), below);
  QVERIFY(below.contains(QString("%1 permutations").arg(options.permutations)));
  // A population is not compared with itself, so the diagonal has no text.
  QCOMPARE(matrix->cellText(0, 0), QString());
}

void TestResultsWindows::pcoaEqualsTheCommandLine_data() {
  QTest::addColumn<QString>("set");
  QTest::addColumn<int>("axes");
  QTest::newRow("three levels") << "three_level" << 10;
  QTest::newRow("eleven populations, three axes") << "larger" << 3;
  // With a matrix that is not Euclidean some eigenvalues are negative, so it matters what the
  // percents are taken of; the window has to agree with the program.
  QTest::newRow("not Euclidean: the percents are of the trace") << "non_euclidean" << 4;
  // A single axis leaves nothing for the vertical direction, and the scatter has to say so in
  // place of a title.
  QTest::newRow("one axis") << "two_level" << 1;
}

// Checks one scatter against three sources: the CSV for the axes, the text for the number of
// points, and the population files for the count behind each point.
void TestResultsWindows::pcoaEqualsTheCommandLine() {
  QFETCH(QString, set);
  QFETCH(int, axes);
  const RunFiles files = testSet(set);
  Options options;
  options.axes = axes;
  auto* window = qobject_cast<velmora::ui::PcoaResultsWindow*>(
      runThroughTheDialog("pcoaAction", "pcoaDialog", "pcoaResultsWindow", files, options));
  QVERIFY(window != nullptr);
  const QStringList arguments = QStringList{"--axes", QString::number(axes)} + files.operands();
  expectTheCommandLine(window, "velmora-pcoa", arguments);

  // The eigenvalues and percents of the CSV, in the axis lists, the axis titles and the bars.
  const ProgramRun csv = runProgram("velmora-pcoa", QStringList{"--csv"} + arguments);
  QStringList percents;
  // The first line is the header, and the blank line after the eigenvalues ends the loop before
  // the table of coordinates.
  for (const QString& line : QString::fromUtf8(csv.out).split('\n').mid(1)) {
    if (line.isEmpty()) break;
    // Column 0 is the axis number and column 2 its percent, shown with one decimal. The same
    // string must appear in the lists and as an axis title.
    percents << QString("Axis %1 (%2 %)").arg(line.section(',', 0, 0)).arg(line.section(',', 2, 2).toDouble(), 0, 'f', 1);
  }
  auto* xAxis = child<QComboBox>(window, "xAxisList");
  auto* yAxis = child<QComboBox>(window, "yAxisList");
  QStringList listed;
  for (int i = 0; i < xAxis->count(); ++i) listed << xAxis->itemText(i);
  QCOMPARE(listed, percents);
  QChart* scatter = chartOf(window, "scatterView");
  QCOMPARE(axisTitle(scatter, Qt::AlignBottom), percents[0]);
  // With one axis percents[1] does not exist, so the size is tested before it is read.
  QCOMPARE(axisTitle(scatter, Qt::AlignLeft), percents.size() > 1 ? percents[1] : QString("(one axis only)"));
  // One bar set holds a bar for each axis listed.
  QCOMPARE(qobject_cast<QBarSeries*>(chartOf(window, "eigenvalueView")->series().constFirst())->barSets().first()->count(),
           percents.size());

  // A point per fingerprint and population that carries it, a legend entry per population.
  const ProgramRun text = runProgram("velmora-pcoa", arguments);
  int carried = 0;
  int fingerprints = 0;
  QSet<QString> populations;
  bool inList = false;
  for (const QString& line : QString::fromUtf8(text.out).split('\n')) {
    // The list of fingerprints starts after this heading and ends at the next blank line. Lines in
    // other parts of the report are passed over.
    if (line.startsWith("Fingerprint ") && line.contains("Populations")) {
      inList = true;
      continue;
    }
    if (inList && line.trimmed().isEmpty()) break;
    if (!inList) continue;
    ++fingerprints;
    // The carriers start at character 25, after the fixed columns, separated by commas. A line
    // that ends in "1, 3" adds one fingerprint and two points, one for each population.
    const QStringList carriers = line.mid(25).split(',');
    carried += static_cast<int>(carriers.size());
    for (const QString& carrier : carriers) populations << carrier.trimmed();
  }
  // Without a match for the heading both totals would stay 0; this stops the test before an empty
  // scatter could agree with them.
  QVERIFY(fingerprints > 0);
  const velmora::ui::ScatterPoints& points = pointsOf(scatter);
  QCOMPARE(static_cast<int>(points.points().size()), carried);
  const QList<velmora::ui::ScatterLegend::Entry> legend = velmora::ui::ScatterLegend::of(scatter)->entries();
  // The set holds each population once however many fingerprints it carries, so its size is the
  // number of legend entries to expect.
  QCOMPARE(legend.size(), populations.size());
  QVERIFY(legend.constFirst().label.startsWith("Population "));

  // Each point is a fingerprint of a population file, with its count there
  // (its tooltip says which), sized by it: the area grows with the count up
  // to a largest diameter. The populations come in ascending order, each in
  // its legend entry's colours and largest first, so that small points stay
  // visible over large ones.
  std::map<std::pair<int, int>, int> counts;  // (population, fingerprint) -> individuals, from the files
  // The files are numbered from 1 without gaps, and the first number that cannot be opened ends
  // the loop.
  for (int population = 1;; ++population) {
    QFile file(files.populationBase + QString::number(population) + ".pop");
    if (!file.open(QIODevice::ReadOnly)) break;
    // The first line of a population file is not a count and is skipped.
    const QStringList lines = QString::fromLatin1(file.readAll()).split('\n', Qt::SkipEmptyParts).mid(1);
    for (const QString& line : lines) {
      // simplified() reduces runs of blanks to one, so aligned columns split into exactly two
      // fields: fingerprint and count.
      const QStringList fields = line.simplified().split(' ');
      // A count of 0 means the population lacks the fingerprint, and such a pair gets no point.
      if (fields.size() == 2 && fields[1].toInt() > 0) counts[{population, fields[0].toInt()}] = fields[1].toInt();
    }
  }
  // Two independent sources, the report and the population files, must agree on the number of
  // points before either is used to judge the scatter.
  QCOMPARE(static_cast<int>(counts.size()), carried);
  // The captures are the fingerprint number and the count in this population; the total after "of"
  // is matched but not kept.
  static const QRegularExpression tipStart("^Fingerprint (\\d+): (\\d+) of \\d+ individuals in ");
  std::set<std::pair<int, int>> seen;
  int legendIndex = -1;
  int32_t lastPopulation = 0;
  for (std::size_t i = 0; i < points.points().size(); ++i) {
    const velmora::ui::ScatterPoints::Point& point = points.points()[i];
    const QString pointTip = window->pointText(point.row, point.population);
    const QRegularExpressionMatch match = tipStart.match(pointTip);
    QVERIFY2(match.hasMatch(), qPrintable(pointTip));
    const std::pair<int, int> key{point.population, match.captured(1).toInt()};
    // The pair must exist in the files and must not have come up before. As the number of points
    // equals the number of pairs, passing for all points means that none is missing.
    QVERIFY2(counts.count(key) == 1 && seen.insert(key).second, qPrintable(pointTip));
    QCOMPARE(point.count, static_cast<int64_t>(counts[key]));
    QCOMPARE(match.captured(2).toLongLong(), point.count);
    QVERIFY2(pointTip.contains(QString("\nIn ")) &&
                 pointTip.contains(QString("Population %1 (%2)").arg(point.population).arg(point.count)),
             qPrintable(pointTip));
    // The diameter grows with the square root, so the area follows the count: 1 individual gives
    // 7, 4 give 14. From 33 on the formula passes 40 and the limit applies.
    QCOMPARE(point.diameter, std::min(40.0, 7.0 * std::sqrt(static_cast<double>(point.count))));
    // A change of population moves on to the next legend entry, which works because the points of
    // one population stand together.
    if (i == 0 || point.population != lastPopulation) {
      QVERIFY(i == 0 || point.population > lastPopulation);
      lastPopulation = point.population;
      ++legendIndex;
    } else {
      // Points are drawn in list order, so a count that rose within a population would put a large
      // point over a smaller one.
      QVERIFY(point.count <= points.points()[i - 1].count);
    }
    QVERIFY(legendIndex < legend.size());
    QCOMPARE(point.fill, legend[legendIndex].fill);
    QCOMPARE(point.border, legend[legendIndex].border);
  }

  // The pointer on a point shows its tooltip; where several overlap, the one drawn on top.
  const std::size_t top = points.points().size() - 1;
  const velmora::ui::ScatterPoints::Point& last = points.points()[top];
  // The last point is drawn last and thus lies on top, so asking at its centre must give it even
  // where others overlap.
  QCOMPARE(points.pointAt(points.positionOf(top)), static_cast<int>(top));
  QCOMPARE(points.toolTipAt(points.positionOf(top)), window->pointText(last.row, last.population));
  // Just outside the plot area no point can answer, so the text is empty.
  QCOMPARE(points.toolTipAt(scatter->plotArea().topLeft() - QPointF(5, 5)), QString());
  // The pointer moved there gives the item that tooltip, which the view
  // shows once the pointer rests; off the points, none.
  auto* view = child<QChartView>(window, "scatterView");
  // Converts a position on the chart to the view's pixels and sends the viewport a mouse move
  // without buttons, so the test does not depend on where the real pointer is.
  auto movePointer = [&](const QPointF& onChart) {
    const QPoint at = view->mapFromScene(scatter->mapToScene(onChart));
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(view->viewport()->mapToGlobal(at)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    // Sent, not posted: the tooltip is already set when the call returns.
    QApplication::sendEvent(view->viewport(), &move);
  };
  movePointer(points.positionOf(top));
  QCOMPARE(points.toolTip(), window->pointText(last.row, last.population));
  movePointer(scatter->plotArea().topLeft() + QPointF(1, 1));
  QCOMPARE(points.toolTip(), QString());
  // Placed by the axes: the least and most coordinates lie inside the plot, in the order of their values.
  for (std::size_t i = 0; i < points.points().size(); ++i) {
    QVERIFY(scatter->plotArea().contains(points.positionOf(i)));
    // Compares the order on the screen with the order of the values, taking the first point as the
    // reference, so the test needs no knowledge of the axis range.
    QCOMPARE(points.positionOf(i).x() < points.positionOf(0).x(),
             points.points()[i].value.x() < points.points()[0].value.x());
    // Pixel rows count downwards, so a smaller value must have a larger y; that is why the two
    // signs differ here and not for x.
    QCOMPARE(points.positionOf(i).y() > points.positionOf(0).y(),
             points.points()[i].value.y() < points.points()[0].value.y());
  }

  // Another vertical axis: the scatter follows.
  if (percents.size() > 2) {
    // Index 2 is the third axis, which exists only if more than two were listed.
    yAxis->setCurrentIndex(2);
    // Asks the view for its chart again, so the check holds whether the window changes the chart
    // or puts in a new one.
    QCOMPARE(axisTitle(chartOf(window, "scatterView"), Qt::AlignLeft), percents[2]);
  }
}

// Imports a small table with named populations, runs all three analyses with its labels file in
// the settings, then spoils that file and runs the PCoA once more.
void TestResultsWindows::aLabelsFileNamesThePopulations() {
  // A data set imported with its names: the labels file of the document.
  QByteArray table = "ind,pop,m1,m2,m3,m4,m5,m6\n";
  const char* const names[] = {"North Ridge", "South Bank", "East Fen"};
  // Names are dealt out in turn, so each of the three populations gets six of the 18 individuals,
  // and they are numbered in the order they first appear.
  for (int i = 0; i < 18; ++i) {
    table += "i" + QByteArray::number(i) + "," + names[i % 3];
    // A fixed formula in place of random markers keeps the data the same on each run. Individual 0
    // reads 1,0,1,0,0,1: for marker 1 the remainder is 3, giving 0, and for marker 2 it is 1,
    // giving 1.
    for (int m = 0; m < 6; ++m) table += ((i * 7 + m * 3 + (i % 3) * m) % 5 < 2) ? ",1" : ",0";
    table += "\n";
  }
  QVERIFY(writeBytes(m_directory->filePath("named.csv"), table));
  const QString labels = m_directory->filePath("named.labels.csv");
  // The conversion writes two files, the numeric data and the labels that tie its numbers to the
  // names.
  const ProgramRun imported = runProgram("velmora-convert", {"--from", "csv", "--labels", labels,
                                                             m_directory->filePath("named.csv"),
                                                             m_directory->filePath("named.dat")});
  QCOMPARE(imported.status, 0);
  const RunFiles files = velmora::testing::prepareRun(m_directory->filePath("named.dat"), 2, m_directory->filePath("run"));
  QVERIFY(!files.distance.isEmpty());
  // Set before the dialogs are opened; the windows take the names from this settings entry, not
  // from the run's files.
  m_settings.labelsFilePath = labels;

  Options options;
  ResultsWindow* amova = runThroughTheDialog("amovaAction", "amovaDialog", "amovaResultsWindow", files, options);
  QVERIFY(amova != nullptr);
  // The text names them as --labels does; the CSV stays numeric (as expectTheCommandLine checks).
  const ProgramRun text = runProgram("velmora-amova", QStringList{"--labels", labels} + amovaArguments(options, false) + files.operands());
  QCOMPARE(child<QPlainTextEdit>(amova, "reportText")->toPlainText().toUtf8(), text.out);
  // Equal texts alone would also pass if both lacked the names, so one is looked for.
  QVERIFY(text.out.contains("North Ridge"));

  ResultsWindow* pairwise = runThroughTheDialog("pairwiseAction", "pairwiseDialog", "pairwiseResultsWindow", files, options);
  QVERIFY(pairwise != nullptr);
  // The cell in row 1 concerns population 2, which is South Bank.
  QVERIFY(child<velmora::ui::PairwiseMatrixView>(pairwise, "pairwiseMatrix")->cellText(1, 0).contains("South Bank"));
  const ProgramRun pairwiseText = runProgram("velmora-amova", QStringList{"--labels", labels} + amovaArguments(options, true) + files.operands());
  QCOMPARE(child<QPlainTextEdit>(pairwise, "reportText")->toPlainText().toUtf8(), pairwiseText.out);

  auto* pcoa = qobject_cast<velmora::ui::PcoaResultsWindow*>(
      runThroughTheDialog("pcoaAction", "pcoaDialog", "pcoaResultsWindow", files, options));
  QVERIFY(pcoa != nullptr);
  const ProgramRun pcoaText = runProgram("velmora-pcoa", QStringList{"--labels", labels} + files.operands());
  QCOMPARE(child<QPlainTextEdit>(pcoa, "reportText")->toPlainText().toUtf8(), pcoaText.out);
  // The legend puts the number before the name, so that entries can still be matched with the
  // numeric tables.
  QCOMPARE(legendNames(chartOf(pcoa, "scatterView")), QStringList({"1 North Ridge", "2 South Bank", "3 East Fen"}));
  QVERIFY(pcoa->pointText(0, 1).contains("1 North Ridge"));
  // The labels were read without trouble, so there is nothing to note.
  QVERIFY(!child<QLabel>(pcoa, "notesLabel")->isVisibleTo(pcoa));

  // A labels file that cannot be read costs the names, not the analysis; the window says why.
  QVERIFY(writeBytes(labels, "not,a,labels,file\n"));
  auto* numbered = qobject_cast<velmora::ui::PcoaResultsWindow*>(
      runThroughTheDialog("pcoaAction", "pcoaDialog", "pcoaResultsWindow", files, options));
  QVERIFY(numbered != nullptr);
  // The earlier window keeps its names; the new run opens a window of its own.
  QVERIFY(numbered != pcoa);
  // Run without the labels option: the report has to be exactly what someone without names would
  // get.
  const ProgramRun plain = runProgram("velmora-pcoa", files.operands());
  QCOMPARE(child<QPlainTextEdit>(numbered, "reportText")->toPlainText().toUtf8(), plain.out);
  const QString note = child<QLabel>(numbered, "notesLabel")->text();
  // The note includes the path, so that the user can tell which file to mend. The reason after it
  // is not compared.
  QVERIFY2(note.startsWith("The population names could not be read (" + labels), qPrintable(note));
  QVERIFY(child<QLabel>(numbered, "notesLabel")->isVisibleTo(numbered));
}

void TestResultsWindows::copyKeepsEachNameInOneCell() {
  // The pairwise table quotes a name with a comma; the clipboard's cells are split by tabs alone.
  const std::string csv = "population_1,name_1,population_2,name_2,phi_pt\n"
                          "1,\"Creek, lower\",2,\"Say \"\"two\"\"\",0.25\n"
                          "1,\"Creek, lower\",3,,NA\n";
  // A comma is an ordinary character between tabs, so "Creek, lower" loses its quotes. A field
  // that contains quotes keeps them doubled and enclosed, and an empty field stays as two tabs in
  // a row.
  QCOMPARE(ResultsWindow::tabSeparated(csv), QString("population_1\tname_1\tpopulation_2\tname_2\tphi_pt\n"
                                                     "1\tCreek, lower\t2\t\"Say \"\"two\"\"\"\t0.25\n"
                                                     "1\tCreek, lower\t3\t\tNA\n"));
}

void TestResultsWindows::everyWindowFitsItsScreen_data() {
  QTest::addColumn<int>("analysis");  // 0 AMOVA, 1 pairwise, 2 PCoA
  QTest::newRow("AMOVA") << 0;
  QTest::newRow("pairwise") << 1;
  QTest::newRow("PCoA") << 2;
}

void TestResultsWindows::everyWindowFitsItsScreen() {
  // The offscreen screen is 800 x 600, smaller than the windows would be:
  // they shrink to it, so that their buttons stay within reach.
  QFETCH(int, analysis);
  // The three arrays run in parallel: one index picks the menu action, the dialog and the window
  // of the same analysis.
  const char* const actions[] = {"amovaAction", "pairwiseAction", "pcoaAction"};
  const char* const dialogs[] = {"amovaDialog", "pairwiseDialog", "pcoaDialog"};
  const char* const windows[] = {"amovaResultsWindow", "pairwiseResultsWindow", "pcoaResultsWindow"};
  ResultsWindow* window =
      runThroughTheDialog(actions[analysis], dialogs[analysis], windows[analysis], testSet("three_level"), Options());
  QVERIFY(window != nullptr);
  // The available size leaves out panels and docks, so it is the space a window can really use.
  const QSize room = window->screen()->availableSize();
  QVERIFY2(window->width() <= room.width() && window->height() <= room.height(),
           qPrintable(QString("%1 x %2 on %3 x %4").arg(window->width()).arg(window->height()).arg(room.width())
                          .arg(room.height())));
}

// At the size a window takes on a screen of 1024 x 768, no chart cuts a
// text short (Qt Charts ends a cut axis title or label with "...").
void TestResultsWindows::nothingIsCutAt1024x768() {
  QFETCH(int, analysis);
  const char* const actions[] = {"amovaAction", "pairwiseAction", "pcoaAction"};
  const char* const dialogs[] = {"amovaDialog", "pairwiseDialog", "pcoaDialog"};
  const char* const windows[] = {"amovaResultsWindow", "pairwiseResultsWindow", "pcoaResultsWindow"};
  // Three sets, because the length of titles and labels depends on the data: a layout that holds
  // for one may cut the text of another.
  for (const QString& set : {QStringLiteral("three_level"), QStringLiteral("non_euclidean"), QStringLiteral("larger")}) {
    ResultsWindow* window = runThroughTheDialog(actions[analysis], dialogs[analysis], windows[analysis], testSet(set), Options());
    QVERIFY(window != nullptr);
    // Gives 1008 x 720, a little less than the screen itself. Resizing by hand is needed because
    // the test's own screen is smaller than the one in question.
    window->resize(1024 - 16, 768 - 48);
    // Lets the layouts and charts take up the new size before their texts are measured.
    QCoreApplication::processEvents();
    for (QChartView* view : window->findChildren<QChartView*>()) {
      // A view squeezed to no height would have no text to cut and would pass the next check
      // unseen.
      QVERIFY(view->height() > 0);
      const QString cut = cutText(view);
      // The message names the data set, the view and the shortened text, since one row covers many
      // charts.
      QVERIFY2(cut.isEmpty(), qPrintable(QString("%1, %2: %3").arg(set, view->objectName(), cut)));
    }
    const velmora::ui::ScatterLegend* legend =
        window->findChild<QChartView*>("scatterView") != nullptr ? velmora::ui::ScatterLegend::of(chartOf(window, "scatterView")) : nullptr;
    // A legend that reached past the right edge would lose the ends of its names without any dots
    // to show it.
    if (legend != nullptr) QVERIFY(legend->geometry().right() <= chartOf(window, "scatterView")->geometry().width());
    window->close();
  }
}

void TestResultsWindows::savedFiguresOpenAtTheAskedSize_data() {
  QTest::addColumn<int>("analysis");  // 0 AMOVA, 1 pairwise, 2 PCoA
  QTest::addColumn<int>("figure");
  QTest::addColumn<QString>("name");  // the figure's name in the list
  QTest::addColumn<QSize>("size");
  QTest::newRow("AMOVA, the histograms side by side") << 0 << 0 << "Every histogram, side by side" << QSize(2400, 900);
  // Figure 0 is all histograms together and the single ones follow from 1, so 3 is the third
  // statistic. The small size shows that a figure is laid out anew rather than scaled down.
  QTest::newRow("AMOVA, Phi_CT alone, small") << 0 << 3 << "Phi_CT histogram" << QSize(500, 400);
  // Odd numbers, so that a size rounded to some step or swapped between width and height would be
  // noticed.
  QTest::newRow("pairwise matrix") << 1 << 0 << "Pairwise Phi_PT matrix" << QSize(1234, 987);
  QTest::newRow("PCoA scatter") << 2 << 0 << "Scatter of axes 1 and 2" << QSize(1600, 1200);
  QTest::newRow("PCoA eigenvalues, tall") << 2 << 1 << "Eigenvalues" << QSize(700, 1500);
}

// Looks at the list and cancels, then saves the figure as PNG and as SVG at the size asked for,
// and at last tries to save over the existing PNG with both answers.
void TestResultsWindows::savedFiguresOpenAtTheAskedSize() {
  QFETCH(int, analysis);
  QFETCH(int, figure);
  QFETCH(QString, name);
  QFETCH(QSize, size);
  const RunFiles files = testSet("three_level");
  const char* const actions[] = {"amovaAction", "pairwiseAction", "pcoaAction"};
  const char* const dialogs[] = {"amovaDialog", "pairwiseDialog", "pcoaDialog"};
  const char* const windows[] = {"amovaResultsWindow", "pairwiseResultsWindow", "pcoaResultsWindow"};
  ResultsWindow* window = runThroughTheDialog(actions[analysis], dialogs[analysis], windows[analysis], files, Options());
  QVERIFY(window != nullptr);

  // The list offers the figure under its name, at a size of its own.
  QString listed;
  // Has to be armed before the button is clicked, because the click does not return until the
  // dialog is closed.
  QTimer::singleShot(0, this, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) return;
    listed = child<QComboBox>(modal, "figureList")->itemText(figure);
    child<QPushButton>(modal, "cancelButton")->click();
  });
  child<QPushButton>(window, "saveFigureButton")->click();
  QCOMPARE(listed, name);
  QCOMPARE(FileDialog::requests().size(), 0);  // cancelled before the file was asked for

  const QString png = m_directory->filePath("figure.png");
  // The arguments after the window are the figure's index, the format (0 for PNG, 1 for SVG), the
  // size and the path.
  saveFigure(window, figure, 0, size, png);
  const QImage image(png);
  QCOMPARE(image.size(), size);
  // On white, and nothing cut at the edges: the outermost pixels are all white.
  for (int x = 0; x < size.width(); ++x) {
    QCOMPARE(image.pixel(x, 0), qRgb(255, 255, 255));
    QCOMPARE(image.pixel(x, size.height() - 1), qRgb(255, 255, 255));
  }
  for (int y = 0; y < size.height(); ++y) {
    QCOMPARE(image.pixel(0, y), qRgb(255, 255, 255));
    QCOMPARE(image.pixel(size.width() - 1, y), qRgb(255, 255, 255));
  }
  // The share of drawn pixels rules out both an empty picture and one filled solid, which the
  // white edges alone would not.
  const double ink = inkOf(image);
  QVERIFY2(ink > 0.01 && ink < 0.9, qPrintable(QString::number(ink)));

  // The name without its extension gets the format's.
  saveFigure(window, figure, 1, size, m_directory->filePath("drawing"));
  const QString svg = m_directory->filePath("drawing.svg");
  QSvgRenderer renderer(svg);
  QVERIFY(renderer.isValid());
  // The default size is the one the SVG itself states, so a viewer opens it at the size asked for.
  QCOMPARE(renderer.defaultSize(), size);
  QImage drawn(size, QImage::Format_RGB32);
  // Starts from black, so a white corner can only come from a background in the drawing.
  drawn.fill(Qt::black);
  {
    // The inner block ends the painter before the pixels are read, as the image should not be in
    // use by a painter then.
    QPainter painter(&drawn);
    renderer.render(&painter);
  }
  QCOMPARE(drawn.pixel(0, 0), qRgb(255, 255, 255));  // on white, not on nothing
  QVERIFY(inkOf(drawn) > 0.01);
  QCOMPARE(FileDialog::requests().constLast().filter, QString("SVG Images (*.svg)|*.svg|All Files (*.*)|*.*"));

  // An existing file is replaced only after Yes.
  const QByteArray before = fileBytes(png);
  // Queued before the save, since in test mode the overwrite question is answered at once.
  MessageBox::queueAnswer(MessageBox::Answer::no);
  saveFigure(window, figure, 0, QSize(300, 200), png);
  QCOMPARE(MessageBox::shown().constLast().text, QString("Overwrite existing file?"));
  // Compares the contents, not just the existence: after No, not a byte may differ.
  QCOMPARE(fileBytes(png), before);
  MessageBox::queueAnswer(MessageBox::Answer::yes);
  saveFigure(window, figure, 0, QSize(300, 200), png);
  // The new size differs from the first, so it proves that the file was really written again.
  QCOMPARE(QImage(png).size(), QSize(300, 200));
}

void TestResultsWindows::theTypedNameDecidesTheFormat_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<int>("chosen");  // in the Save Figure dialog: 0 PNG, 1 SVG
  QTest::addColumn<QString>("written");
  QTest::addColumn<bool>("svg");
  // An ending of .png or .svg, in any mixture of capitals, decides the format over the one chosen
  // in the dialog, and the name is kept as typed.
  QTest::newRow(".svg under PNG") << "figure.svg" << 0 << "figure.svg" << true;
  QTest::newRow(".png under SVG") << "figure.png" << 1 << "figure.png" << false;
  QTest::newRow(".SVG in capitals") << "FIGURE.SVG" << 0 << "FIGURE.SVG" << true;
  QTest::newRow(".Png mixed") << "Figure.Png" << 1 << "Figure.Png" << false;
  QTest::newRow("no extension, PNG") << "figure" << 0 << "figure.png" << false;
  QTest::newRow("no extension, SVG") << "figure" << 1 << "figure.svg" << true;
  // An ending that is not one of the two counts as part of the name, so the chosen format's is
  // added after it. The same rule turns run.v2 into run.v2.svg.
  QTest::newRow("another extension keeps it") << "figure.jpg" << 0 << "figure.jpg.png" << false;
  QTest::newRow("a dot inside the name") << "run.v2" << 1 << "run.v2.svg" << true;
  // The dot already there is used, so the result is figure.png and not figure..png.
  QTest::newRow("a trailing dot") << "figure." << 0 << "figure.png" << false;
}

void TestResultsWindows::theTypedNameDecidesTheFormat() {
  QFETCH(QString, typed);
  QFETCH(int, chosen);
  QFETCH(QString, written);
  QFETCH(bool, svg);
  ResultsWindow* window = runThroughTheDialog("pcoaAction", "pcoaDialog", "pcoaResultsWindow", testSet("two_level"), Options());
  QVERIFY(window != nullptr);
  const QDir folder(m_directory->path());
  saveFigure(window, 0, chosen, QSize(300, 200), folder.filePath(typed));
  // Compares the whole list of files, so a second file under another name would fail as well; it
  // relies on a folder with nothing else in it.
  QCOMPARE(folder.entryList(QDir::Files), QStringList{written});
  const QByteArray bytes = fileBytes(folder.filePath(written));
  if (svg) {
    // Looks at the contents, because a PNG under a name ending in .svg would pass a test of the
    // name alone.
    QVERIFY2(bytes.left(256).contains("<svg"), bytes.left(64).constData());
    QSvgRenderer renderer(bytes);
    QCOMPARE(renderer.defaultSize(), QSize(300, 200));
  } else {
    // These are the first four bytes of the PNG signature; the hex escape ends before the P, which
    // is not a hex digit.
    QVERIFY2(bytes.startsWith("\x89PNG"), bytes.left(8).toHex().constData());
    QCOMPARE(QImage::fromData(bytes).size(), QSize(300, 200));
  }
  QVERIFY(MessageBox::shown().isEmpty());

  // The next Save As starts with the name of the file written.
  QTimer::singleShot(0, this, [] {
    if (QWidget* modal = QApplication::activeModalWidget()) child<QPushButton>(modal, "okButton")->click();
  });
  // Ends the file dialog without a path; it is still recorded as a request, with the name it
  // started from, and that is all this step needs.
  FileDialog::queueCancel();
  child<QPushButton>(window, "saveFigureButton")->click();
  QCOMPARE(FileDialog::requests().constLast().fileName, folder.filePath(written));
}

void TestResultsWindows::savedFiguresCarryTheirTitleAlone_data() {
  QTest::addColumn<int>("analysis");  // 0 AMOVA, 1 pairwise, 2 PCoA
  QTest::addColumn<int>("figure");
  // Null and empty differ on purpose: null leaves the proposed title alone, while an empty one
  // clears it.
  QTest::addColumn<QString>("title");      // typed into the dialog; null: the one proposed
  QTest::addColumn<QString>("proposed");   // the title the dialog proposes
  QTest::addColumn<QStringList>("drawn");  // texts the drawing holds
  QTest::addColumn<QStringList>("left");   // texts of the window's title that it leaves out
  const QStringList scatterNote{"a point per fingerprint", "its area by individuals"};
  QTest::newRow("PCoA scatter, its title") << 2 << 0 << QString() << "Principal coordinates of 45 individuals"
                                           << QStringList{"Principal coordinates of 45 individuals"} << scatterNote;
  QTest::newRow("PCoA scatter, a title of one's own")
      << 2 << 0 << "Figure 2. Ordination of the Aeut samples" << "Principal coordinates of 45 individuals"
      << QStringList{"Figure 2. Ordination of the Aeut samples"}
      << (QStringList{"Principal coordinates"} + scatterNote);
  // With no title the drawing still has texts to find, and the axis title proves that the search
  // looked at a real figure.
  QTest::newRow("PCoA scatter, no title") << 2 << 0 << "" << "Principal coordinates of 45 individuals"
                                          << QStringList{"Axis 1"} << (QStringList{"Principal coordinates"} + scatterNote);
  QTest::newRow("eigenvalues") << 2 << 1 << "Eigenvalues of Aeut" << "Eigenvalues"
                               << QStringList{"Eigenvalues of Aeut"} << QStringList{"axes kept"};
  // Only the start of the proposal is given, as the value of the statistic follows it. The text "=
  // " must be absent from the drawing, because the typed title replaces the value too.
  QTest::newRow("a histogram") << 0 << 1 << "Fig. 3" << "Φ_ST = " << QStringList{"Fig. 3"}
                               << QStringList{"permutations", "= "};
  // Side by side, the single histograms still give their p-values, while the number of
  // permutations from the common heading is left out.
  QTest::newRow("the histograms side by side") << 0 << 0 << "Fig. 4: permutation tests"
                                               << "AMOVA: 99 permutations per test"
                                               << QStringList{"Fig. 4: permutation tests", "p = "}
                                               << QStringList{"99 permutations"};
  QTest::newRow("the pairwise matrix") << 1 << 0 << "Table 2" << "Φ_PT below the diagonal, Holm-adjusted p-values above"
                                       << QStringList{"Table 2"} << QStringList{"below the diagonal"};
}

// A saved figure carries the title of the dialog, as edited, and none of
// the notes the window shows under it.
void TestResultsWindows::savedFiguresCarryTheirTitleAlone() {
  QFETCH(int, analysis);
  QFETCH(int, figure);
  QFETCH(QString, title);
  QFETCH(QString, proposed);
  QFETCH(QStringList, drawn);
  QFETCH(QStringList, left);
  const char* const actions[] = {"amovaAction", "pairwiseAction", "pcoaAction"};
  const char* const dialogs[] = {"amovaDialog", "pairwiseDialog", "pcoaDialog"};
  const char* const windows[] = {"amovaResultsWindow", "pairwiseResultsWindow", "pcoaResultsWindow"};
  ResultsWindow* window =
      runThroughTheDialog(actions[analysis], dialogs[analysis], windows[analysis], testSet("three_level"), Options());
  QVERIFY(window != nullptr);
  QString offered;
  QTimer::singleShot(0, this, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      // The figure is chosen before the title is read, since each figure brings its own proposal.
      child<QComboBox>(modal, "figureList")->setCurrentIndex(figure);
      offered = child<QLineEdit>(modal, "titleField")->text();
      child<QPushButton>(modal, "cancelButton")->click();
    }
  });
  child<QPushButton>(window, "saveFigureButton")->click();
  // A prefix is enough here, because some proposals go on with a computed value.
  QVERIFY2(offered.startsWith(proposed), qPrintable(offered));

  const QString path = m_directory->filePath("figure.svg");
  saveFigure(window, figure, 1, QSize(1200, 900), path, title);
  // The drawing's texts, as the SVG holds them.
  QString texts;
  // Takes the plain contents of each text element. A title split over several elements would come
  // out in pieces on separate lines, and the search below would not find it.
  static const QRegularExpression text("<text[^>]*>([^<]*)</text>");
  for (const QRegularExpressionMatch& match : text.globalMatch(QString::fromUtf8(fileBytes(path))))
    texts += match.captured(1) + "\n";
  // Undoes the escaping of the ampersand in XML, so the texts can be compared as they were typed.
  texts.replace("&amp;", "&");
  for (const QString& expected : drawn) QVERIFY2(texts.contains(expected), qPrintable(expected + " not in\n" + texts));
  // Prints all the texts found, so that a failure shows where the unwanted note came from.
  for (const QString& unwanted : left) QVERIFY2(!texts.contains(unwanted), qPrintable(unwanted + " in\n" + texts));
}

// The dialog proposes the format of its last OK, and the size of the last
// figure of the kind, also after a restart; the title is each figure's own.
void TestResultsWindows::saveFigureRemembersFormatAndSize() {
  QTemporaryDir store;
  const QString settingsFile = store.filePath("velmora.ini");
  // The settings go to a file in a temporary folder, which both keeps other tests out of it and
  // lets the restart below read it back.
  velmora::ui::SettingsStore::useFile(settingsFile);
  // Opens the dialog, selects a figure, puts its size, format and title into one string and
  // cancels. It can be called between the steps because cancelling stores nothing. The result is
  // empty if no dialog came up.
  auto proposal = [&](ResultsWindow* window, int figure) {
    QString seen;
    QTimer::singleShot(0, this, [&] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        child<QComboBox>(modal, "figureList")->setCurrentIndex(figure);
        seen = QStringLiteral("%1 x %2 %3 \"%4\"")
                   .arg(child<QSpinBox>(modal, "widthBox")->value())
                   .arg(child<QSpinBox>(modal, "heightBox")->value())
                   .arg(child<QComboBox>(modal, "formatList")->currentText(),
                        child<QLineEdit>(modal, "titleField")->text());
        child<QPushButton>(modal, "cancelButton")->click();
      }
    });
    child<QPushButton>(window, "saveFigureButton")->click();
    return seen;
  };
  ResultsWindow* pcoa = runThroughTheDialog("pcoaAction", "pcoaDialog", "pcoaResultsWindow", testSet("two_level"), Options());
  QVERIFY(pcoa != nullptr);
  // The proposal before anything has been saved: these are the built-in values.
  QCOMPARE(proposal(pcoa, 0), "1600 x 1200 PNG image \"Principal coordinates of 22 individuals\"");
  // Saves the scatter with a title of its own; later proposals must not show "Mine".
  saveFigure(pcoa, 0, 1, QSize(2400, 1800), m_directory->filePath("scatter.svg"), "Mine");
  // Gives the other kind of figure a different size, to tell apart what is remembered for each
  // kind and what for all.
  saveFigure(pcoa, 1, 1, QSize(900, 700), m_directory->filePath("eigen.svg"));
  // A cancelled dialog keeps nothing.
  QTimer::singleShot(0, this, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      // Changes size and format without OK; the next proposals would show 300 or PNG if the dialog
      // stored its values while being edited.
      child<QSpinBox>(modal, "widthBox")->setValue(300);
      child<QComboBox>(modal, "formatList")->setCurrentIndex(0);
      child<QPushButton>(modal, "cancelButton")->click();
    }
  });
  child<QPushButton>(pcoa, "saveFigureButton")->click();
  // Size and format come from the saves, but the title is worked out from the data again.
  QCOMPARE(proposal(pcoa, 0), "2400 x 1800 SVG drawing \"Principal coordinates of 22 individuals\"");
  QCOMPARE(proposal(pcoa, 1), "900 x 700 SVG drawing \"Eigenvalues\"");

  // Stands for closing and starting the program with the same settings file. The analysis is then
  // run again and the pointer to the old window replaced, not reused.
  restartOnStore(settingsFile);
  pcoa = runThroughTheDialog("pcoaAction", "pcoaDialog", "pcoaResultsWindow", testSet("two_level"), Options());
  QVERIFY(pcoa != nullptr);
  QCOMPARE(proposal(pcoa, 0), "2400 x 1800 SVG drawing \"Principal coordinates of 22 individuals\"");
  // Another kind of figure keeps its own size, the format follows the last.
  ResultsWindow* amova = runThroughTheDialog("amovaAction", "amovaDialog", "amovaResultsWindow", testSet("two_level"), Options());
  QVERIFY(amova != nullptr);
  // No histogram has been saved so far, so the size is the built-in 1600 x 1200, while SVG carries
  // over from the scatter.
  QVERIFY2(proposal(amova, 1).startsWith("1600 x 1200 SVG drawing \"Φ_ST = "), qPrintable(proposal(amova, 1)));
  // Points the store away from the file before the temporary folder is deleted at the end of the
  // test.
  velmora::ui::SettingsStore::useFile(QString());
}

// Loads the data, makes the run's files in the modal dialog, then opens the PCoA dialog and
// accepts what it proposes. Unlike runThroughTheDialog it leaves the file fields alone, because
// the window recognises the session's run only by those files. It returns null if a step fails or
// the wait ends without a result.
velmora::ui::PcoaResultsWindow* TestResultsWindows::pcoaOfARun(const QString& data, int levels) {
  // Queued first, since the open action asks for a file as soon as it is triggered.
  FileDialog::queuePath(data);
  velmora::testing::trigger(m_window.get(), "openAction");
  bool completed = false;
  // Set up before the level action is triggered, which blocks for as long as the dialog is open.
  QTimer::singleShot(0, this, [&] {
    auto* dialog = qobject_cast<velmora::ui::OutputFilesDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    child<QLineEdit>(dialog, "distanceFileField")->setText("who.dis");
    child<QLineEdit>(dialog, "groupFileField")->setText("who.grp");
    child<QLineEdit>(dialog, "populationNameField")->setText("who");
    // Connected before Start is clicked. The flag stays false if the run is cancelled or fails,
    // and the method then gives up.
    QObject::connect(dialog, &velmora::ui::OutputFilesDialog::runEnded,
                     [&](velmora::RunOutcome ended) { completed = ended == velmora::RunOutcome::completed; });
    child<QPushButton>(dialog, "startButton")->click();
    // Closes the dialog if the run has left it open; otherwise the trigger that opened it would
    // not return.
    if (dialog->isVisible()) dialog->reject();
  });
  velmora::testing::trigger(m_window.get(), levels == 2 ? "twoLevelAction" : "threeLevelAction");
  if (!completed) return nullptr;
  // Drops the boxes that making the files may have shown, because the wait below takes any box as
  // a failed analysis.
  MessageBox::clearTestState();
  velmora::testing::trigger(m_window.get(), "pcoaAction");
  AnalysisDialog* dialog = velmora::testing::analysisDialog(m_window.get(), "pcoaDialog");
  if (dialog == nullptr) return nullptr;
  ResultsWindow* shown = nullptr;
  connect(dialog, &AnalysisDialog::resultsShown, this, [&](QWidget* window) { shown = qobject_cast<ResultsWindow*>(window); });
  child<QPushButton>(dialog, "okButton")->click();
  QElapsedTimer waited;
  waited.start();
  while (shown == nullptr && MessageBox::shown().isEmpty() && waited.elapsed() < 60000) QTest::qWait(10);
  return qobject_cast<velmora::ui::PcoaResultsWindow*>(shown);
}

// With the run of this session, the window knows its individuals: a point's
// tooltip names up to ten of them, and Copy and Save Table give the
// coordinates per individual. Other files than the run's: neither.
void TestResultsWindows::thePcoaWindowKnowsWhoIsWho() {
  // Thirteen of North Ridge share one fingerprint; the others differ.
  QByteArray table = "ind,pop,m1,m2,m3,m4,m5,m6\n";
  // Thirteen is three more than the ten names a tooltip lists, so this point needs the "and 3
  // more" ending.
  for (int i = 0; i < 13; ++i) table += "same" + QByteArray::number(i) + ",North Ridge,1,1,0,0,1,0\n";
  const char* const others[] = {"North Ridge", "South Bank", "South Bank", "South Bank", "East Fen", "East Fen"};
  for (int i = 0; i < 6; ++i) {
    table += "other" + QByteArray::number(i) + "," + others[i];
    // The pattern repeats after three rows: other1 and other4 both read 0,0,1,0,0,1, though one is
    // from South Bank and the other from East Fen. They share a fingerprint but get a point each,
    // and each tooltip must name only its own population's individual.
    for (int m = 0; m < 6; ++m) table += ((i + m) % 3 == 0) ? ",1" : ",0";
    table += "\n";
  }
  QVERIFY(writeBytes(m_directory->filePath("named.csv"), table));
  const QString data = m_directory->filePath("named.dat");
  const ProgramRun imported = runProgram("velmora-convert", {"--from", "csv", "--labels",
                                                             m_directory->filePath("named.labels.csv"),
                                                             m_directory->filePath("named.csv"), data});
  QCOMPARE(imported.status, 0);
  velmora::ui::PcoaResultsWindow* window = pcoaOfARun(data, 2);
  QVERIFY(window != nullptr);
  // Colouring by region would paint all points alike here, so the choice is switched off.
  QVERIFY(!child<QComboBox>(window, "colourByList")->isEnabled());  // two levels: one region

  const velmora::ui::ScatterPoints& points = pointsOf(chartOf(window, "scatterView"));
  QStringList tips;
  for (const velmora::ui::ScatterPoints::Point& point : points.points()) tips << window->pointText(point.row, point.population);
  const QString shared = "\nIndividuals: same0, same1, same2, same3, same4, same5, same6, same7, same8, same9 and 3 more";
  QCOMPARE(tips.filter(shared).size(), 1);
  // The shared fingerprint is number 1, and all its 13 carriers are in population 1, so both
  // counts in the tooltip are 13.
  QVERIFY2(tips.filter(shared).constFirst().startsWith("Fingerprint 1: 13 of 13 individuals in 1 North Ridge"),
           qPrintable(tips.filter(shared).constFirst()));
  QCOMPARE(tips.filter("\nIndividuals: other4").size(), 1);
  // Each tooltip has a line of individuals, not only the two looked for above.
  QCOMPARE(tips.filter("\nIndividuals: ").size(), tips.size());

  // The table per individual: one row each, with its fingerprint's coordinates.
  auto* tableList = child<QComboBox>(window, "tableList");
  QVERIFY(tableList->isEnabled());
  const ProgramRun csv = runProgram("velmora-pcoa", {"--csv", m_directory->filePath("who.dis"),
                                                     m_directory->filePath("who.grp"), m_directory->filePath("who")});
  QCOMPARE(csv.status, 0);
  QStringList coordinates;  // by fingerprint, from velmora-pcoa
  // The CSV holds two tables with a blank line between them; the second has one line per
  // fingerprint.
  const QStringList fingerprintTable = QString::fromUtf8(csv.out).section("\n\n", 1).split('\n', Qt::SkipEmptyParts);
  // Drops the first two columns and keeps the coordinates as text, so that they can be compared
  // digit for digit. Fingerprint n ends up at position n - 1.
  for (const QString& line : fingerprintTable.mid(1)) coordinates << line.section(',', 2);
  // Entry 1 is the table per individual; from here on Save Table and Copy give that one.
  tableList->setCurrentIndex(1);
  const QString saved = m_directory->filePath("individuals.csv");
  FileDialog::queuePath(saved);
  child<QPushButton>(window, "saveTableButton")->click();
  const QString perIndividual = QString::fromUtf8(fileBytes(saved));
  // The eigenvalues before the blank line do not depend on the choice of table.
  QCOMPARE(perIndividual.section("\n\n", 0, 0), QString::fromUtf8(csv.out).section("\n\n", 0, 0));
  const QStringList rows = perIndividual.section("\n\n", 1).split('\n', Qt::SkipEmptyParts);
  QString header = "record,individual,population,population_name,fingerprint";
  // The number of axes is one more than the commas between the coordinates: with two commas, k
  // runs from 0 to 2 and adds axis_1 to axis_3.
  for (qsizetype k = 0; k <= coordinates.constFirst().count(','); ++k) header += QString(",axis_%1").arg(k + 1);
  QCOMPARE(rows.constFirst(), header);
  // The header and 19 individuals: the 13 alike and the six others, in the order of the imported
  // file.
  QCOMPARE(rows.size(), 1 + 19);
  QCOMPARE(rows[1].section(',', 0, 4), "1,same0,1,North Ridge,1");
  QCOMPARE(rows[13].section(',', 0, 4), "13,same12,1,North Ridge,1");
  // Column 4 is the fingerprint number, counted from 1, so individuals that share a fingerprint
  // must show the same coordinates.
  for (const QString& row : rows.mid(1)) QCOMPARE(row.section(',', 5), coordinates.at(row.section(',', 4, 4).toInt() - 1));
  QApplication::clipboard()->clear();
  child<QPushButton>(window, "copyButton")->click();
  // The names hold no comma here, but the comparison uses the window's own conversion so that it
  // would hold for any table.
  QCOMPARE(QApplication::clipboard()->text(), ResultsWindow::tabSeparated(perIndividual.toStdString()));

  // The same run's files named by hand from another folder: not the session's run.
  const QString copies = m_directory->filePath("copies");
  QVERIFY(QDir().mkpath(copies));
  // The copies equal the originals byte for byte, so only the path can tell the window that these
  // are not the files of the run.
  for (const QString& name : QDir(m_directory->path()).entryList({"who*"}, QDir::Files))
    QVERIFY(QFile::copy(m_directory->filePath(name), copies + "/" + name));
  auto* other = qobject_cast<velmora::ui::PcoaResultsWindow*>(runThroughTheDialog(
      "pcoaAction", "pcoaDialog", "pcoaResultsWindow", {copies + "/who.dis", copies + "/who.grp", copies + "/who"},
      Options()));
  QVERIFY(other != nullptr && other != window);
  // Without the run's individuals there is just the table per fingerprint, and the list has no
  // choice to offer.
  QVERIFY(!child<QComboBox>(other, "tableList")->isEnabled());
  QVERIFY(!other->pointText(0, 1).contains("Individuals"));
}

// In a three-level run the points and the legend follow the regions, on request.
void TestResultsWindows::thePcoaColoursByRegion() {
  const QString data = m_directory->filePath("oaks.dat");
  const QString labels = m_directory->filePath("oaks.labels.csv");
  const ProgramRun imported = runProgram("velmora-convert", {"--from", "genalex", "--labels", labels,
                                                             sourceDir + "/tests/data/formats/oaks_genalex.csv", data});
  QCOMPARE(imported.status, 0);
  // Three levels are needed, as only then does the run know regions that the list can colour by.
  velmora::ui::PcoaResultsWindow* window = pcoaOfARun(data, 3);
  QVERIFY(window != nullptr);
  auto* colourBy = child<QComboBox>(window, "colourByList");
  QVERIFY(colourBy->isEnabled());
  // Read before the switch, since the same legend shows regions afterwards.
  const QStringList byPopulation = legendNames(chartOf(window, "scatterView"));
  QCOMPARE(byPopulation.size(), 5);
  QVERIFY2(byPopulation.contains("3 Ridge"), qPrintable(byPopulation.join('|')));

  // Each population's region, from the labels file.
  std::map<int, QString> regionOf;  // population -> "number name" of its region
  // Reads the labels file directly, so that the expected region of each population does not come
  // from the window under test.
  const velmora::Labels names = velmora::Labels::read(labels.toStdString());
  for (const velmora::LabelRecord& record : names.records())
    regionOf[record.population] = QString("%1 %2").arg(record.region).arg(QString::fromStdString(record.regionName));
  // Entry 1 colours by region; entry 0, the setting at the start, by population.
  colourBy->setCurrentIndex(1);
  // Taken from the view after the switch, so that the points and the legend checked below are the
  // current ones.
  QChart* scatter = chartOf(window, "scatterView");
  const QStringList regions = legendNames(scatter);
  QCOMPARE(regions.size(), 2);
  const QList<velmora::ui::ScatterLegend::Entry> legend = velmora::ui::ScatterLegend::of(scatter)->entries();
  for (const velmora::ui::ScatterPoints::Point& point : pointsOf(scatter).points()) {
    // at() throws for a population the labels file does not list, and indexOf gives -1 for a
    // region missing from the legend, which the next check reports with both texts.
    const qsizetype entry = regions.indexOf(regionOf.at(point.population));
    QVERIFY2(entry >= 0, qPrintable(regionOf.at(point.population) + " not in " + regions.join('|')));
    QCOMPARE(point.fill, legend[entry].fill);
    QCOMPARE(point.shape, legend[entry].shape);
  }
  // Regions must differ in colour and in shape, so that they can also be told apart without
  // colour.
  QVERIFY(legend[0].fill != legend[1].fill && legend[0].shape != legend[1].shape);
  // A saved figure follows the window.
  saveFigure(window, 0, 1, QSize(800, 600), m_directory->filePath("regions.svg"));
  // The SVG keeps its texts as text, so finding a region's name shows that the saved legend is by
  // region too.
  QVERIFY(QString::fromUtf8(fileBytes(m_directory->filePath("regions.svg"))).contains(regions.constFirst()));
}

void TestResultsWindows::helpAndClose() {
  QStringList keywords;
  // The recorder takes the place of the real help viewer and collects the keywords. The call
  // returns the recorder set before, which has to be put back.
  const auto previous =
      velmora::ui::HelpViewer::setRequestRecorder([&](const QString&, const QString& keyword) { keywords << keyword; });
  // A QPointer turns null when its object is deleted, which is how the end of the test sees that
  // the window has gone.
  QPointer<ResultsWindow> window =
      runThroughTheDialog("pcoaAction", "pcoaDialog", "pcoaResultsWindow", testSet("two_level"), Options());
  QVERIFY(window != nullptr);
  child<QPushButton>(window, "helpButton")->click();
  // Put back before the comparison: a failed check returns at once, and the recorder would then
  // still refer to the local list.
  velmora::ui::HelpViewer::setRequestRecorder(previous);
  QCOMPARE(keywords, QStringList{velmora::ui::pcoaWindowKeyword});
  // Not modal; Ctrl+W closes it, and it goes.
  QCOMPARE(QApplication::activeModalWidget(), nullptr);
  // Triggers the action itself in place of its key, so the test does not depend on which window
  // has the keyboard focus.
  child<QAction>(window, "closeAction")->trigger();
  // A deletion put off with deleteLater() would otherwise wait for the event loop; this carries it
  // out now, so that the pointer can be checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QVERIFY(window.isNull());
}

QTEST_MAIN(TestResultsWindows)
#include "test_results_windows.moc"
