// SPDX-License-Identifier: GPL-3.0-or-later
// Analysis > Diversity... through the real main window: the dialog takes the
// document's data set (also one too large for the editor; unsaved changes
// asked about as Start asks them, an Untitled text saved first; the
// missing-data choice), refuses its fields in velmora-diversity's words, fails
// as it fails, stops at Cancel; the results window's text, every tab's Save
// Table and Copy equal velmora-diversity and its --csv NAME for the same data
// and options; the charts draw the diversity table; every control is reached
// from the keyboard and named for a screen reader; Save Figure writes the
// size asked for.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSvgRenderer>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTimer>
#include <QWindow>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtTest>

#include "analysis_test_support.h"
#include "main_window_fixture.h"
#include "ui/analysis/diversity_results_window.h"
#include "ui/charts/error_bars.h"
#include "ui/help/help_viewer.h"
#include "ui/main/data_set_editor.h"
#include "ui/main/main_window.h"
#include "ui/main/shared_settings.h"
#include "ui/platform/file_dialog.h"
#include "ui/platform/message_box.h"
#include "ui/platform/pointer.h"
#include "ui/platform/program_exit.h"
#include "widget_lookup.h"

using velmora::testing::accessibleNameOf;
using velmora::testing::afterKey;
using velmora::testing::child;
using velmora::testing::fileBytes;
using velmora::testing::messageTexts;
using velmora::testing::ProgramRun;
using velmora::testing::runProgram;
using velmora::testing::sideLines;
using velmora::testing::writeBytes;
using velmora::ui::AnalysisDialog;
using velmora::ui::FileDialog;
using velmora::ui::MainWindow;
using velmora::ui::MessageBox;
using velmora::ui::ResultsWindow;

namespace {

const QString sourceDir = QStringLiteral(VELMORA_SOURCE_DIR);
const QString program = QStringLiteral("velmora-diversity");
// The tables in the order of their tabs, as --csv names them.
const QStringList tables = {"bands", "diversity", "loci", "differentiation", "distances", "clones"};

// What the dialog is given, and the same as velmora-diversity's options.
struct Options {
  int levels = 2;
  QString ploidy = "diploid";
  QString polymorphic = "all";
  QString permutations = "99";
  QString seed = "1";

  QStringList arguments() const {
    return {"--levels", QString::number(levels), "--ploidy",      ploidy, "--polymorphic", polymorphic,
            "--permutations", permutations,        "--seed", seed};
  }
};

// Returns the widgets of `window` that Tab reaches (visible, enabled, taking
// the keyboard by Tab), in the order of its focus chain.
QList<QWidget*> tabStops(QWidget* window) {
  QList<QWidget*> stops;
  for (QWidget* widget = window->nextInFocusChain(); widget != window; widget = widget->nextInFocusChain()) {
    if (widget->isVisibleTo(window) && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) != 0 &&
        widget->focusProxy() == nullptr) {
      stops << widget;
    }
  }
  return stops;
}

// Returns the bar chart the view named `name` of `window` shows.
QChart* chartOf(const QWidget* window, const char* name) { return child<QChartView>(window, name)->chart(); }

}  // namespace

Q_DECLARE_METATYPE(Options)

class TestDiversityWindow : public QObject, protected velmora::testing::MainWindowFixture {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void theDialogShowsTheDocumentsDataSet();
  void fieldErrors_data();
  void fieldErrors();
  void aDataFileThatCannotBeReadSaysWhatToDo();
  void unsavedChangesAreAskedAbout_data();
  void unsavedChangesAreAskedAbout();
  void anUntitledTextIsSavedFirst();
  void aFileTooLargeForTheEditorIsAnalysed();
  void windowEqualsTheCommandLine_data();
  void windowEqualsTheCommandLine();
  void populationNamesAndANamesFileThatCannotBeRead();
  void theChartsDrawTheDiversityTable();
  void cancelStopsARun();
  void theDialogIsReachedFromTheKeyboard();
  void theWindowIsReachedFromTheKeyboard();
  void savedFiguresOpenAtTheAskedSize_data();
  void savedFiguresOpenAtTheAskedSize();
  void helpOpensTheDiversityTopic();

 private:
  // Opens the dialog through Analysis > Diversity...; returns it.
  AnalysisDialog* openDialog();
  // Fills the dialog's fields with `options`.
  static void fill(AnalysisDialog* dialog, const Options& options);
  // Presses OK and returns the results window the run opens, or nullptr
  // when a message box or nothing came instead.
  ResultsWindow* runDialog(AnalysisDialog* dialog);
  // Runs the dialog with `options`; returns its results window.
  ResultsWindow* run(const Options& options);
  // Checks the window's text, each tab's Save Table and Copy, and its notes
  // against velmora-diversity with `arguments` (the data file last).
  void expectTheCommandLine(ResultsWindow* window, const QStringList& arguments);
};

void TestDiversityWindow::initTestCase() {
  answerThePlatform();
}

void TestDiversityWindow::init() {
  startTest();
  QVERIFY(openMainWindow());
}

void TestDiversityWindow::cleanup() {
  closeEverything();
}

AnalysisDialog* TestDiversityWindow::openDialog() {
  return velmora::testing::openAnalysisDialog(m_window.get(), "diversityAction", "diversityDialog");
}

void TestDiversityWindow::fill(AnalysisDialog* dialog, const Options& options) {
  child<QComboBox>(dialog, "levelsList")->setCurrentIndex(options.levels == 2 ? 0 : 1);
  auto* ploidy = child<QComboBox>(dialog, "ploidyList");
  ploidy->setCurrentIndex(ploidy->findData(options.ploidy));
  auto* polymorphism = child<QComboBox>(dialog, "polymorphismList");
  polymorphism->setCurrentIndex(polymorphism->findData(options.polymorphic));
  child<QLineEdit>(dialog, "permutationsField")->setText(options.permutations);
  child<QLineEdit>(dialog, "seedField")->setText(options.seed);
}

ResultsWindow* TestDiversityWindow::runDialog(AnalysisDialog* dialog) {
  ResultsWindow* shown = velmora::testing::pressOk(dialog);
  if (shown != nullptr && shown->objectName() != QLatin1String("diversityResultsWindow")) return nullptr;
  return shown;
}

ResultsWindow* TestDiversityWindow::run(const Options& options) {
  AnalysisDialog* dialog = openDialog();
  fill(dialog, options);
  return runDialog(dialog);
}

void TestDiversityWindow::expectTheCommandLine(ResultsWindow* window, const QStringList& arguments) {
  const ProgramRun text = runProgram(program, arguments);
  QCOMPARE(text.status, 0);
  QCOMPARE(child<QPlainTextEdit>(window, "reportText")->toPlainText().toUtf8(), text.out);

  auto* tabs = child<QTabWidget>(window, "tables");
  auto* saveTable = child<QPushButton>(window, "saveTableButton");
  for (int k = 0; k < tables.size(); ++k) {
    const ProgramRun csv = runProgram(program, QStringList{"--csv", tables[k]} + arguments);
    QCOMPARE(csv.status, 0);
    tabs->setCurrentIndex(k);
    QCOMPARE(tabs->currentWidget()->objectName(), tables[k] + "Table");
    QVERIFY(saveTable->isEnabled());
    const QString saved = m_directory->filePath(tables[k]);  // ".csv" is added
    FileDialog::queuePath(saved);
    saveTable->click();
    QCOMPARE(fileBytes(saved + ".csv"), csv.out);
    // The notes the command line writes on its error stream stand above the tables.
    if (k == 0) {
      auto* notes = child<QLabel>(window, "notesLabel");
      QCOMPARE(notes->text(), sideLines(csv, program).join('\n'));
      QCOMPARE(notes->isVisibleTo(window), !csv.err.isEmpty());
    }
    // Copy: the same cells between tabs (these tables quote no name).
    QApplication::clipboard()->clear();
    child<QPushButton>(window, "copyButton")->click();
    QByteArray tabbed = csv.out;
    tabbed.replace(',', '\t');
    QCOMPARE(QApplication::clipboard()->text().toUtf8(), tabbed);
    // The table shows every row and column of the CSV.
    auto* model = qobject_cast<QTableView*>(tabs->currentWidget())->model();
    QCOMPARE(model->rowCount(), static_cast<int>(csv.out.count('\n')) - 1);
    QCOMPARE(model->columnCount(), static_cast<int>(csv.out.left(csv.out.indexOf('\n')).count(',')) + 1);
  }

  // The charts draw the diversity table, and Save Table there saves it.
  tabs->setCurrentWidget(child<QWidget>(window, "charts"));
  QVERIFY(saveTable->isEnabled());
  FileDialog::queuePath(m_directory->filePath("charted.csv"));
  saveTable->click();
  QCOMPARE(fileBytes(m_directory->filePath("charted.csv")), fileBytes(m_directory->filePath("diversity.csv")));

  // On the text there is no table to save; Copy takes the text.
  tabs->setCurrentWidget(child<QPlainTextEdit>(window, "reportText"));
  QVERIFY(!saveTable->isEnabled());
  child<QPushButton>(window, "copyButton")->click();
  QCOMPARE(QApplication::clipboard()->text().toUtf8(), text.out);
  QCOMPARE(messageTexts(), QStringList());
}

void TestDiversityWindow::theDialogShowsTheDocumentsDataSet() {
  // Nothing loaded: the dialog says so, and OK refuses in the run's words.
  AnalysisDialog* empty = openDialog();
  QVERIFY(!empty->isModal());
  QCOMPARE(empty->windowTitle(), QString("Diversity"));
  QVERIFY(child<QLineEdit>(empty, "dataFileField")->text().startsWith("None"));
  child<QPushButton>(empty, "okButton")->click();
  QCOMPARE(messageTexts(), QStringList{"Please load or enter a data set"});
  QCOMPARE(empty->focusWidget(), child<QLineEdit>(empty, "dataFileField"));
  empty->close();

  // The document's file and the missing-data choice as they stand: the
  // dialog is not modal, so it looks again when it comes to the front.
  const QString path = openCopy(sourceDir + "/examples/two_level.dat");
  AnalysisDialog* dialog = openDialog();
  auto* file = child<QLineEdit>(dialog, "dataFileField");
  auto* missing = child<QLineEdit>(dialog, "missingDataField");
  QVERIFY(file->isReadOnly() && missing->isReadOnly());
  QCOMPARE(file->text(), path);
  QCOMPARE(missing->text(), QString("None: no missing-value code"));
  QCOMPARE(child<QComboBox>(dialog, "levelsList")->currentIndex(), 0);  // two levels before any run

  m_settings.missingData.code = 9;
  m_settings.missingData.maxMissingPerMarker = 12.5;
  m_settings.missingData.maxMissingPerIndividual = 40;
  QTextCursor cursor(editor()->document());
  cursor.insertText("x");
  m_window->windowHandle()->requestActivate();
  QTRY_COMPARE(QGuiApplication::focusWindow(), m_window->windowHandle());
  dialog->windowHandle()->requestActivate();
  QTRY_COMPARE(QGuiApplication::focusWindow(), dialog->windowHandle());
  QCOMPARE(missing->text(),
           QString("Code 9: markers with more than 12.5 % missing left out, then individuals with more than 40 %"));
  QCOMPARE(file->text(), path + " (the editor holds unsaved changes)");
  QCOMPARE(file->accessibleName(), QString("Data file"));
}

void TestDiversityWindow::fieldErrors_data() {
  QTest::addColumn<QString>("permutations");
  QTest::addColumn<QString>("seed");
  QTest::addColumn<bool>("modified");  // the editor holds unsaved changes
  QTest::addColumn<QString>("focus");  // the field at fault
  QTest::newRow("permutations not a number") << "many" << "1" << false << "permutationsField";
  QTest::newRow("permutations empty") << " " << "1" << false << "permutationsField";
  QTest::newRow("permutations too many") << "100000001" << "1" << false << "permutationsField";
  QTest::newRow("permutations negative") << "-1" << "1" << false << "permutationsField";
  QTest::newRow("seed not a number") << "99" << "0x1" << false << "seedField";
  QTest::newRow("seed too large") << "99" << "18446744073709551616" << false << "seedField";
  QTest::newRow("seed negative, with unsaved changes") << "99" << "-5" << true << "seedField";
}

void TestDiversityWindow::fieldErrors() {
  QFETCH(QString, permutations);
  QFETCH(QString, seed);
  QFETCH(bool, modified);
  QFETCH(QString, focus);
  const QString path = openCopy(sourceDir + "/examples/two_level.dat");
  if (modified) QTextCursor(editor()->document()).insertText("1");
  const ProgramRun refused = runProgram(
      program, {"--levels", "2", "--permutations", permutations.trimmed(), "--seed", seed.trimmed(), path});
  QCOMPARE(refused.status, 2);

  AnalysisDialog* dialog = openDialog();
  Options options;
  options.permutations = permutations;
  options.seed = seed;
  fill(dialog, options);
  child<QPushButton>(dialog, "okButton")->click();
  // The command line's words, before any question about the document.
  QCOMPARE(messageTexts(), QStringList{sideLines(refused, program).constFirst()});
  QVERIFY(!child<QProgressBar>(dialog, "progressBar")->isVisible());
  QVERIFY(child<QPushButton>(dialog, "okButton")->isEnabled());
  QCOMPARE(dialog->focusWidget() != nullptr ? dialog->focusWidget()->objectName() : QString(), focus);
  QCOMPARE(editor()->document()->isModified(), modified);
  QCOMPARE(velmora::testing::resultsWindow(m_window.get(), "diversityResultsWindow"), nullptr);
}

void TestDiversityWindow::aDataFileThatCannotBeReadSaysWhatToDo() {
  // A three-level data set read as two levels.
  const QString path = openCopy(sourceDir + "/examples/three_level.dat");
  const ProgramRun failed = runProgram(program, {"--levels", "2", path});
  QCOMPARE(failed.status, 1);
  AnalysisDialog* dialog = openDialog();
  child<QPushButton>(dialog, "okButton")->click();
  QTRY_COMPARE_WITH_TIMEOUT(MessageBox::shown().size(), 1, 30000);
  const QStringList lines = MessageBox::shown().constFirst().text.split('\n');
  QCOMPARE(lines.size(), 2);
  QCOMPARE(lines[0], sideLines(failed, program).constFirst());
  QCOMPARE(lines[1], QString("Each record line holds a region, a population and the states: choose 3 levels."));
  QVERIFY(dialog->isVisible());
  QVERIFY(child<QPushButton>(dialog, "okButton")->isEnabled());

  // As the message says.
  MessageBox::clearTestState();
  child<QComboBox>(dialog, "levelsList")->setCurrentIndex(1);
  ResultsWindow* window = runDialog(dialog);
  QVERIFY(window != nullptr);
  QCOMPARE(child<QPlainTextEdit>(window, "reportText")->toPlainText().toUtf8(),
           runProgram(program, {"--levels", "3", "--permutations", "999", path}).out);
}

void TestDiversityWindow::unsavedChangesAreAskedAbout_data() {
  QTest::addColumn<MessageBox::Answer>("answer");
  QTest::newRow("Yes: saved, then read") << MessageBox::Answer::yes;
  QTest::newRow("No: the file on disk is read") << MessageBox::Answer::no;
  QTest::newRow("Cancel: nothing runs") << MessageBox::Answer::cancel;
}

void TestDiversityWindow::unsavedChangesAreAskedAbout() {
  QFETCH(MessageBox::Answer, answer);
  const QString path = openCopy(sourceDir + "/examples/two_level.dat");
  const QByteArray before = fileBytes(path);
  const QByteArray beforeText = runProgram(program, {"--levels", "2", "--permutations", "99", path}).out;
  // One state of the first record turned from 1 to 0: another data set.
  QTextCursor cursor(editor()->document());
  cursor.movePosition(QTextCursor::NextBlock, QTextCursor::MoveAnchor, 2);
  cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::MoveAnchor, 2);
  cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
  QCOMPARE(cursor.selectedText(), QString("1"));
  cursor.insertText("0");
  QVERIFY(editor()->document()->isModified());

  MessageBox::queueAnswer(answer);
  Options options;
  ResultsWindow* window = run(options);
  QCOMPARE(messageTexts(), QStringList{QString("The editor holds changes that are not saved. The run reads the data "
                                               "file %1 on disk. Save the changes first?")
                                           .arg(path)});
  QCOMPARE(MessageBox::shown().constFirst().buttons, MessageBox::Buttons::yesNoCancel);
  if (answer == MessageBox::Answer::cancel) {
    QCOMPARE(window, nullptr);
    QCOMPARE(fileBytes(path), before);
    QVERIFY(editor()->document()->isModified());
    AnalysisDialog* dialog = velmora::testing::analysisDialog(m_window.get(), "diversityDialog");
    QVERIFY(dialog != nullptr);
    QVERIFY(child<QPushButton>(dialog, "okButton")->isEnabled());
    return;
  }
  QVERIFY(window != nullptr);
  QCOMPARE(fileBytes(path) == before, answer == MessageBox::Answer::no);
  MessageBox::clearTestState();
  const ProgramRun text = runProgram(program, options.arguments() + QStringList{path});
  QCOMPARE(text.out == beforeText, answer == MessageBox::Answer::no);
  expectTheCommandLine(window, options.arguments() + QStringList{path});
}

void TestDiversityWindow::anUntitledTextIsSavedFirst() {
  // File > New and a data set typed in: no file to read until it is saved.
  velmora::testing::trigger(m_window.get(), "newAction");
  QTextCursor(editor()->document()).insertText(QString::fromLatin1(fileBytes(sourceDir + "/examples/two_level.dat")));
  QVERIFY(editor()->document()->isModified());

  // Save As cancelled: nothing runs, nothing is said.
  FileDialog::queueCancel();
  AnalysisDialog* dialog = openDialog();
  QVERIFY(child<QLineEdit>(dialog, "dataFileField")->text().startsWith("The editor's text, not saved yet"));
  fill(dialog, Options());
  QCOMPARE(runDialog(dialog), nullptr);
  QCOMPARE(FileDialog::requests().size(), 1);
  QCOMPARE(FileDialog::requests().constFirst().kind, FileDialog::Kind::saveAs);
  QCOMPARE(FileDialog::requests().constFirst().title, QString("Save the Data Set for the Analysis"));
  QCOMPARE(messageTexts(), QStringList());
  QVERIFY(dialog->isVisible());

  // Saved: the run reads the new file, without a second question.
  const QString path = m_directory->filePath("typed.dat");
  FileDialog::queuePath(path);
  ResultsWindow* window = runDialog(dialog);
  QVERIFY(window != nullptr);
  QVERIFY(QFileInfo::exists(path));
  QVERIFY(!editor()->document()->isModified());
  QCOMPARE(m_settings.dataFilePath, path);
  QCOMPARE(window->windowTitle(), QString("Diversity: typed.dat (%1)").arg(QFileInfo(path).absolutePath()));
  expectTheCommandLine(window, Options().arguments() + QStringList{path});
  // The Save As dialog takes its own title again.
  velmora::testing::trigger(m_window.get(), "saveAsAction");
  QCOMPARE(FileDialog::requests().constLast().title, QString());
}

void TestDiversityWindow::aFileTooLargeForTheEditorIsAnalysed() {
  editor()->setCapacity(100);
  const QString path = openCopy(sourceDir + "/tests/data/diversity/reference.dat");
  QCOMPARE(m_settings.dataFileTooLarge, 1);
  QVERIFY(editor()->document()->isEmpty());
  MessageBox::clearTestState();
  AnalysisDialog* dialog = openDialog();
  QCOMPARE(child<QLineEdit>(dialog, "dataFileField")->text(),
           path + " (too large for the editor; read from the file)");
  Options options;
  options.ploidy = "haploid";
  fill(dialog, options);
  ResultsWindow* window = runDialog(dialog);
  QVERIFY(window != nullptr);
  expectTheCommandLine(window, options.arguments() + QStringList{path});
}

void TestDiversityWindow::windowEqualsTheCommandLine_data() {
  QTest::addColumn<QString>("data");
  QTest::addColumn<Options>("options");
  QTest::addColumn<QString>("missingCode");  // empty: none; else the code, markers with more than 25 % left out
  Options two;
  QTest::newRow("two levels") << "examples/two_level.dat" << two << "";
  Options three;
  three.levels = 3;
  three.ploidy = "haploid";
  three.polymorphic = "5";
  three.permutations = "0";
  QTest::newRow("three levels, haploid, 5 % rule, no test") << "examples/three_level.dat" << three << "";
  Options reference;
  reference.permutations = "999";
  reference.seed = "17";
  QTest::newRow("the reference set, 999 permutations") << "tests/data/diversity/reference.dat" << reference << "";
  QTest::newRow("missing states, the filter at work") << "tests/data/diversity/missing.dat" << two << "9";
}

void TestDiversityWindow::windowEqualsTheCommandLine() {
  QFETCH(QString, data);
  QFETCH(Options, options);
  QFETCH(QString, missingCode);
  const QString path = openCopy(sourceDir + "/" + data);
  QStringList arguments = options.arguments();
  if (!missingCode.isEmpty()) {
    m_settings.missingData.code = missingCode.toInt();
    m_settings.missingData.maxMissingPerMarker = 25;
    m_settings.missingData.maxMissingPerMarkerChosen = true;
    arguments << "--missing-code" << missingCode << "--max-missing" << "25";
  }
  ResultsWindow* window = run(options);
  QVERIFY(window != nullptr);
  QVERIFY(window->isWindow());
  QCOMPARE(window->windowTitle(), QString("Diversity: %1 (%2)").arg(QFileInfo(path).fileName(), m_directory->path()));
  expectTheCommandLine(window, arguments + QStringList{path});
}

void TestDiversityWindow::populationNamesAndANamesFileThatCannotBeRead() {
  // The labels beside the data file name the populations, names with commas included.
  const QString labels = m_directory->filePath("named.labels.csv");
  QVERIFY(QFile::copy(sourceDir + "/tests/data/diversity/three_level_labels.csv", labels));
  const QString path = openCopy(sourceDir + "/examples/three_level.dat", "named.dat");
  QCOMPARE(m_settings.labelsFilePath, labels);
  Options options;
  options.levels = 3;
  ResultsWindow* window = run(options);
  QVERIFY(window != nullptr);
  const QStringList arguments = options.arguments() + QStringList{"--labels", labels, path};
  const ProgramRun text = runProgram(program, arguments);
  QCOMPARE(child<QPlainTextEdit>(window, "reportText")->toPlainText().toUtf8(), text.out);
  const ProgramRun bands = runProgram(program, QStringList{"--csv", "bands"} + arguments);
  QVERIFY(bands.out.contains("\"Oak Hill, upper\""));
  auto* tabs = child<QTabWidget>(window, "tables");
  tabs->setCurrentIndex(0);
  FileDialog::queuePath(m_directory->filePath("bands.csv"));
  child<QPushButton>(window, "saveTableButton")->click();
  QCOMPARE(fileBytes(m_directory->filePath("bands.csv")), bands.out);
  // The table and Copy show the name without its quotes, its comma kept.
  auto* model = child<QTableView>(window, "bandsTable")->model();
  QCOMPARE(model->data(model->index(0, 1)).toString(), QString("Oak Hill, upper"));
  child<QPushButton>(window, "copyButton")->click();
  QVERIFY(QApplication::clipboard()->text().contains("\n1\tOak Hill, upper\t"));
  QVERIFY(!QApplication::clipboard()->text().contains('"'));
  // A fraction with four decimals, its tooltip every digit.
  auto* diversity = child<QTableView>(window, "diversityTable")->model();
  const QString cell = diversity->data(diversity->index(0, 4), Qt::ToolTipRole).toString();
  QVERIFY2(cell.contains('.'), qPrintable(cell));
  QCOMPARE(diversity->data(diversity->index(0, 4)).toString(), QString::number(cell.toDouble(), 'f', 4));
  QCOMPARE(diversity->headerData(4, Qt::Horizontal).toString(), QString("na"));

  // A labels file that cannot be read costs the names, not the analysis; the note says why.
  QVERIFY(writeBytes(labels, "not,a,labels,file\n"));
  ResultsWindow* numbered = run(options);
  QVERIFY(numbered != nullptr);
  QCOMPARE(child<QPlainTextEdit>(numbered, "reportText")->toPlainText().toUtf8(),
           runProgram(program, options.arguments() + QStringList{path}).out);
  const QString note = child<QLabel>(numbered, "notesLabel")->text();
  QVERIFY2(note.startsWith("The population names could not be read (" + labels), qPrintable(note));
  QVERIFY(child<QLabel>(numbered, "notesLabel")->isVisibleTo(numbered));
}

void TestDiversityWindow::theChartsDrawTheDiversityTable() {
  // Population 3 has no individuals: it takes no part, and has no bar.
  const QString path = m_directory->filePath("gap.dat");
  QVERIFY(writeBytes(path,
                     "9 4\n1 0\n1 1 0 1 0\n1 1 1 0 0\n1 0 1 1 0\n2 1 0 0 1\n2 0 0 1 1\n2 1 1 0 1\n4 0 1 1 1\n4 1 1 1 0\n"
                     "4 0 0 1 1\n"));
  m_window->openDataFileAt(path);
  Options options;
  ResultsWindow* window = run(options);
  QVERIFY(window != nullptr);
  const ProgramRun csv = runProgram(program, QStringList{"--csv", "diversity"} + options.arguments() + QStringList{path});
  QStringList rows = QString::fromUtf8(csv.out).split('\n', Qt::SkipEmptyParts).mid(1);
  rows.removeIf([](const QString& row) { return row.startsWith("mean,") || row.contains(",0,NA,"); });
  QCOMPARE(rows.size(), 3);
  const QStringList header = QString::fromUtf8(csv.out).section('\n', 0, 0).split(',');
  const qsizetype h = header.indexOf("h");
  const qsizetype se = header.indexOf("h_se");
  const qsizetype percent = header.indexOf("percent_polymorphic");

  // Laid out once shown.
  child<QTabWidget>(window, "tables")->setCurrentWidget(child<QWidget>(window, "charts"));
  QTRY_VERIFY(!chartOf(window, "diversityChart")->plotArea().isEmpty());
  QChart* diversity = chartOf(window, "diversityChart");
  QChart* polymorphism = chartOf(window, "polymorphismChart");
  auto barsOf = [](QChart* chart) {
    return qobject_cast<QBarSeries*>(chart->series().constFirst())->barSets().constFirst();
  };
  const velmora::ui::ErrorBars* errors = velmora::ui::ErrorBars::of(diversity);
  QVERIFY(errors != nullptr);
  QCOMPARE(barsOf(diversity)->count(), 3);
  QCOMPARE(barsOf(polymorphism)->count(), 3);
  QCOMPARE(static_cast<int>(errors->bars().size()), 3);
  auto* axis = qobject_cast<QCategoryAxis*>(diversity->axes(Qt::Horizontal).constFirst());
  QCOMPARE(axis->categoriesLabels(), QStringList({"1", "2", "4"}));
  for (int k = 0; k < 3; ++k) {
    const QStringList cells = rows[k].split(',');
    QCOMPARE(barsOf(diversity)->at(k), cells[h].toDouble());
    QCOMPARE(barsOf(polymorphism)->at(k), cells[percent].toDouble());
    QCOMPARE(errors->bars()[static_cast<std::size_t>(k)].value, cells[h].toDouble());
    QCOMPARE(errors->bars()[static_cast<std::size_t>(k)].error, cells[se].toDouble());
    // The line reaches one SE above the bar and one below, on the bar's middle.
    const auto [top, bottom] = errors->lineOf(static_cast<std::size_t>(k));
    const QPointF barTop = diversity->mapToPosition(QPointF(k, cells[h].toDouble()));
    QVERIFY(std::abs(top.x() - barTop.x()) < 0.5);
    QVERIFY(std::abs((barTop.y() - top.y()) - (bottom.y() - barTop.y())) < 0.5);
    QCOMPARE(top.y() < barTop.y(), cells[se].toDouble() > 0);
  }
  QVERIFY(child<QLabel>(window, "notesLabel")->text().startsWith("Note: population 3 has no individuals"));
}

void TestDiversityWindow::cancelStopsARun() {
  openCopy(sourceDir + "/tests/data/diversity/reference.dat");
  AnalysisDialog* dialog = openDialog();
  Options options;
  options.permutations = "100000000";  // more than would end within the test: only Cancel ends them
  fill(dialog, options);
  child<QPushButton>(dialog, "okButton")->click();
  auto* stage = child<QLabel>(dialog, "stageLabel");
  QTRY_VERIFY_WITH_TIMEOUT(stage->text().startsWith("Fst permutations: "), 30000);
  QVERIFY(child<QProgressBar>(dialog, "progressBar")->isVisible());
  QVERIFY(!child<QComboBox>(dialog, "levelsList")->isEnabled());
  child<QPushButton>(dialog, "cancelButton")->click();
  QVERIFY(dialog->isVisible());
  QTRY_COMPARE_WITH_TIMEOUT(stage->text(), QString("Cancelled."), 10000);
  QVERIFY(child<QComboBox>(dialog, "levelsList")->isEnabled());
  QCOMPARE(velmora::testing::resultsWindow(m_window.get(), "diversityResultsWindow"), nullptr);
  QCOMPARE(messageTexts(), QStringList());

  // Ready for another run, which opens its window and closes the dialog.
  QPointer<AnalysisDialog> again = dialog;
  child<QLineEdit>(dialog, "permutationsField")->setText("9");
  QVERIFY(runDialog(dialog) != nullptr);
  QTRY_VERIFY(again.isNull());
}

void TestDiversityWindow::theDialogIsReachedFromTheKeyboard() {
  openCopy(sourceDir + "/examples/two_level.dat");
  AnalysisDialog* dialog = openDialog();
  dialog->windowHandle()->requestActivate();
  QTRY_COMPARE(QGuiApplication::focusWindow(), dialog->windowHandle());

  // Tab reaches every field and button once before it comes round again.
  const QStringList controls = {"dataFileField",     "levelsList", "missingDataField", "ploidyList",
                                "polymorphismList",  "permutationsField", "seedField", "okButton",
                                "cancelButton",      "helpButton"};
  QWidget* first = QApplication::focusWidget();
  QCOMPARE(first->objectName(), QString("levelsList"));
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
  // Shift+Tab goes back the same way.
  QCOMPARE(afterKey(Qt::Key_Backtab)->objectName(), reached.constLast());

  // Every label's Alt key takes the keyboard to its field, which a screen reader names by it.
  int labelled = 0;
  for (QLabel* label : dialog->findChildren<QLabel*>()) {
    const qsizetype amp = label->text().indexOf('&');
    if (amp < 0) continue;
    ++labelled;
    QWidget* buddy = label->buddy();
    QVERIFY2(buddy != nullptr, qPrintable(label->text()));
    child<QPushButton>(dialog, "okButton")->setFocus();
    const QChar key = label->text().at(amp + 1).toUpper();
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key.unicode()), Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), buddy);
    // A screen reader reads the field as labelled by the label (a list's
    // name there is its current item).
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
  }
  QCOMPARE(labelled, 7);
}

void TestDiversityWindow::theWindowIsReachedFromTheKeyboard() {
  openCopy(sourceDir + "/examples/three_level.dat");
  Options options;
  options.levels = 3;
  ResultsWindow* window = run(options);
  QVERIFY(window != nullptr);
  window->activateWindow();
  window->windowHandle()->requestActivate();
  QTRY_COMPARE(QGuiApplication::focusWindow(), window->windowHandle());
  auto* tabs = child<QTabWidget>(window, "tables");
  // It opens on the diversity table, which has the keyboard.
  QCOMPARE(tabs->currentWidget()->objectName(), QString("diversityTable"));
  QCOMPARE(QApplication::focusWidget(), tabs->currentWidget());

  // Tab leaves a table for the buttons (no table keeps it), and comes round
  // through the tabs to the table again.
  const QList<QWidget*> cycle = {tabs->currentWidget(),
                                 child<QPushButton>(window, "copyButton"),
                                 child<QPushButton>(window, "saveTableButton"),
                                 child<QPushButton>(window, "saveFigureButton"),
                                 child<QPushButton>(window, "helpButton"),
                                 child<QPushButton>(window, "closeButton"),
                                 tabs->tabBar(),
                                 tabs->currentWidget()};
  for (qsizetype k = 1; k < cycle.size(); ++k) {
    QWidget* reached = afterKey(Qt::Key_Tab);
    QVERIFY2(reached == cycle[k], qPrintable(QString("step %1: %2").arg(k).arg(reached->objectName())));
  }
  for (int k = 0; k < tables.size(); ++k) {
    QVERIFY(!child<QTableView>(window, qPrintable(tables[k] + "Table"))->tabKeyNavigation());
  }

  // Ctrl+Tab and Ctrl+Shift+Tab change the tab; so do the tabs' Alt keys.
  afterKey(Qt::Key_Tab, Qt::ControlModifier);
  QCOMPARE(tabs->currentWidget()->objectName(), QString("lociTable"));
  afterKey(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(tabs->currentWidget()->objectName(), QString("diversityTable"));
  const struct {
    Qt::Key key;
    const char* page;
  } altKeys[] = {{Qt::Key_B, "bandsTable"},           {Qt::Key_O, "lociTable"},      {Qt::Key_E, "differentiationTable"},
                 {Qt::Key_S, "distancesTable"},       {Qt::Key_N, "clonesTable"},    {Qt::Key_A, "charts"},
                 {Qt::Key_R, "reportText"},           {Qt::Key_D, "diversityTable"}};
  for (const auto& altKey : altKeys) {
    QTest::keyClick(window, altKey.key, Qt::AltModifier);
    QCOMPARE(tabs->currentWidget()->objectName(), QString(altKey.page));
  }
  // The buttons keep theirs: Alt+T asks where to save the table, Alt+C copies it.
  FileDialog::clearTestState();
  // (A button's Alt key clicks it a moment later, as a click is shown.)
  QTest::keyClick(window, Qt::Key_T, Qt::AltModifier);
  QTRY_COMPARE(FileDialog::requests().size(), 1);
  QApplication::clipboard()->clear();
  QTest::keyClick(window, Qt::Key_C, Qt::AltModifier);
  QTRY_VERIFY(QApplication::clipboard()->text().startsWith("population\tname\tindividuals\tloci\t"));

  // Every part that takes the keyboard is named for a screen reader; none
  // keeps the Tab key (the charts and the text pass it on too).
  for (int k = 0; k < tabs->count(); ++k) {
    tabs->setCurrentIndex(k);
    QList<QWidget*> inPage;
    for (QWidget* stop : tabStops(window)) {
      if (stop != tabs->tabBar()) {
        QVERIFY2(!accessibleNameOf(stop).isEmpty(),
                 qPrintable(QString("%1 (%2)").arg(stop->objectName(), stop->metaObject()->className())));
      }
      if (tabs->currentWidget()->isAncestorOf(stop) || stop == tabs->currentWidget()) inPage << stop;
    }
    QVERIFY(!inPage.isEmpty());
    inPage.constFirst()->setFocus();
    inPage << child<QPushButton>(window, "copyButton");
    for (qsizetype next = 1; next < inPage.size(); ++next) QCOMPARE(afterKey(Qt::Key_Tab), inPage[next]);
  }
  QVERIFY(!child<QChartView>(window, "diversityChart")->accessibleDescription().isEmpty());
}

void TestDiversityWindow::savedFiguresOpenAtTheAskedSize_data() {
  QTest::addColumn<int>("figure");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QSize>("size");
  QTest::newRow("both charts") << 0 << "Gene diversity and polymorphic loci, one above the other" << QSize(1600, 1200);
  QTest::newRow("h alone, small") << 1 << "Gene diversity h" << QSize(500, 300);
  QTest::newRow("polymorphic loci, tall") << 2 << "Polymorphic loci" << QSize(900, 1400);
}

void TestDiversityWindow::savedFiguresOpenAtTheAskedSize() {
  QFETCH(int, figure);
  QFETCH(QString, name);
  QFETCH(QSize, size);
  openCopy(sourceDir + "/tests/data/diversity/reference.dat");
  ResultsWindow* window = run(Options());
  QVERIFY(window != nullptr);
  auto save = [&](int format, const QString& path) {
    QString listed;
    QTimer::singleShot(0, this, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr || modal->objectName() != "figureExportDialog") return;
      listed = child<QComboBox>(modal, "figureList")->itemText(figure);
      child<QComboBox>(modal, "figureList")->setCurrentIndex(figure);
      child<QSpinBox>(modal, "widthBox")->setValue(size.width());
      child<QSpinBox>(modal, "heightBox")->setValue(size.height());
      child<QComboBox>(modal, "formatList")->setCurrentIndex(format);
      child<QPushButton>(modal, "okButton")->click();
    });
    FileDialog::queuePath(path);
    child<QPushButton>(window, "saveFigureButton")->click();
    QCOMPARE(listed, name);
  };
  const QString png = m_directory->filePath("figure.png");
  save(0, png);
  const QImage image(png);
  QCOMPARE(image.size(), size);
  // On white, with bars in both colours of the charts that it holds.
  QCOMPARE(image.pixel(0, 0), qRgb(255, 255, 255));
  bool blue = false;
  bool orange = false;
  for (int y = 0; y < image.height(); y += 2) {
    for (int x = 0; x < image.width(); x += 2) {
      blue = blue || image.pixel(x, y) == qRgb(0, 114, 178);
      orange = orange || image.pixel(x, y) == qRgb(230, 159, 0);
    }
  }
  QCOMPARE(blue, figure != 2);
  QCOMPARE(orange, figure != 1);

  save(1, m_directory->filePath("drawing"));
  QSvgRenderer renderer(m_directory->filePath("drawing.svg"));
  QVERIFY(renderer.isValid());
  QCOMPARE(renderer.defaultSize(), size);
}

void TestDiversityWindow::helpOpensTheDiversityTopic() {
  QStringList keywords;
  const auto previous = velmora::ui::HelpViewer::setRequestRecorder(
      [&](const QString&, const QString& keyword) { keywords << keyword; });
  openCopy(sourceDir + "/examples/two_level.dat");
  AnalysisDialog* dialog = openDialog();
  child<QPushButton>(dialog, "helpButton")->click();
  ResultsWindow* window = runDialog(dialog);
  QVERIFY(window != nullptr);
  child<QPushButton>(window, "helpButton")->click();
  velmora::ui::HelpViewer::setRequestRecorder(previous);
  QCOMPARE(keywords, QStringList({velmora::ui::diversityWindowKeyword, velmora::ui::diversityWindowKeyword}));
  // Not modal; Ctrl+W closes it.
  QCOMPARE(QApplication::activeModalWidget(), nullptr);
  QPointer<ResultsWindow> closing = window;
  child<QAction>(window, "closeAction")->trigger();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QVERIFY(closing.isNull());
}

QTEST_MAIN(TestDiversityWindow)
#include "test_diversity_window.moc"
