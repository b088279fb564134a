// SPDX-License-Identifier: GPL-3.0-or-later
// The Analysis menu's dialogs through the real main window: not modal, the
// fields filled with the files of the last completed run, the fields that
// made a job remembered across a restart of the program (the files of the
// session's last run first),
// every field refused before anything starts in the words of velmora-amova and
// velmora-pcoa, a run that fails after it started, Cancel (idle, during a long
// permutation run, and the window going away during one), Browse and Help.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include "analysis_test_support.h"
#include "main_window_fixture.h"
#include "prep/messages.h"
#include "prep/run_driver.h"
#include "ui/analysis/analysis_runner.h"
#include "ui/platform/file_dialog.h"
#include "ui/help/help_viewer.h"
#include "ui/main/main_window.h"
#include "ui/platform/message_box.h"
#include "ui/prep/output_files_dialog.h"
#include "ui/platform/pointer.h"
#include "ui/platform/program_exit.h"
#include "ui/platform/settings_store.h"
#include "ui/prep/missing_data_dialog.h"
#include "ui/main/shared_settings.h"
#include "ui/platform/file_paths.h"
#include "widget_lookup.h"

using velmora::testing::analysisDialog;
using velmora::testing::child;
using velmora::testing::fileBytes;
using velmora::testing::messageOf;
using velmora::testing::messageTexts;
using velmora::testing::ProgramRun;
using velmora::testing::resultsWindow;
using velmora::testing::RunFiles;
using velmora::testing::runProgram;
using velmora::testing::writeBytes;
using velmora::ui::AnalysisDialog;
using velmora::ui::MainWindow;
using velmora::ui::MessageBox;

namespace {

const QString sourceDir = QStringLiteral(VELMORA_SOURCE_DIR);

// The dialogs: the action that opens one, and its name.
struct DialogOf {
  const char* action;
  const char* name;
};
const DialogOf amovaDialog{"amovaAction", "amovaDialog"};
const DialogOf pairwiseDialog{"pairwiseAction", "pairwiseDialog"};
const DialogOf pcoaDialog{"pcoaAction", "pcoaDialog"};

QLineEdit* field(const AnalysisDialog* dialog, const char* name) { return child<QLineEdit>(dialog, name); }

}  // namespace

class TestAnalysisDialog : public QObject, protected velmora::testing::MainWindowFixture {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void theDialogsAreNotModal();
  void everyMnemonicReachesItsField();
  void fieldsStartWithTheLastCompletedRun();
  void theFieldsAreRememberedAcrossARestart();
  void fieldErrors_data();
  void fieldErrors();
  void aRunThatFailsSaysWhyAndKeepsTheDialog();
  void cancelWithoutARunClosesTheDialog();
  void cancelStopsALongPermutationRun();
  void theWindowGoingAwayStopsARun();
  void browseFillsTheFields();
  void helpOpensTheAnalysisTopic();

 private:
  // Opens the dialog of `which` through its menu item; returns it.
  AnalysisDialog* open(const DialogOf& which);
  // Fills the three file fields of `dialog` with `files`.
  static void fill(AnalysisDialog* dialog, const RunFiles& files);

  RunFiles m_three;  // of examples/three_level.dat
};

void TestAnalysisDialog::initTestCase() {
  answerThePlatform();
}

void TestAnalysisDialog::init() {
  startTest();
  m_three = velmora::testing::prepareRun(sourceDir + "/examples/three_level.dat", 3, m_directory->filePath("three"));
  QVERIFY(!m_three.distance.isEmpty());
  QVERIFY(openMainWindow());
}

void TestAnalysisDialog::cleanup() {
  closeEverything();
}

AnalysisDialog* TestAnalysisDialog::open(const DialogOf& which) {
  return velmora::testing::openAnalysisDialog(m_window.get(), which.action, which.name);
}

void TestAnalysisDialog::fill(AnalysisDialog* dialog, const RunFiles& files) {
  field(dialog, "distanceField")->setText(files.distance);
  field(dialog, "groupField")->setText(files.group);
  field(dialog, "populationField")->setText(files.populationBase);
}

void TestAnalysisDialog::theDialogsAreNotModal() {
  // The main window takes input while a dialog stands.
  AnalysisDialog* dialog = open(amovaDialog);
  QVERIFY(dialog->isVisible());
  QVERIFY(!dialog->isModal());
  QCOMPARE(QApplication::activeModalWidget(), nullptr);
  QCOMPARE(dialog->windowTitle(), QString("AMOVA"));
}

void TestAnalysisDialog::everyMnemonicReachesItsField() {
  // A label's Alt key that reaches no field shows its "&" and does nothing.
  for (const DialogOf& which : {amovaDialog, pairwiseDialog, pcoaDialog}) {
    AnalysisDialog* dialog = open(which);
    int labelled = 0;
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
      if (!label->text().contains('&')) continue;
      ++labelled;
      QVERIFY2(label->buddy() != nullptr, qPrintable(QString("%1: %2").arg(QLatin1String(which.name), label->text())));
    }
    QVERIFY(labelled >= 4);
    // Alt+D takes the keyboard to the distance file's field.
    // As a window manager does when a window opens (offscreen, the main
    // window keeps the keyboard).
    dialog->windowHandle()->requestActivate();
    QTRY_COMPARE(QGuiApplication::focusWindow(), dialog->windowHandle());
    child<QPushButton>(dialog, "okButton")->setFocus();
    QTest::keyClick(child<QPushButton>(dialog, "okButton"), Qt::Key_D, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), field(dialog, "distanceField"));
    dialog->close();
  }
}

void TestAnalysisDialog::fieldsStartWithTheLastCompletedRun() {
  // Before any run, nothing to start from.
  AnalysisDialog* first = open(pcoaDialog);
  QCOMPARE(field(first, "distanceField")->text(), QString());
  first->close();

  // A run through Make files > 2-Level of a copy of the example.
  const QString data = m_directory->filePath("two_level.dat");
  QVERIFY(QFile::copy(sourceDir + "/examples/two_level.dat", data));
  m_window->openDataFileAt(data);
  QCOMPARE(m_settings.dataFilePath, data);
  auto runDialog = [&](const QString& distance, const QString& group) {
    std::optional<velmora::RunOutcome> outcome;
    QTimer::singleShot(0, this, [&] {
      auto* dialog = qobject_cast<velmora::ui::OutputFilesDialog*>(QApplication::activeModalWidget());
      QVERIFY(dialog != nullptr);
      child<QLineEdit>(dialog, "distanceFileField")->setText(distance);
      child<QLineEdit>(dialog, "groupFileField")->setText(group);
      child<QLineEdit>(dialog, "populationNameField")->setText("pp");
      QObject::connect(dialog, &velmora::ui::OutputFilesDialog::runEnded,
                       [&](velmora::RunOutcome ended) { outcome = ended; });
      child<QPushButton>(dialog, "startButton")->click();
      if (dialog->isVisible()) dialog->reject();
    });
    velmora::testing::trigger(m_window.get(), "twoLevelAction");
    return outcome;
  };
  QCOMPARE(runDialog("made.dis", "made.grp"), std::optional(velmora::RunOutcome::completed));
  const QString folder = m_directory->path() + "/";
  for (const DialogOf& which : {amovaDialog, pairwiseDialog, pcoaDialog}) {
    AnalysisDialog* dialog = open(which);
    QCOMPARE(field(dialog, "distanceField")->text(), folder + "made.dis");
    QCOMPARE(field(dialog, "groupField")->text(), folder + "made.grp");
    QCOMPARE(field(dialog, "populationField")->text(), folder + "pp");
    dialog->close();
  }

  // A run that does not complete leaves the last one's files.
  QCOMPARE(runDialog("*.dis", "other.grp"), std::optional(velmora::RunOutcome::nameRejected));
  QCOMPARE(velmora::ui::displayPath(m_settings.lastRunFiles.distance), folder + "made.dis");

  // The files it names are the ones the run wrote: OK starts an AMOVA on them.
  MessageBox::clearTestState();
  AnalysisDialog* dialog = open(amovaDialog);
  child<QLineEdit>(dialog, "permutationsField")->setText("9");
  child<QPushButton>(dialog, "okButton")->click();
  QTRY_VERIFY_WITH_TIMEOUT(resultsWindow(m_window.get(), "amovaResultsWindow") != nullptr, 30000);
  QCOMPARE(messageTexts(), QStringList());
}

// Two lifetimes of the program on one settings store: each dialog starts
// with what its last job was made of; a refused OK and Cancel change nothing;
// the files of the session's last run come first. The output-files dialog,
// the recent files and the missing-data choice start afresh.
void TestAnalysisDialog::theFieldsAreRememberedAcrossARestart() {
  QTemporaryDir store;
  QVERIFY(store.isValid());
  const QString settingsFile = store.filePath("velmora.ini");
  velmora::ui::SettingsStore::useFile(settingsFile);
  const RunFiles two =
      velmora::testing::prepareRun(sourceDir + "/examples/two_level.dat", 2, m_directory->filePath("two"));
  QVERIFY(!two.distance.isEmpty());

  // What every dialog shows: its files and its own fields.
  auto shown = [&](const DialogOf& which) {
    AnalysisDialog* dialog = open(which);
    QStringList texts{field(dialog, "distanceField")->text(), field(dialog, "groupField")->text(),
                      field(dialog, "populationField")->text()};
    if (auto* axes = dialog->findChild<QSpinBox*>("axesBox")) {
      texts << QString::number(axes->value());
    } else {
      texts << field(dialog, "permutationsField")->text() << field(dialog, "seedField")->text()
            << QString::number(child<QCheckBox>(dialog, "cloneCorrectBox")->isChecked())
            << child<QComboBox>(dialog, "correctionList")->currentText();
    }
    dialog->close();
    return texts;
  };
  const QStringList amovaDefaults = shown(amovaDialog);
  QCOMPARE(amovaDefaults, QStringList({"", "", "", "9999", "1", "0", "None"}));
  const QStringList pairwiseDefaults = shown(pairwiseDialog);
  QCOMPARE(shown(pcoaDialog), QStringList({"", "", "", "10"}));

  auto runWith = [&](const DialogOf& which, const std::function<void(AnalysisDialog*)>& set, const char* window) {
    AnalysisDialog* dialog = open(which);
    fill(dialog, m_three);
    set(dialog);
    child<QPushButton>(dialog, "okButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(resultsWindow(m_window.get(), window) != nullptr, 30000);
  };
  runWith(amovaDialog, [](AnalysisDialog* dialog) {
    field(dialog, "permutationsField")->setText("49");
    field(dialog, "seedField")->setText("7");
    child<QCheckBox>(dialog, "cloneCorrectBox")->setChecked(true);
    child<QComboBox>(dialog, "correctionList")->setCurrentIndex(1);
  }, "amovaResultsWindow");
  runWith(pcoaDialog, [](AnalysisDialog* dialog) { child<QSpinBox>(dialog, "axesBox")->setValue(3); },
          "pcoaResultsWindow");
  const QStringList amovaUsed = {m_three.distance, m_three.group, m_three.populationBase, "49", "7", "1", "Cailliez"};
  const QStringList pcoaUsed = {m_three.distance, m_three.group, m_three.populationBase, "3"};

  // Refused and cancelled fields are not kept.
  MessageBox::clearTestState();
  AnalysisDialog* refused = open(amovaDialog);
  field(refused, "seedField")->setText("x");
  field(refused, "permutationsField")->setText("5");
  child<QPushButton>(refused, "okButton")->click();
  QCOMPARE(MessageBox::shown().size(), 1);
  refused->close();
  AnalysisDialog* cancelled = open(pcoaDialog);
  child<QSpinBox>(cancelled, "axesBox")->setValue(7);
  child<QPushButton>(cancelled, "cancelButton")->click();

  // Between openings, and each kind its own.
  QCOMPARE(shown(amovaDialog), amovaUsed);
  QCOMPARE(shown(pcoaDialog), pcoaUsed);
  QCOMPARE(shown(pairwiseDialog), pairwiseDefaults);

  // What the program keeps only while it runs.
  m_window->openDataFileAt(sourceDir + "/examples/two_level.dat");
  QCOMPARE(velmora::testing::recentFiles(m_window.get()).size(), 1);
  m_settings.missingData.code = -1;

  // The program ends and starts again on the same store.
  QVERIFY(restartOnStore(settingsFile));

  QCOMPARE(shown(amovaDialog), amovaUsed);
  QCOMPARE(shown(pcoaDialog), pcoaUsed);
  QCOMPARE(shown(pairwiseDialog), pairwiseDefaults);
  QCOMPARE(velmora::testing::recentFiles(m_window.get()), QStringList());
  QString codeShown = "not shown";
  QTimer::singleShot(0, this, [&] {
    if (auto* dialog = qobject_cast<velmora::ui::MissingDataDialog*>(QApplication::activeModalWidget())) {
      codeShown = child<QLineEdit>(dialog, "missingCodeField")->text();
      dialog->reject();
    }
  });
  velmora::testing::trigger(m_window.get(), "missingDataAction");
  QCOMPARE(codeShown, QString());
  QString distanceShown = "not shown";
  QTimer::singleShot(0, this, [&] {
    if (auto* dialog = qobject_cast<velmora::ui::OutputFilesDialog*>(QApplication::activeModalWidget())) {
      distanceShown = child<QLineEdit>(dialog, "distanceFileField")->text();
      child<QPushButton>(dialog, "cancelButton")->click();
    }
  });
  velmora::testing::trigger(m_window.get(), "twoLevelAction");
  QCOMPARE(distanceShown, QString::fromUtf8(velmora::messages::defaultDistanceFileName));

  // A run of this session names the files; the other fields stay remembered.
  m_settings.lastRunFiles = {velmora::ui::filePath(two.distance), velmora::ui::filePath(two.group),
                             velmora::ui::filePath(two.populationBase), {}};
  QCOMPARE(shown(amovaDialog), QStringList({two.distance, two.group, two.populationBase, "49", "7", "1", "Cailliez"}));
  QCOMPARE(shown(pcoaDialog), QStringList({two.distance, two.group, two.populationBase, "3"}));
  velmora::ui::SettingsStore::useFile(QString());
}

void TestAnalysisDialog::fieldErrors_data() {
  QTest::addColumn<int>("dialog");         // 0 AMOVA, 1 pairwise, 2 PCoA
  QTest::addColumn<QStringList>("files");  // distance, group, population base ("" keeps the good one)
  QTest::addColumn<QString>("permutations");
  QTest::addColumn<QString>("seed");
  QTest::addColumn<QString>("message");  // empty: what the command line says for the same values
  QTest::addColumn<QString>("focus");    // the field at fault

  const QString none;
  QTest::newRow("no distance file named") << 0 << QStringList{" ", "", ""} << "99" << "1"
                                          << "Name the distance file." << "distanceField";
  QTest::newRow("no group file named") << 2 << QStringList{"", " ", ""} << none << none << "Name the group file."
                                       << "groupField";
  QTest::newRow("no population files named")
      << 1 << QStringList{"", "", "-"} << "99" << "1"
      << "Name the population files (their path without the numbers and \".pop\")." << "populationField";
  QTest::newRow("permutations not a number") << 0 << QStringList() << "many" << "1" << none << "permutationsField";
  QTest::newRow("permutations too many") << 1 << QStringList() << "100000001" << "1" << none << "permutationsField";
  QTest::newRow("permutations negative") << 0 << QStringList() << "-1" << "1" << none << "permutationsField";
  QTest::newRow("seed not a number") << 1 << QStringList() << "99" << "0x1" << none << "seedField";
  QTest::newRow("seed too large") << 0 << QStringList() << "99" << "18446744073709551616" << none << "seedField";
  QTest::newRow("distance file missing") << 0 << QStringList{"missing.dis", "", ""} << "99" << "1" << none
                                         << "distanceField";
  QTest::newRow("group file missing") << 2 << QStringList{"", "missing.grp", ""} << none << none << none
                                      << "groupField";
  QTest::newRow("population files missing") << 1 << QStringList{"", "", "nothing"} << "99" << "1" << none
                                            << "populationField";
  QTest::newRow("group file malformed") << 0 << QStringList{"", "bad.grp", ""} << "99" << "1" << none
                                        << "groupField";
  QTest::newRow("distance header malformed") << 2 << QStringList{"bad.dis", "", ""} << none << none << none
                                             << "distanceField";
  QTest::newRow("population file disagrees") << 0 << QStringList{"", "", "bad"} << "99" << "1" << none
                                             << "populationField";
}

void TestAnalysisDialog::fieldErrors() {
  QFETCH(int, dialog);
  QFETCH(QStringList, files);
  QFETCH(QString, permutations);
  QFETCH(QString, seed);
  QFETCH(QString, message);
  QFETCH(QString, focus);

  // Broken files beside the good ones.
  const QString folder = QFileInfo(m_three.distance).absolutePath() + "/";
  QVERIFY(writeBytes(folder + "bad.grp", " 2 regions of 5 populations\r\n"));
  QVERIFY(writeBytes(folder + "bad.dis", "1  3 \r\n 0 \r\n"));
  for (int p = 1; p <= 9; ++p) QFile::copy(m_three.populationBase + QString::number(p) + ".pop", folder + "bad" + QString::number(p) + ".pop");
  QFile::remove(folder + "bad4.pop");
  QVERIFY(writeBytes(folder + "bad4.pop", " 3 fingerprints in population 4 \r\n1 1\r\n"));
  // "" keeps the good file, "-" leaves the field empty, blanks stand as typed.
  auto pick = [&](int index, const QString& good) {
    const QString given = files.value(index);
    if (given.isEmpty()) return good;
    if (given == "-") return QString();
    if (given.trimmed().isEmpty()) return given;
    return folder + given;
  };
  const RunFiles chosen{pick(0, m_three.distance), pick(1, m_three.group), pick(2, m_three.populationBase)};

  const DialogOf which = dialog == 0 ? amovaDialog : dialog == 1 ? pairwiseDialog : pcoaDialog;
  AnalysisDialog* opened = open(which);
  fill(opened, chosen);
  if (dialog != 2) {
    field(opened, "permutationsField")->setText(permutations);
    field(opened, "seedField")->setText(seed);
  }
  if (message.isEmpty()) {
    // The command line's words for the same values.
    const QString program = dialog == 2 ? QStringLiteral("velmora-pcoa") : QStringLiteral("velmora-amova");
    QStringList arguments;
    if (dialog != 2) arguments << "--permutations" << permutations << "--seed" << seed;
    if (dialog == 1) arguments << "--pairwise";
    arguments << "--" << chosen.operands();
    const ProgramRun run = runProgram(program, arguments);
    QVERIFY2(run.status == 1 || run.status == 2, run.err.constData());
    message = messageOf(run, program);
  }
  child<QPushButton>(opened, "okButton")->click();
  QCOMPARE(messageTexts(), QStringList{message});
  // Nothing started: no progress, every field open for a correction.
  QVERIFY(!child<QProgressBar>(opened, "progressBar")->isVisible());
  QVERIFY(child<QPushButton>(opened, "okButton")->isEnabled());
  QVERIFY(opened->isVisible());
  QCOMPARE(opened->focusWidget() != nullptr ? opened->focusWidget()->objectName() : QString(), focus);
  QCOMPARE(resultsWindow(m_window.get(), "amovaResultsWindow"), nullptr);
}

void TestAnalysisDialog::aRunThatFailsSaysWhyAndKeepsTheDialog() {
  // The header is good, so the check before the run passes; a row is not.
  const QString folder = QFileInfo(m_three.distance).absolutePath() + "/";
  QByteArray bytes = fileBytes(m_three.distance);
  const qsizetype row = bytes.indexOf('\n', bytes.indexOf('\n', bytes.indexOf('\n') + 1) + 1) + 1;
  bytes.insert(row, "x ");
  QVERIFY(writeBytes(folder + "late.dis", bytes));
  const RunFiles broken{folder + "late.dis", m_three.group, m_three.populationBase};
  const ProgramRun run = runProgram("velmora-pcoa", broken.operands());
  QCOMPARE(run.status, 1);

  AnalysisDialog* dialog = open(pcoaDialog);
  fill(dialog, broken);
  child<QPushButton>(dialog, "okButton")->click();
  QVERIFY(!child<QPushButton>(dialog, "okButton")->isEnabled());  // the run is under way
  QTRY_COMPARE_WITH_TIMEOUT(messageTexts(), QStringList{messageOf(run, "velmora-pcoa")}, 30000);
  QVERIFY(dialog->isVisible());
  QVERIFY(child<QPushButton>(dialog, "okButton")->isEnabled());
  QVERIFY(!child<QProgressBar>(dialog, "progressBar")->isVisible());
  QCOMPARE(resultsWindow(m_window.get(), "pcoaResultsWindow"), nullptr);
}

void TestAnalysisDialog::cancelWithoutARunClosesTheDialog() {
  for (const bool escape : {false, true}) {
    QPointer<AnalysisDialog> dialog = open(pairwiseDialog);
    if (escape) {
      QTest::keyClick(dialog, Qt::Key_Escape);
    } else {
      child<QPushButton>(dialog, "cancelButton")->click();
    }
    QVERIFY(!dialog->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(dialog.isNull());  // it deletes itself
  }
  QCOMPARE(messageTexts(), QStringList());
}

void TestAnalysisDialog::cancelStopsALongPermutationRun() {
  // Far more permutations than would end within the test: only Cancel ends them.
  const QString larger = sourceDir + "/tests/data/runs/larger";
  AnalysisDialog* dialog = open(amovaDialog);
  fill(dialog, {larger + "/dist", larger + "/groups", larger + "/pop"});
  child<QLineEdit>(dialog, "permutationsField")->setText("100000000");
  auto* runner = dialog->findChild<velmora::ui::AnalysisRunner*>();
  QVERIFY(runner != nullptr);
  QList<qint64> progress;
  connect(runner, &velmora::ui::AnalysisRunner::progressed, this,
          [&](const QString& stage, qint64 done, qint64) {
            if (stage == "Phi_ST permutations") progress << done;
          });
  // The event loop keeps running: a timer of the main window's thread keeps firing.
  int ticks = 0;
  QTimer ticker;
  connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
  ticker.start(10);

  child<QPushButton>(dialog, "okButton")->click();
  auto* stage = child<QLabel>(dialog, "stageLabel");
  QTRY_VERIFY_WITH_TIMEOUT(progress.size() >= 3, 30000);
  QVERIFY(stage->text().startsWith("Phi_ST permutations: "));
  QVERIFY(child<QProgressBar>(dialog, "progressBar")->isVisible());
  QVERIFY(std::is_sorted(progress.begin(), progress.end()));
  QVERIFY(ticks > 0);
  QVERIFY(!field(dialog, "distanceField")->isEnabled());

  QElapsedTimer stopping;
  stopping.start();
  child<QPushButton>(dialog, "cancelButton")->click();
  QVERIFY(dialog->isVisible());  // Cancel stops the run, not the dialog
  QTRY_COMPARE_WITH_TIMEOUT(stage->text(), QString("Cancelled."), 10000);
  qInfo("the run stopped %lld ms after Cancel", static_cast<long long>(stopping.elapsed()));
  QVERIFY(!runner->isRunning());
  QVERIFY(field(dialog, "distanceField")->isEnabled());
  QVERIFY(!child<QProgressBar>(dialog, "progressBar")->isVisible());
  QCOMPARE(resultsWindow(m_window.get(), "amovaResultsWindow"), nullptr);
  QCOMPARE(messageTexts(), QStringList());

  // Ready for another run, which ends in its results window and closes the dialog.
  QPointer<AnalysisDialog> again = dialog;
  child<QLineEdit>(dialog, "permutationsField")->setText("99");
  child<QPushButton>(dialog, "okButton")->click();
  QTRY_VERIFY_WITH_TIMEOUT(resultsWindow(m_window.get(), "amovaResultsWindow") != nullptr, 30000);
  QTRY_VERIFY(again.isNull());
}

void TestAnalysisDialog::theWindowGoingAwayStopsARun() {
  for (const DialogOf& which : {amovaDialog, pairwiseDialog}) {
    AnalysisDialog* dialog = open(which);
    fill(dialog, m_three);
    child<QLineEdit>(dialog, "permutationsField")->setText("100000000");
    child<QPushButton>(dialog, "okButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(child<QLabel>(dialog, "stageLabel")->text().contains("permutations"), 30000);
    // The program ending destroys the main window and, with it, the dialog and its run.
    QElapsedTimer going;
    going.start();
    m_window.reset();
    qInfo("the window and its run were gone %lld ms later", static_cast<long long>(going.elapsed()));
    m_window = std::make_unique<MainWindow>(m_settings);
    m_window->show();
  }
}

void TestAnalysisDialog::browseFillsTheFields() {
  AnalysisDialog* dialog = open(amovaDialog);
  velmora::ui::FileDialog::queuePath(m_three.distance);
  child<QPushButton>(dialog, "distanceBrowse")->click();
  QCOMPARE(field(dialog, "distanceField")->text(), m_three.distance);
  // A population file names the files' path prefix.
  velmora::ui::FileDialog::queuePath(m_three.populationBase + "7.pop");
  child<QPushButton>(dialog, "populationBrowse")->click();
  QCOMPARE(field(dialog, "populationField")->text(), m_three.populationBase);
  // A cancelled choice keeps the field.
  velmora::ui::FileDialog::queueCancel();
  child<QPushButton>(dialog, "groupBrowse")->click();
  QCOMPARE(field(dialog, "groupField")->text(), QString());
  const QList<velmora::ui::FileDialog::Request> requests = velmora::ui::FileDialog::requests();
  QCOMPARE(requests.size(), 3);
  QVERIFY(requests[0].filter.startsWith("Distance Files (*.dis)|*.dis"));
  QVERIFY(requests[1].filter.startsWith("Population Files (*.pop)|*.pop"));
  QVERIFY(requests[2].filter.startsWith("Group Files (*.grp)|*.grp"));
}

void TestAnalysisDialog::helpOpensTheAnalysisTopic() {
  QStringList keywords;
  const auto previous = velmora::ui::HelpViewer::setRequestRecorder(
      [&](const QString&, const QString& keyword) { keywords << keyword; });
  for (const DialogOf& which : {amovaDialog, pairwiseDialog, pcoaDialog}) {
    AnalysisDialog* dialog = open(which);
    child<QPushButton>(dialog, "helpButton")->click();
    dialog->close();
  }
  velmora::ui::HelpViewer::setRequestRecorder(previous);
  QCOMPARE(keywords, QStringList({velmora::ui::amovaWindowKeyword, velmora::ui::pairwiseWindowKeyword,
                                  velmora::ui::pcoaWindowKeyword}));
}

QTEST_MAIN(TestAnalysisDialog)
#include "test_analysis_dialog.moc"
