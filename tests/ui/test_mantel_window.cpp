// SPDX-License-Identifier: GPL-3.0-or-later
// Analysis > Mantel Test... through the real main window: the dialog (the
// files of the last run, every field refused in velmora-mantel's own words
// before anything runs, the fields that apply, Cancel, the keyboard), and the
// results window held against velmora-mantel for the same files and options
// (its text, notes, Save Table and Copy), its scatter (a point per pair with
// its tooltip, the least-squares line, r and p in the title; the density of
// the pairs above the limit), its histogram (the permuted r, the observed r
// marked), Save Figure, the keyboard and Help.
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <QtTest>
#include <cmath>
#include <map>
#include <set>

#include "analysis_test_support.h"
#include "dialog_steps.h"
#include "main_window_fixture.h"
#include "ui/analysis/mantel_results_window.h"
#include "ui/charts/analysis_charts.h"
#include "ui/charts/density_grid.h"
#include "ui/charts/scatter_points.h"
#include "ui/help/help_viewer.h"
#include "ui/main/main_window.h"
#include "ui/main/shared_settings.h"
#include "ui/platform/file_dialog.h"
#include "ui/platform/message_box.h"
#include "ui/platform/pointer.h"
#include "ui/platform/program_exit.h"
#include "ui/platform/settings_store.h"
#include "ui/prep/output_files_dialog.h"
#include "widget_lookup.h"

using velmora::testing::accessibleNameOf;
using velmora::testing::afterKey;
using velmora::testing::child;
using velmora::testing::cutText;
using velmora::testing::fileBytes;
using velmora::testing::inkOf;
using velmora::testing::messageOf;
using velmora::testing::ProgramRun;
using velmora::testing::RunFiles;
using velmora::testing::runProgram;
using velmora::testing::saveFigure;
using velmora::testing::sideLines;
using velmora::ui::AnalysisDialog;
using velmora::ui::DensityGrid;
using velmora::ui::FileDialog;
using velmora::ui::MainWindow;
using velmora::ui::MantelResultsWindow;
using velmora::ui::MessageBox;
using velmora::ui::ResultsWindow;
using velmora::ui::ScatterPoints;

namespace {

const QString sourceDir = QStringLiteral(VELMORA_SOURCE_DIR);
const QString runsDir = QStringLiteral(VELMORA_SOURCE_DIR "/tests/data/runs/");
const QString mantelDir = QStringLiteral(VELMORA_SOURCE_DIR "/tests/data/mantel/");

// The dialog's fields of one case, and the same as velmora-mantel's options.
// Paths may hold %DIR%, the test's folder.
struct Options {
  QString set = "two_level";  // of tests/data/runs, or a path of a run's three files without their names
  QString coordinates = "%DIR%/places.csv";
  QString level = "population";
  QString individuals;
  QString genetic = "phi-pt";  // or "matrix"
  QString matrix;
  QString geography = "km";
  QString method = "pearson";
  QString control;
  bool cloneCorrect = false;
  QString correction = "none";
  QString permutations = "99";
  QString seed = "1";
};

// Returns the places of `count` populations, planar when `planar`.
QByteArray placesOf(int count, bool planar = false) {
  QByteArray text = planar ? "population,x,y\n" : "population,latitude,longitude\n";
  for (int p = 1; p <= count; ++p) {
    // Apart by a pattern of their own, so that r is neither 0 nor 1.
    const double first = planar ? (p * 37 % 11) * 3.0 : 45.0 + (p * 7 % 5) * 0.4;
    const double second = planar ? p * 2.5 : 6.0 + p * 0.3;
    text += QByteArray::number(p) + "," + QByteArray::number(first) + "," + QByteArray::number(second) + "\n";
  }
  return text;
}

// Returns the cells of the CSV line `line` (no cell of the tests holds a comma).
QStringList cellsOf(const QString& line) { return line.split(','); }

// Returns the value of `statistic` in velmora-mantel --csv's table.
QString statisticOf(const QByteArray& csv, const QString& statistic) {
  for (const QString& line : QString::fromUtf8(csv).split('\n'))
    if (line.startsWith(statistic + ",")) return line.section(',', 1);
  return {};
}

// Returns the chart the view named `name` of `window` shows.
QChart* chartOf(const QWidget* window, const char* name) { return child<QChartView>(window, name)->chart(); }

}  // namespace

Q_DECLARE_METATYPE(Options)

class TestMantelWindow : public QObject, protected velmora::testing::MainWindowFixture {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void theDialogStartsWithTheLastRun();
  void theFieldsThatApplyAreEnabled();
  void fieldRefusals_data();
  void fieldRefusals();
  void windowEqualsTheCommandLine_data();
  void windowEqualsTheCommandLine();
  void aConstantMatrixLeavesRUndefined();
  void theSessionsRunKnowsItsIndividuals();
  void aDensityAboveTheLimit_data();
  void aDensityAboveTheLimit();
  void wholeNumbersShareTheCellsEvenly_data();
  void wholeNumbersShareTheCellsEvenly();
  void cancelStopsARun();
  void theDialogIsReachedFromTheKeyboard();
  void theWindowIsReachedFromTheKeyboard();
  void savedFiguresOpenAtTheAskedSize_data();
  void savedFiguresOpenAtTheAskedSize();
  void nothingIsCutAt1024x768();
  void helpOpensTheMantelTopic();

 private:
  // Runs Make files > 2-Level on the open data file, the files named
  // `distance`, `group` and `population`; returns whether the run completed.
  bool makeFiles(const QString& distance, const QString& group, const QString& population);
  // Returns `text` with %DIR% as the test's folder.
  QString resolved(const QString& text) const;
  // Returns the three files of the run of `options`.
  RunFiles filesOf(const Options& options) const;
  // Returns velmora-mantel's arguments for `options`, the operands last.
  QStringList argumentsOf(const Options& options) const;
  // Opens Analysis > Mantel Test...; returns the dialog.
  AnalysisDialog* openDialog();
  // Fills the dialog's fields with `options`.
  void fill(AnalysisDialog* dialog, const Options& options) const;
  // Presses OK and returns the results window the run opens, or nullptr
  // when a message box or nothing came instead.
  MantelResultsWindow* runDialog(AnalysisDialog* dialog);
  // Fills a new dialog with `options` and runs it.
  MantelResultsWindow* run(const Options& options);
  // Makes a run of eight populations of two individuals each in `folder`
  // (the populations of tests/data/mantel's matrices).
  RunFiles eightPopulations(const QString& folder) const;
};

void TestMantelWindow::initTestCase() {
  answerThePlatform();
}

void TestMantelWindow::init() {
  startTest();
  // The places of up to eleven populations, as most cases take them.
  QFile places(m_directory->filePath("places.csv"));
  QVERIFY(places.open(QIODevice::WriteOnly));
  places.write(placesOf(11));
  places.close();
  QVERIFY(openMainWindow());
}

void TestMantelWindow::cleanup() {
  MantelResultsWindow::setDensityPairLimit(100000);
  closeEverything();
}

bool TestMantelWindow::makeFiles(const QString& distance, const QString& group, const QString& population) {
  const bool completed = velmora::testing::runThroughDialog(m_window.get(), 2, {distance, group, population});
  MessageBox::clearTestState();
  return completed;
}

QString TestMantelWindow::resolved(const QString& text) const {
  return QString(text).replace("%DIR%", m_directory->path());
}

RunFiles TestMantelWindow::filesOf(const Options& options) const {
  const QString base = options.set.contains('/') ? resolved(options.set) : runsDir + options.set;
  return {base + "/dist", base + "/groups", base + "/pop"};
}

QStringList TestMantelWindow::argumentsOf(const Options& options) const {
  QStringList arguments;
  if (!options.coordinates.isEmpty()) arguments << "--coordinates" << resolved(options.coordinates);
  arguments << "--level" << options.level;
  const bool individual = options.level == "individual";
  if (individual && !options.individuals.isEmpty()) arguments << "--individuals" << resolved(options.individuals);
  if (options.genetic == "matrix") {
    arguments << "--genetic-matrix" << resolved(options.matrix);
  } else {
    arguments << "--genetic" << options.genetic;
  }
  arguments << "--geographic" << options.geography << "--method" << options.method;
  if (!options.control.isEmpty()) arguments << "--control" << resolved(options.control);
  if (options.cloneCorrect) arguments << "--clone-correct";
  if (options.correction != "none") arguments << "--correction" << options.correction;
  arguments << "--permutations" << options.permutations << "--seed" << options.seed;
  return arguments + filesOf(options).operands();
}

AnalysisDialog* TestMantelWindow::openDialog() {
  return velmora::testing::openAnalysisDialog(m_window.get(), "mantelAction", "mantelDialog");
}

void TestMantelWindow::fill(AnalysisDialog* dialog, const Options& options) const {
  const RunFiles files = filesOf(options);
  child<QLineEdit>(dialog, "distanceField")->setText(files.distance);
  child<QLineEdit>(dialog, "groupField")->setText(files.group);
  child<QLineEdit>(dialog, "populationField")->setText(files.populationBase);
  child<QLineEdit>(dialog, "coordinatesField")->setText(resolved(options.coordinates));
  auto choose = [&](const char* name, const QString& word) {
    auto* list = child<QComboBox>(dialog, name);
    const int index = list->findData(word);
    if (index < 0) qFatal("%s has no entry %s", name, qPrintable(word));
    list->setCurrentIndex(index);
  };
  // The level first: it changes the genetic distances that do not fit it.
  choose("levelList", options.level);
  choose("geneticList", options.genetic);
  choose("geographyList", options.geography);
  choose("methodList", options.method);
  choose("correctionList", options.correction);
  child<QLineEdit>(dialog, "individualsField")->setText(resolved(options.individuals));
  child<QLineEdit>(dialog, "geneticMatrixField")->setText(resolved(options.matrix));
  child<QLineEdit>(dialog, "controlField")->setText(resolved(options.control));
  child<QCheckBox>(dialog, "cloneCorrectBox")->setChecked(options.cloneCorrect);
  child<QLineEdit>(dialog, "permutationsField")->setText(options.permutations);
  child<QLineEdit>(dialog, "seedField")->setText(options.seed);
}

MantelResultsWindow* TestMantelWindow::runDialog(AnalysisDialog* dialog) {
  MantelResultsWindow* shown = nullptr;
  connect(dialog, &AnalysisDialog::resultsShown, this,
          [&](QWidget* window) { shown = qobject_cast<MantelResultsWindow*>(window); });
  const qsizetype before = MessageBox::shown().size();
  child<QPushButton>(dialog, "okButton")->click();
  QElapsedTimer waited;
  waited.start();
  while (shown == nullptr && MessageBox::shown().size() == before && waited.elapsed() < 60000) QTest::qWait(10);
  if (shown == nullptr && MessageBox::shown().size() > before)
    qWarning("the dialog said: %s", qPrintable(MessageBox::shown().constLast().text));
  return shown;
}

MantelResultsWindow* TestMantelWindow::run(const Options& options) {
  AnalysisDialog* dialog = openDialog();
  fill(dialog, options);
  return runDialog(dialog);
}

RunFiles TestMantelWindow::eightPopulations(const QString& folder) const {
  QDir().mkpath(folder);
  QByteArray records = "16 4\n1 0\n";
  for (int p = 1; p <= 8; ++p) {
    records += QByteArray::number(p) + " 1 0 1 " + QByteArray::number(p % 2) + "\n" + QByteArray::number(p) +
               " 0 1 1 0\n";
  }
  QFile data(folder + "/eight.dat");
  if (!data.open(QIODevice::WriteOnly) || data.write(records) != records.size()) return {};
  data.close();
  const ProgramRun made = runProgram("velmora-prep", {"--levels", "2", "--distance-file", "dist", "--group-file",
                                                      "groups", "--population-name", "pop", "--output-dir",
                                                      folder + "/", "--quiet", folder + "/eight.dat"});
  if (made.status != 0) return {};
  return {folder + "/dist", folder + "/groups", folder + "/pop"};
}

// After a run of Make files the dialog names its files, and what made a
// job is what the next dialog starts with.
void TestMantelWindow::theDialogStartsWithTheLastRun() {
  QTemporaryDir store;
  velmora::ui::SettingsStore::useFile(store.filePath("velmora.ini"));
  const QString data = m_directory->filePath("two_level.dat");
  QVERIFY(QFile::copy(sourceDir + "/examples/two_level.dat", data));
  m_window->openDataFileAt(data);
  QVERIFY(makeFiles("made.dis", "made.grp", "pp"));
  AnalysisDialog* dialog = openDialog();
  QCOMPARE(dialog->windowTitle(), QString("Mantel Test"));
  const QString folder = m_directory->path() + "/";
  QCOMPARE(child<QLineEdit>(dialog, "distanceField")->text(), folder + "made.dis");
  QCOMPARE(child<QLineEdit>(dialog, "groupField")->text(), folder + "made.grp");
  QCOMPARE(child<QLineEdit>(dialog, "populationField")->text(), folder + "pp");
  QCOMPARE(child<QLineEdit>(dialog, "permutationsField")->text(), QString("9999"));
  // This run's individuals are known: the field may stay empty.
  QCOMPARE(child<QLineEdit>(dialog, "individualsField")->placeholderText(),
           QString("empty: the individuals of this session's run"));

  child<QLineEdit>(dialog, "coordinatesField")->setText(sourceDir + "/examples/two_level.coordinates.csv");
  child<QComboBox>(dialog, "methodList")->setCurrentIndex(1);
  child<QLineEdit>(dialog, "permutationsField")->setText("199");
  QVERIFY(runDialog(dialog) != nullptr);
  AnalysisDialog* again = openDialog();
  QCOMPARE(child<QLineEdit>(again, "coordinatesField")->text(), sourceDir + "/examples/two_level.coordinates.csv");
  QCOMPARE(child<QComboBox>(again, "methodList")->currentData().toString(), QString("spearman"));
  QCOMPARE(child<QLineEdit>(again, "permutationsField")->text(), QString("199"));
  QCOMPARE(child<QLineEdit>(again, "distanceField")->text(), folder + "made.dis");
  velmora::ui::SettingsStore::useFile(QString());
}

// Only the fields the choices read can be changed; a level chosen takes
// the genetic distances that fit it.
void TestMantelWindow::theFieldsThatApplyAreEnabled() {
  AnalysisDialog* dialog = openDialog();
  auto* level = child<QComboBox>(dialog, "levelList");
  auto* genetic = child<QComboBox>(dialog, "geneticList");
  auto enabled = [&] {
    QStringList names;
    for (const char* name : {"individualsField", "individualsBrowse", "geneticMatrixField", "geneticMatrixBrowse",
                             "cloneCorrectBox", "correctionList", "controlField"}) {
      if (child<QWidget>(dialog, name)->isEnabled()) names << name;
    }
    return names;
  };
  QCOMPARE(enabled(), QStringList({"cloneCorrectBox", "correctionList", "controlField"}));
  level->setCurrentIndex(level->findData("individual"));
  QCOMPARE(genetic->currentData().toString(), QString("distance"));
  QCOMPARE(enabled(), QStringList({"individualsField", "individualsBrowse", "controlField"}));
  genetic->setCurrentIndex(genetic->findData("matrix"));
  QCOMPARE(enabled(), QStringList({"individualsField", "individualsBrowse", "geneticMatrixField",
                                   "geneticMatrixBrowse", "controlField"}));
  level->setCurrentIndex(level->findData("population"));
  QCOMPARE(genetic->currentData().toString(), QString("matrix"));  // a matrix fits either level
  QCOMPARE(enabled(), QStringList({"geneticMatrixField", "geneticMatrixBrowse", "controlField"}));
  genetic->setCurrentIndex(genetic->findData("linearized"));
  level->setCurrentIndex(level->findData("individual"));
  QCOMPARE(genetic->currentData().toString(), QString("distance"));
  level->setCurrentIndex(level->findData("population"));
  QCOMPARE(genetic->currentData().toString(), QString("phi-pt"));

  // Browse fills the coordinates field with the file chosen.
  FileDialog::queuePath(m_directory->filePath("places.csv"));
  child<QPushButton>(dialog, "coordinatesBrowse")->click();
  QCOMPARE(child<QLineEdit>(dialog, "coordinatesField")->text(), m_directory->filePath("places.csv"));
  QCOMPARE(FileDialog::requests().constLast().filter, QString("CSV Files (*.csv)|*.csv|All Files (*.*)|*.*"));
}

void TestMantelWindow::fieldRefusals_data() {
  QTest::addColumn<Options>("options");
  QTest::addColumn<QString>("field");  // the field that takes the focus
  QTest::addColumn<QString>("file");   // written to %DIR%/file.csv first; empty: none
  QTest::addColumn<QByteArray>("bytes");
  auto row = [](const char* name, const Options& options, const char* field, const char* file = "",
                const QByteArray& bytes = {}) {
    QTest::newRow(name) << options << QString(field) << QString(file) << bytes;
  };
  Options o;
  o.permutations = "many";
  row("permutations not a number", o, "permutationsField");
  o = {};
  o.permutations = "100000001";
  row("too many permutations", o, "permutationsField");
  o = {};
  o.seed = "-1";
  row("a negative seed", o, "seedField");
  o = {};
  o.coordinates = "";
  row("no coordinates file", o, "coordinatesField");
  o = {};
  o.coordinates = "%DIR%/none.csv";
  row("a coordinates file that is not there", o, "coordinatesField");
  o = {};
  o.coordinates = "%DIR%/file.csv";
  row("a latitude out of range", o, "coordinatesField", "file", "population,latitude,longitude\n1,45,7\n2,95,7\n");
  row("a population without a place", o, "coordinatesField", "file",
      "population,latitude,longitude\n1,45,7\n2,46,7\n4,47,7\n");
  row("degrees where planar wants x and y", [] {
    Options planar;
    planar.geography = "planar";
    return planar;
  }(), "coordinatesField");
  o = {};
  o.genetic = "distance";
  row("the distance file's distances of populations", o, "geneticList");
  o = {};
  o.level = "individual";
  o.genetic = "distance";
  row("single individuals without their file", o, "individualsField");
  o.individuals = mantelDir + "individuals/individuals.csv";
  row("the individuals file of another run", o, "individualsField");
  o.genetic = "phi-pt";
  row("Phi_PT of single individuals", o, "geneticList");
  o = {};
  o.set = mantelDir + "individuals";
  o.level = "individual";
  o.genetic = "distance";
  o.individuals = mantelDir + "individuals/individuals.csv";
  o.coordinates = "%DIR%/file.csv";
  row("an individual without a place", o, "coordinatesField", "file", "record,latitude,longitude\n1,45,7\n2,46,7\n");
  o = {};
  o.genetic = "matrix";
  row("a matrix without its file", o, "geneticMatrixField");
  o.matrix = "%DIR%/file.csv";
  row("a matrix that is not symmetric", o, "geneticMatrixField", "file",
      ",1,2,3,4\n1,0,1,2,3\n2,1,0,1,2\n3,2,1,0,1\n4,3,2,2,0\n");
  row("a matrix without a population", o, "geneticMatrixField", "file", ",1,2,3\n1,0,1,2\n2,1,0,1\n3,2,1,0\n");
  o = {};
  o.control = "%DIR%/file.csv";
  row("a control matrix that is no number", o, "controlField", "file", ",1,2\n1,0,near\n2,near,0\n");
  o = {};
  o.set = "%DIR%/none";
  row("run files that are not there", o, "groupField");
}

// Each refusal is velmora-mantel's for the same options, word for word, and
// the field at fault takes the keyboard; nothing runs.
void TestMantelWindow::fieldRefusals() {
  QFETCH(Options, options);
  QFETCH(QString, field);
  QFETCH(QString, file);
  QFETCH(QByteArray, bytes);
  if (!file.isEmpty()) {
    QFile written(m_directory->filePath(file + ".csv"));
    QVERIFY(written.open(QIODevice::WriteOnly));
    written.write(bytes);
  }
  AnalysisDialog* dialog = openDialog();
  fill(dialog, options);
  child<QPushButton>(dialog, "okButton")->click();
  QCOMPARE(MessageBox::shown().size(), 1);
  const QString message = MessageBox::shown().constFirst().text;
  const ProgramRun line = runProgram("velmora-mantel", argumentsOf(options));
  QVERIFY2(line.status == 1 || line.status == 2, line.err.constData());
  QCOMPARE(message, messageOf(line, "velmora-mantel"));
  QCOMPARE(dialog->focusWidget(), child<QWidget>(dialog, qPrintable(field)));
  QVERIFY(child<QLabel>(dialog, "stageLabel")->text().isEmpty());
  QVERIFY(child<QPushButton>(dialog, "okButton")->isEnabled());
  QVERIFY(dialog->isVisible());
}

void TestMantelWindow::windowEqualsTheCommandLine_data() {
  QTest::addColumn<Options>("options");
  QTest::newRow("populations, km, Pearson") << Options();
  Options larger;
  larger.set = "larger";
  larger.genetic = "linearized";
  larger.geography = "log-km";
  larger.method = "spearman";
  larger.permutations = "199";
  larger.seed = "5";
  QTest::newRow("eleven populations, linearized, ln km, Spearman") << larger;
  Options corrected;
  corrected.set = "non_euclidean";
  corrected.cloneCorrect = true;
  corrected.correction = "lingoes";
  QTest::newRow("clone-corrected, Lingoes: the correction's lines") << corrected;
  Options noted;
  noted.set = "non_euclidean";
  QTest::newRow("not Euclidean: the note above") << noted;
  Options partial;
  partial.set = "%DIR%/eight";
  partial.coordinates = "%DIR%/planar.csv";
  partial.geography = "planar";
  partial.genetic = "matrix";
  partial.matrix = mantelDir + "genetic.csv";
  partial.control = mantelDir + "control.csv";
  partial.permutations = "999";
  QTest::newRow("a matrix and a control, planar: the partial test") << partial;
  Options individuals;
  individuals.set = mantelDir + "individuals";
  individuals.level = "individual";
  individuals.genetic = "distance";
  individuals.individuals = mantelDir + "individuals/individuals.csv";
  individuals.coordinates = mantelDir + "individuals/coordinates.csv";
  QTest::newRow("single individuals") << individuals;
  Options untested;
  untested.permutations = "0";
  QTest::newRow("no permutations") << untested;
}

void TestMantelWindow::windowEqualsTheCommandLine() {
  QFETCH(Options, options);
  if (options.set == "%DIR%/eight") {
    QVERIFY(!eightPopulations(m_directory->filePath("eight")).distance.isEmpty());
    QFile planar(m_directory->filePath("planar.csv"));
    QVERIFY(planar.open(QIODevice::WriteOnly));
    planar.write(placesOf(8, true));
  }
  MantelResultsWindow* window = run(options);
  QVERIFY(window != nullptr);
  QVERIFY(window->isWindow());
  QVERIFY2(window->windowTitle().startsWith("Mantel test: dist, groups, pop ("), qPrintable(window->windowTitle()));
  const QStringList arguments = argumentsOf(options);

  // The text and the notes as velmora-mantel prints them.
  const ProgramRun text = runProgram("velmora-mantel", arguments);
  QCOMPARE(text.status, 0);
  QCOMPARE(child<QPlainTextEdit>(window, "reportText")->toPlainText().toUtf8(), text.out);
  auto* notes = child<QLabel>(window, "notesLabel");
  QCOMPARE(notes->text(), sideLines(text, "velmora-mantel").join('\n'));
  QCOMPARE(notes->isVisibleTo(window), !text.err.isEmpty());

  // Save Table and Copy: --csv's table.
  const ProgramRun csv = runProgram("velmora-mantel", QStringList{"--csv"} + arguments);
  QCOMPARE(csv.status, 0);
  const QString saved = m_directory->filePath("table");  // ".csv" is added
  FileDialog::queuePath(saved);
  child<QPushButton>(window, "saveTableButton")->click();
  QCOMPARE(fileBytes(saved + ".csv"), csv.out);
  QApplication::clipboard()->clear();
  child<QPushButton>(window, "copyButton")->click();
  QByteArray tabs = csv.out;
  tabs.replace(',', '\t');
  QCOMPARE(QApplication::clipboard()->text().toUtf8(), tabs);
  QCOMPARE(MessageBox::shown().size(), 0);

  // A point per pair, at the values of --pairs' table, in its order; each
  // tooltip names the pair and both values.
  const QString pairsPath = m_directory->filePath("pairs.csv");
  QCOMPARE(runProgram("velmora-mantel", QStringList{"--pairs", pairsPath} + arguments).status, 0);
  const QStringList pairs = QString::fromUtf8(fileBytes(pairsPath)).split('\n', Qt::SkipEmptyParts).mid(1);
  QCOMPARE(QString::number(pairs.size()), statisticOf(csv.out, "pairs"));
  QChart* scatter = chartOf(window, "scatterView");
  QCOMPARE(DensityGrid::of(scatter), nullptr);
  const ScatterPoints* points = ScatterPoints::of(scatter);
  QVERIFY(points != nullptr);
  QCOMPARE(static_cast<qsizetype>(points->points().size()), pairs.size());
  const QString noun = options.level == "population" ? "Populations " : "Individuals ";
  for (qsizetype k = 0; k < pairs.size(); ++k) {
    const QStringList cells = cellsOf(pairs[k]);  // item_1,name_1,item_2,name_2,genetic,geographic[,control]
    const ScatterPoints::Point& point = points->points()[static_cast<std::size_t>(k)];
    QCOMPARE(point.row, static_cast<std::size_t>(k));
    QCOMPARE(point.value.x(), cells[5].toDouble());
    QCOMPARE(point.value.y(), cells[4].toDouble());
    const QString tip = window->pairText(point.row);
    QVERIFY2(tip.startsWith(noun + cells[0] + " and " + cells[2] + "\n"), qPrintable(tip));
    QVERIFY2(tip.contains(QString(": %1\n").arg(cells[4].toDouble(), 0, 'g', 6)), qPrintable(tip));
    QVERIFY2(tip.contains(QString("\nGeographic: ")), qPrintable(tip));
    if (options.geography != "log-km") {
      QVERIFY2(tip.contains(QString::number(cells[5].toDouble(), 'g', 6)), qPrintable(tip));
    }
    if (!options.control.isEmpty()) QVERIFY2(tip.endsWith("\nControl: " + QString::number(cells[6].toDouble(), 'g', 6)), qPrintable(tip));
    QVERIFY(scatter->plotArea().contains(points->positionOf(static_cast<std::size_t>(k))));
  }
  // Each point is drawn at its place, cached for the screen or not: the
  // pixel there is the points' blue (but where the red line or another
  // point crosses it).
  for (QGraphicsItem::CacheMode cache : {QGraphicsItem::DeviceCoordinateCache, QGraphicsItem::NoCache}) {
    const_cast<ScatterPoints*>(points)->setCacheMode(cache);
    const QImage shot = window->grab().toImage();
    int blue = 0;
    for (std::size_t k = 0; k < points->points().size(); ++k) {
      auto* scatterView = child<QChartView>(window, "scatterView");
      const QPoint place =
          scatterView->viewport()->mapTo(window, scatterView->mapFromScene(scatter->mapToScene(points->positionOf(k))));
      const QColor pixel = shot.pixelColor(place * shot.devicePixelRatio());
      blue += pixel.blue() > pixel.red() + 40 ? 1 : 0;
    }
    QVERIFY2(blue >= static_cast<int>(points->points().size()) * 8 / 10,
             qPrintable(QString("%1 of %2 points blue").arg(blue).arg(points->points().size())));
  }
  // The pointer on a point shows its tooltip.
  const std::size_t last = points->points().size() - 1;
  QCOMPARE(points->toolTipAt(points->positionOf(last)), window->pairText(points->points()[last].row));
  auto* view = child<QChartView>(window, "scatterView");
  const QPoint at = view->mapFromScene(scatter->mapToScene(points->positionOf(last)));
  QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(view->viewport()->mapToGlobal(at)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(view->viewport(), &move);
  QCOMPARE(points->toolTip(), window->pairText(points->points()[last].row));

  // r and p in the title; the least-squares line of --csv's slope and intercept across the pairs.
  const double r = statisticOf(csv.out, "r").toDouble();
  const QString p = statisticOf(csv.out, "p_value");
  const QString name = QString(options.control.isEmpty() ? "Mantel r" : "Partial Mantel r") +
                       (options.method == "spearman" ? " (Spearman)" : "");
  const QString title = window->scatterTitle();
  if (options.permutations == "0") {
    QCOMPARE(title, QString("%1 = %2, not tested").arg(name).arg(r, 0, 'f', 4));
  } else {
    const int decimals = std::max(3, static_cast<int>(std::ceil(std::log10(options.permutations.toDouble() + 1.0))));
    QCOMPARE(title, QString("%1 = %2, p = %3").arg(name).arg(r, 0, 'f', 4).arg(p.toDouble(), 0, 'f', decimals));
  }
  QVERIFY2(scatter->title().contains(title.toHtmlEscaped()), qPrintable(scatter->title()));
  const QList<QAbstractSeries*> series = scatter->series();
  QCOMPARE(series.size(), 1);
  const QList<QPointF> line = qobject_cast<QLineSeries*>(series.constFirst())->points();
  QCOMPARE(line.size(), 2);
  const double slope = statisticOf(csv.out, "slope").toDouble();
  const double intercept = statisticOf(csv.out, "intercept").toDouble();
  double least = INFINITY, most = -INFINITY;
  for (const ScatterPoints::Point& point : points->points()) {
    least = std::min(least, point.value.x());
    most = std::max(most, point.value.x());
  }
  QCOMPARE(line[0].x(), least);
  QCOMPARE(line[1].x(), most);
  for (const QPointF& end : line) QVERIFY(std::fabs(end.y() - (slope * end.x() + intercept)) <= 1e-12 * (1.0 + std::fabs(end.y())));

  // The histogram: a bar per bin holding every permutation, the observed r marked.
  QChart* histogram = chartOf(window, "histogramView");
  QVERIFY(histogram->title().contains(window->histogramTitle().toHtmlEscaped()));
  const int64_t permutations = options.permutations.toLongLong();
  if (permutations == 0) {
    QVERIFY(histogram->series().isEmpty());
    QVERIFY(window->histogramTitle().endsWith(": not tested"));
    return;
  }
  QCOMPARE(statisticOf(csv.out, "permutations"), options.permutations);
  QCOMPARE(histogram->series().size(), 2);
  const QList<QPointF> outline = qobject_cast<QAreaSeries*>(histogram->series()[0])->upperSeries()->points();
  double counted = 0.0;
  for (qsizetype i = 1; i < outline.size(); i += 4) counted += outline[i].y();
  QCOMPARE(counted, static_cast<double>(permutations));
  const QList<QPointF> observed = qobject_cast<QLineSeries*>(histogram->series()[1])->points();
  QCOMPARE(observed.size(), 2);
  QCOMPARE(observed[0].x(), r);
  QCOMPARE(observed[1].x(), r);
  QVERIFY(window->histogramTitle().contains(QString("%1 permutations: p = ").arg(options.permutations)));
}

// Genetic distances all equal: r, p and the line are undefined, as
// velmora-mantel says; the window draws the pairs without a line or test.
void TestMantelWindow::aConstantMatrixLeavesRUndefined() {
  QFile matrix(m_directory->filePath("constant.csv"));
  QVERIFY(matrix.open(QIODevice::WriteOnly));
  matrix.write(",1,2,3,4\n1,0,1,1,1\n2,1,0,1,1\n3,1,1,0,1\n4,1,1,1,0\n");
  matrix.close();
  Options options;
  options.genetic = "matrix";
  options.matrix = "%DIR%/constant.csv";
  MantelResultsWindow* window = run(options);
  QVERIFY(window != nullptr);
  const ProgramRun text = runProgram("velmora-mantel", argumentsOf(options));
  QCOMPARE(text.status, 0);
  QCOMPARE(child<QPlainTextEdit>(window, "reportText")->toPlainText().toUtf8(), text.out);
  const ProgramRun csv = runProgram("velmora-mantel", QStringList{"--csv"} + argumentsOf(options));
  FileDialog::queuePath(m_directory->filePath("table.csv"));
  child<QPushButton>(window, "saveTableButton")->click();
  QCOMPARE(fileBytes(m_directory->filePath("table.csv")), csv.out);
  QCOMPARE(statisticOf(csv.out, "r"), QString("NA"));
  QCOMPARE(window->scatterTitle(), QString("Mantel r undefined: the distances of all pairs are equal"));
  QChart* scatter = chartOf(window, "scatterView");
  QVERIFY(scatter->series().isEmpty());
  QCOMPARE(ScatterPoints::of(scatter)->points().size(), std::size_t{6});
  QCOMPARE(window->histogramTitle(), QString("Mantel r: not tested"));
  QVERIFY(chartOf(window, "histogramView")->series().isEmpty());
  // Its figures are drawn all the same.
  saveFigure(window, 2, 0, QSize(900, 400), m_directory->filePath("constant.png"));
  QCOMPARE(QImage(m_directory->filePath("constant.png")).size(), QSize(900, 400));
}

// The run made by Make files in this session knows its individuals: the
// individual level needs no file, and tests what velmora-mantel tests with
// the run's individuals file. Files named by hand from elsewhere do not.
void TestMantelWindow::theSessionsRunKnowsItsIndividuals() {
  const QString data = m_directory->filePath("two_level.dat");
  QVERIFY(QFile::copy(sourceDir + "/examples/two_level.dat", data));
  m_window->openDataFileAt(data);
  QVERIFY(makeFiles("dist.dis", "group.grp", "pop"));
  // The individuals file velmora-prep writes for the same data set.
  const RunFiles prepared = velmora::testing::prepareRun(data, 2, m_directory->filePath("prep"),
                                                         {"--individuals-file", m_directory->filePath("who.csv")});
  QVERIFY(!prepared.distance.isEmpty());
  QFile places(m_directory->filePath("records.csv"));
  QVERIFY(places.open(QIODevice::WriteOnly));
  QByteArray rows = "record,latitude,longitude\n";
  for (int record = 1; record <= 15; ++record)
    rows += QByteArray::number(record) + "," + QByteArray::number(46.0 + record * 0.05) + ",7." +
            QByteArray::number(record % 7) + "\n";
  places.write(rows);
  places.close();

  AnalysisDialog* dialog = openDialog();
  child<QLineEdit>(dialog, "coordinatesField")->setText(m_directory->filePath("records.csv"));
  auto* level = child<QComboBox>(dialog, "levelList");
  level->setCurrentIndex(level->findData("individual"));
  child<QLineEdit>(dialog, "permutationsField")->setText("99");
  QVERIFY(child<QLineEdit>(dialog, "individualsField")->text().isEmpty());
  MantelResultsWindow* window = runDialog(dialog);
  QVERIFY(window != nullptr);
  const QString folder = m_directory->path();
  const QStringList arguments = {"--coordinates", m_directory->filePath("records.csv"), "--level", "individual",
                                 "--individuals", m_directory->filePath("who.csv"), "--permutations", "99",
                                 folder + "/dist.dis", folder + "/group.grp", folder + "/pop"};
  const ProgramRun csv = runProgram("velmora-mantel", QStringList{"--csv"} + arguments);
  QCOMPARE(csv.status, 0);
  QCOMPARE(QString::number(ScatterPoints::of(chartOf(window, "scatterView"))->points().size()),
           statisticOf(csv.out, "pairs"));
  FileDialog::queuePath(m_directory->filePath("held.csv"));
  child<QPushButton>(window, "saveTableButton")->click();
  QCOMPARE(fileBytes(m_directory->filePath("held.csv")), csv.out);
  QVERIFY(window->pairText(0).startsWith("Individuals 1 and 2\n"));

  // The same files copied elsewhere are not the session's run.
  const QString copies = m_directory->filePath("copies");
  QVERIFY(QDir().mkpath(copies));
  for (const QString& name : QDir(folder).entryList({"dist.dis", "group.grp", "pop*.pop"}, QDir::Files))
    QVERIFY(QFile::copy(folder + "/" + name, copies + "/" + name));
  AnalysisDialog* other = openDialog();
  child<QLineEdit>(other, "distanceField")->setText(copies + "/dist.dis");
  child<QLineEdit>(other, "groupField")->setText(copies + "/group.grp");
  child<QLineEdit>(other, "populationField")->setText(copies + "/pop");
  child<QLineEdit>(other, "coordinatesField")->setText(m_directory->filePath("records.csv"));
  level = child<QComboBox>(other, "levelList");
  level->setCurrentIndex(level->findData("individual"));
  child<QPushButton>(other, "okButton")->click();
  QCOMPARE(MessageBox::shown().size(), 1);
  QVERIFY2(MessageBox::shown().constFirst().text.startsWith("--level individual needs --individuals INDIVIDUALS.csv"),
           qPrintable(MessageBox::shown().constFirst().text));
  QCOMPARE(other->focusWidget(), child<QWidget>(other, "individualsField"));
}

void TestMantelWindow::aDensityAboveTheLimit_data() {
  QTest::addColumn<Options>("options");
  QTest::addColumn<int>("limit");
  QTest::addColumn<bool>("density");
  Options larger;  // 55 pairs
  larger.set = "larger";
  QTest::newRow("55 pairs at a limit of 55: points") << larger << 55 << false;
  QTest::newRow("55 pairs over a limit of 54: the density") << larger << 54 << true;
  Options individuals;  // 55 pairs of whole-number distances: a cell per number
  individuals.set = mantelDir + "individuals";
  individuals.level = "individual";
  individuals.genetic = "distance";
  individuals.individuals = mantelDir + "individuals/individuals.csv";
  individuals.coordinates = mantelDir + "individuals/coordinates.csv";
  QTest::newRow("whole-number distances: a row of cells each") << individuals << 10 << true;
}

void TestMantelWindow::aDensityAboveTheLimit() {
  QFETCH(Options, options);
  QFETCH(int, limit);
  QFETCH(bool, density);
  MantelResultsWindow::setDensityPairLimit(static_cast<std::size_t>(limit));
  MantelResultsWindow* window = run(options);
  QVERIFY(window != nullptr);
  QChart* scatter = chartOf(window, "scatterView");
  QCOMPARE(DensityGrid::of(scatter) != nullptr, density);
  QCOMPARE(ScatterPoints::of(scatter) == nullptr, density);
  QCOMPARE(scatter->title().contains("density of the 55 pairs"), density);
  QCOMPARE(scatter->title().contains("a point per pair"), !density);
  // The line and the title stand over either.
  QCOMPARE(scatter->series().size(), 1);
  QVERIFY(scatter->title().contains(window->scatterTitle().toHtmlEscaped()));
  if (!density) return;

  // Every pair in the cell of its values; the tooltip of a cell says its count and ranges.
  const QString pairsPath = m_directory->filePath("pairs.csv");
  QCOMPARE(runProgram("velmora-mantel", QStringList{"--pairs", pairsPath} + argumentsOf(options)).status, 0);
  const QStringList pairs = QString::fromUtf8(fileBytes(pairsPath)).split('\n', Qt::SkipEmptyParts).mid(1);
  const DensityGrid& grid = *DensityGrid::of(scatter);
  int64_t total = 0;
  int64_t largest = 0;
  for (int row = 0; row < grid.rows(); ++row)
    for (int column = 0; column < grid.columns(); ++column) {
      total += grid.countAt(column, row);
      largest = std::max(largest, grid.countAt(column, row));
    }
  QCOMPARE(total, static_cast<int64_t>(pairs.size()));
  QCOMPARE(grid.largestCount(), largest);
  QCOMPARE(grid.colourOf(0), QColor(Qt::white));
  QVERIFY(grid.colourOf(largest).lightness() < grid.colourOf(1).lightness());
  // The cells follow the axes: each pair's point lies in a cell that counts it.
  const auto* xAxis = qobject_cast<QValueAxis*>(scatter->axes(Qt::Horizontal).constFirst());
  const auto* yAxis = qobject_cast<QValueAxis*>(scatter->axes(Qt::Vertical).constFirst());
  const QRectF plot = scatter->plotArea();
  std::map<std::pair<int, int>, int64_t> seen;
  for (const QString& pair : pairs) {
    const QStringList cells = cellsOf(pair);
    const QPointF place(plot.left() + (cells[5].toDouble() - xAxis->min()) / (xAxis->max() - xAxis->min()) * plot.width(),
                        plot.bottom() - (cells[4].toDouble() - yAxis->min()) / (yAxis->max() - yAxis->min()) * plot.height());
    bool found = false;
    for (int row = 0; row < grid.rows() && !found; ++row)
      for (int column = 0; column < grid.columns() && !found; ++column) {
        if (!grid.cellRect(column, row).adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(place)) continue;
        found = grid.countAt(column, row) > 0;
        if (found) ++seen[{column, row}];
      }
    QVERIFY2(found, qPrintable(pair));
  }
  for (const auto& [cell, count] : seen) {
    QVERIFY(grid.countAt(cell.first, cell.second) >= count);
    const QString tip = grid.toolTipAt(grid.cellRect(cell.first, cell.second).center());
    QVERIFY2(tip.startsWith(QString("%1 pair").arg(grid.countAt(cell.first, cell.second))), qPrintable(tip));
    QVERIFY2(tip.contains("\nGeographic: ") && tip.contains(" km to "), qPrintable(tip));
    // A cell of one whole number says that number.
    if (options.level == "individual") {
      const QRectF rect = grid.cellRect(cell.first, cell.second);
      const double middle = yAxis->min() + (plot.bottom() - rect.center().y()) / plot.height() * (yAxis->max() - yAxis->min());
      QVERIFY2(tip.endsWith(QString("Genetic distance: %1").arg(std::lround(middle))), qPrintable(tip));
    }
  }
  if (options.level == "individual") {
    // A row per whole number between the axis's ends, each number in the middle of its row.
    QCOMPARE(grid.rows(), static_cast<int>(std::floor(yAxis->max()) - std::ceil(yAxis->min())) + 1);
    for (const QString& pair : pairs) {
      const double value = cellsOf(pair)[4].toDouble();
      const int row = static_cast<int>(value - std::ceil(yAxis->min()));
      const QRectF cell = grid.cellRect(0, row);
      const double middle = yAxis->min() + (plot.bottom() - cell.center().y()) / plot.height() * (yAxis->max() - yAxis->min());
      QVERIFY(std::fabs(middle - value) < 1e-9 * (1.0 + std::fabs(value)));
    }
  }
  // A saved figure draws the cells too.
  const QString png = m_directory->filePath("density.png");
  saveFigure(window, 0, 0, QSize(800, 600), png);
  QCOMPARE(QImage(png).size(), QSize(800, 600));
}

void TestMantelWindow::wholeNumbersShareTheCellsEvenly_data() {
  QTest::addColumn<int>("numbers");  // 0, 1, ..., numbers - 1, each once
  QTest::addColumn<int>("rows");     // asked for
  QTest::newRow("fewer numbers than rows: one each") << 40 << 60;
  QTest::newRow("twice as many: two each") << 120 << 60;
  QTest::newRow("a few more than the rows: two each") << 130 << 60;
  QTest::newRow("many more: seven each") << 400 << 60;
}

// Every cell holds as many whole numbers as the next: none draws a stripe
// of twice or half the others' shade.
void TestMantelWindow::wholeNumbersShareTheCellsEvenly() {
  QFETCH(int, numbers);
  QFETCH(int, rows);
  const std::unique_ptr<QChart> chart(velmora::ui::newChart(QString()));
  velmora::ui::addValueAxis(chart.get(), "x", Qt::AlignBottom, 0.0, 1.0);
  QValueAxis* axis = velmora::ui::addValueAxis(chart.get(), "y", Qt::AlignLeft, 0.0, numbers - 1.0);
  std::vector<double> xs(static_cast<std::size_t>(numbers), 0.5), ys;
  for (int k = 0; k < numbers; ++k) ys.push_back(k);
  auto* grid = new DensityGrid(chart.get(), xs, ys, 1, rows);
  const int each = (static_cast<int>(std::floor(axis->max()) - std::ceil(axis->min())) + rows) / rows;
  QVERIFY(grid->rows() <= rows);
  int64_t total = 0;
  for (int row = 0; row < grid->rows(); ++row) {
    const int64_t count = grid->countAt(0, row);
    total += count;
    // The cells from the lowest number up each hold `each` of them, but the last of the numbers' own.
    if ((row + 1) * each <= numbers) QCOMPARE(count, static_cast<int64_t>(each));
  }
  QCOMPARE(total, static_cast<int64_t>(numbers));
}

// Cancel stops the permutations; the dialog is ready for another run.
void TestMantelWindow::cancelStopsARun() {
  Options options;
  options.set = "larger";
  options.permutations = "100000000";  // more than would end within the test: only Cancel ends them
  AnalysisDialog* dialog = openDialog();
  fill(dialog, options);
  child<QPushButton>(dialog, "okButton")->click();
  auto* stage = child<QLabel>(dialog, "stageLabel");
  QTRY_VERIFY_WITH_TIMEOUT(stage->text().startsWith("Mantel permutations: "), 30000);
  QVERIFY(child<QProgressBar>(dialog, "progressBar")->isVisible());
  QVERIFY(!child<QComboBox>(dialog, "levelList")->isEnabled());
  QVERIFY(!child<QLineEdit>(dialog, "controlField")->isEnabled());
  child<QPushButton>(dialog, "cancelButton")->click();
  QVERIFY(dialog->isVisible());
  QTRY_COMPARE_WITH_TIMEOUT(stage->text(), QString("Cancelled."), 10000);
  QCOMPARE(velmora::testing::resultsWindow(m_window.get(), "mantelResultsWindow"), nullptr);
  QCOMPARE(MessageBox::shown().size(), 0);
  // The fields come back as the choices have them: the individuals file stays off.
  QVERIFY(child<QComboBox>(dialog, "levelList")->isEnabled());
  QVERIFY(child<QLineEdit>(dialog, "controlField")->isEnabled());
  QVERIFY(!child<QLineEdit>(dialog, "individualsField")->isEnabled());
  QVERIFY(!child<QLineEdit>(dialog, "geneticMatrixField")->isEnabled());

  QPointer<AnalysisDialog> again = dialog;
  child<QLineEdit>(dialog, "permutationsField")->setText("9");
  QVERIFY(runDialog(dialog) != nullptr);
  QTRY_VERIFY(again.isNull());
}

void TestMantelWindow::theDialogIsReachedFromTheKeyboard() {
  AnalysisDialog* dialog = openDialog();
  dialog->windowHandle()->requestActivate();
  QTRY_COMPARE(QGuiApplication::focusWindow(), dialog->windowHandle());
  QCOMPARE(QApplication::focusWidget()->objectName(), QString("distanceField"));

  // Tab reaches every field and button that applies once before it comes round again.
  const QStringList controls = {"distanceField",  "distanceBrowse",   "groupField",       "groupBrowse",
                                "populationField", "populationBrowse", "coordinatesField", "coordinatesBrowse",
                                "levelList",      "geneticList",      "geographyList",    "methodList",
                                "controlField",   "controlBrowse",    "cloneCorrectBox",  "correctionList",
                                "permutationsField", "seedField",     "okButton",         "cancelButton",
                                "helpButton"};
  QWidget* first = QApplication::focusWidget();
  QStringList reached{first->objectName()};
  for (QWidget* next = afterKey(Qt::Key_Tab); next != first && reached.size() <= controls.size();
       next = afterKey(Qt::Key_Tab)) {
    reached << next->objectName();
  }
  QStringList sorted = reached;
  sorted.sort();
  QStringList wanted = controls;
  wanted.sort();
  QCOMPARE(sorted, wanted);
  QCOMPARE(afterKey(Qt::Key_Backtab)->objectName(), reached.constLast());

  // Every label's Alt key (each its own) takes the keyboard to its field, which a screen reader names by it.
  child<QComboBox>(dialog, "levelList")->setCurrentIndex(1);
  child<QComboBox>(dialog, "geneticList")->setCurrentIndex(3);  // every field enabled but the corrections
  QSet<QChar> keys;
  int labelled = 0;
  for (QLabel* label : dialog->findChildren<QLabel*>()) {
    const qsizetype amp = label->text().indexOf('&');
    if (amp < 0) continue;
    ++labelled;
    const QChar key = label->text().at(amp + 1).toUpper();
    QVERIFY2(!keys.contains(key), qPrintable(label->text()));
    keys.insert(key);
    QWidget* buddy = label->buddy();
    QVERIFY2(buddy != nullptr, qPrintable(label->text()));
    // A screen reader reads the field as labelled by the label, a line by
    // the label's words (a list's name is its current entry).
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(buddy);
    bool labelledBy = false;
    for (const auto& [other, relation] : field->relations(QAccessible::Label))
      labelledBy = labelledBy || other->object() == label;
    QVERIFY2(labelledBy, qPrintable(label->text()));
    if (qobject_cast<QLineEdit*>(buddy) != nullptr) {
      QString name = label->text();
      name.remove('&');
      name.chop(1);  // the colon
      QCOMPARE(accessibleNameOf(buddy), name);
    }
    if (!buddy->isEnabled()) continue;
    child<QPushButton>(dialog, "okButton")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key.unicode()), Qt::AltModifier);
    QVERIFY2(QApplication::focusWidget() == buddy, qPrintable(label->text()));
  }
  QCOMPARE(labelled, 15);
  // The Browse buttons say which file they browse for.
  for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
    if (button->text() != "Browse...") continue;
    QVERIFY2(accessibleNameOf(button).startsWith("Browse for the "), qPrintable(button->objectName()));
  }
}

void TestMantelWindow::theWindowIsReachedFromTheKeyboard() {
  MantelResultsWindow* window = run(Options());
  QVERIFY(window != nullptr);
  window->activateWindow();
  window->windowHandle()->requestActivate();
  QTRY_COMPARE(QGuiApplication::focusWindow(), window->windowHandle());
  // It opens on the text, which a screen reader reads whole.
  auto* text = child<QPlainTextEdit>(window, "reportText");
  QCOMPARE(QApplication::focusWidget(), text);

  // Tab goes on from the text to the buttons and round through the charts:
  // none keeps it.
  const QList<QWidget*> cycle = {text,
                                 child<QPushButton>(window, "copyButton"),
                                 child<QPushButton>(window, "saveTableButton"),
                                 child<QPushButton>(window, "saveFigureButton"),
                                 child<QPushButton>(window, "helpButton"),
                                 child<QPushButton>(window, "closeButton"),
                                 child<QChartView>(window, "scatterView"),
                                 child<QChartView>(window, "histogramView"),
                                 text};
  for (qsizetype k = 1; k < cycle.size(); ++k) {
    QWidget* reached = afterKey(Qt::Key_Tab);
    QVERIFY2(reached == cycle[k], qPrintable(QString("step %1: %2").arg(k).arg(reached->objectName())));
    QVERIFY2(!accessibleNameOf(reached).isEmpty(), qPrintable(reached->objectName()));
  }
  for (qsizetype k = cycle.size() - 2; k >= 0; --k) QCOMPARE(afterKey(Qt::Key_Backtab), cycle[k]);
  // The charts tell a screen reader what they show.
  QVERIFY(child<QChartView>(window, "scatterView")->accessibleDescription().startsWith(window->scatterTitle()));
  QCOMPARE(child<QChartView>(window, "histogramView")->accessibleDescription(), window->histogramTitle());

  // The buttons keep their Alt keys: Alt+T asks where to save the table, Alt+C copies it.
  FileDialog::clearTestState();
  QTest::keyClick(window, Qt::Key_T, Qt::AltModifier);
  QTRY_COMPARE(FileDialog::requests().size(), 1);
  QApplication::clipboard()->clear();
  QTest::keyClick(window, Qt::Key_C, Qt::AltModifier);
  QTRY_VERIFY(QApplication::clipboard()->text().startsWith("statistic\tvalue\nr\t"));
}

void TestMantelWindow::savedFiguresOpenAtTheAskedSize_data() {
  QTest::addColumn<int>("figure");
  QTest::addColumn<QString>("name");  // in the dialog's list
  QTest::addColumn<QSize>("size");
  QTest::addColumn<QString>("title");  // typed; null: the one proposed
  QTest::addColumn<QString>("proposed");
  QTest::newRow("the scatter") << 0 << "Scatter of genetic against geographic distance" << QSize(1234, 987)
                               << QString() << "Mantel r = ";
  QTest::newRow("the scatter, a title of one's own")
      << 0 << "Scatter of genetic against geographic distance" << QSize(900, 700) << "Figure 3. Isolation by distance"
      << "Mantel r = ";
  QTest::newRow("the histogram, small") << 1 << "Histogram of the permuted r" << QSize(500, 400) << QString()
                                        << "Mantel r of 99 permutations: p = ";
  QTest::newRow("both side by side") << 2 << "Scatter and histogram side by side" << QSize(2000, 800) << QString()
                                     << "Isolation by distance among 4 populations";
}

// A figure is saved at the size asked for, on white, under the dialog's
// title alone: none of the window's small print under a chart's title.
void TestMantelWindow::savedFiguresOpenAtTheAskedSize() {
  QFETCH(int, figure);
  QFETCH(QString, name);
  QFETCH(QSize, size);
  QFETCH(QString, title);
  QFETCH(QString, proposed);
  MantelResultsWindow* window = run(Options());
  QVERIFY(window != nullptr);
  QString listed, offered;
  QTimer::singleShot(0, this, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) return;
    child<QComboBox>(modal, "figureList")->setCurrentIndex(figure);
    listed = child<QComboBox>(modal, "figureList")->currentText();
    offered = child<QLineEdit>(modal, "titleField")->text();
    child<QPushButton>(modal, "cancelButton")->click();
  });
  child<QPushButton>(window, "saveFigureButton")->click();
  QCOMPARE(listed, name);
  QVERIFY2(offered.startsWith(proposed), qPrintable(offered));

  const QString png = m_directory->filePath("figure.png");
  saveFigure(window, figure, 0, size, png, title);
  const QImage image(png);
  QCOMPARE(image.size(), size);
  for (int x = 0; x < size.width(); x += 7) {
    QCOMPARE(image.pixel(x, 0), qRgb(255, 255, 255));
    QCOMPARE(image.pixel(x, size.height() - 1), qRgb(255, 255, 255));
  }
  const double ink = inkOf(image);
  QVERIFY2(ink > 0.01 && ink < 0.9, qPrintable(QString::number(ink)));

  const QString svg = m_directory->filePath("figure.svg");
  saveFigure(window, figure, 1, size, svg, title);
  QSvgRenderer renderer(svg);
  QVERIFY(renderer.isValid());
  QCOMPARE(renderer.defaultSize(), size);
  QString texts;
  static const QRegularExpression element("<text[^>]*>([^<]*)</text>");
  for (const QRegularExpressionMatch& match : element.globalMatch(QString::fromUtf8(fileBytes(svg))))
    texts += match.captured(1) + "\n";
  QVERIFY2(texts.contains(title.isNull() ? offered : title), qPrintable(texts));
  for (const char* note : {"a point per pair", "the least-squares line", "density"})
    QVERIFY2(!texts.contains(note), qPrintable(QString(note) + " in\n" + texts));
  if (figure != 1) QVERIFY2(texts.contains("Least squares: genetic = "), qPrintable(texts));
}

// At the size a window takes on a screen of 1024 x 768, no chart cuts a
// text short (Qt Charts ends a cut axis title or label with "...").
void TestMantelWindow::nothingIsCutAt1024x768() {
  Options individuals;
  individuals.set = mantelDir + "individuals";
  individuals.level = "individual";
  individuals.genetic = "distance";
  individuals.individuals = mantelDir + "individuals/individuals.csv";
  individuals.coordinates = mantelDir + "individuals/coordinates.csv";
  Options linearized;
  linearized.set = "larger";
  linearized.genetic = "linearized";
  linearized.geography = "log-km";
  for (const Options& options : {Options(), individuals, linearized}) {
    MantelResultsWindow* window = run(options);
    QVERIFY(window != nullptr);
    window->resize(1024 - 16, 768 - 48);
    QCoreApplication::processEvents();
    for (QChartView* view : window->findChildren<QChartView*>()) {
      QVERIFY(view->height() > 0);
      // Every tick says its value as written anew: "0", never a remainder of sums (-2.78e-16).
      static const QRegularExpression number("^-?[0-9]+(\\.[0-9]+)?$");
      for (QAbstractAxis* axis : view->chart()->axes()) {
        auto* ticks = qobject_cast<QCategoryAxis*>(axis);
        QVERIFY2(ticks != nullptr, qPrintable(axis->titleText()));
        for (const QString& label : ticks->categoriesLabels())
          QVERIFY2(number.match(label).hasMatch(), qPrintable(axis->titleText() + ": " + label));
      }
      const QString cut = cutText(view);
      QVERIFY2(cut.isEmpty(), qPrintable(QString("%1, %2: %3").arg(options.set, view->objectName(), cut)));
    }
    window->close();
  }
}

void TestMantelWindow::helpOpensTheMantelTopic() {
  QStringList keywords;
  const auto previous =
      velmora::ui::HelpViewer::setRequestRecorder([&](const QString&, const QString& keyword) { keywords << keyword; });
  AnalysisDialog* dialog = openDialog();
  child<QPushButton>(dialog, "helpButton")->click();
  fill(dialog, Options());
  QPointer<MantelResultsWindow> window = runDialog(dialog);
  QVERIFY(window != nullptr);
  child<QPushButton>(window, "helpButton")->click();
  velmora::ui::HelpViewer::setRequestRecorder(previous);
  QCOMPARE(keywords, QStringList({velmora::ui::mantelWindowKeyword, velmora::ui::mantelWindowKeyword}));
  // Not modal; Ctrl+W closes it, and it goes.
  QCOMPARE(QApplication::activeModalWidget(), nullptr);
  child<QAction>(window, "closeAction")->trigger();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QVERIFY(window.isNull());
}

QTEST_MAIN(TestMantelWindow)
#include "test_mantel_window.moc"
