// SPDX-License-Identifier: GPL-3.0-or-later
// Make files > Missing Data...: the dialog's fields and what it keeps, the
// messages of fields it cannot take (the dialog stays open), its Help, and
// whole runs after it whose files and summary must equal velmora-prep's with
// --missing-code, --max-missing, --max-missing-individual and
// --missing-report for the same data set.

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "prep/messages.h"
#include "ui/main/data_set_editor.h"
#include "ui/platform/file_dialog.h"
#include "ui/help/help_viewer.h"
#include "ui/main/main_window.h"
#include "ui/platform/message_box.h"
#include "ui/prep/missing_data_dialog.h"
#include "ui/platform/pointer.h"
#include "ui/platform/program_exit.h"
#include "ui/main/shared_settings.h"
#include "analysis_test_support.h"
#include "dialog_steps.h"
#include "main_window_fixture.h"
#include "widget_lookup.h"

using velmora::testing::child;
using velmora::testing::messageTexts;
using velmora::testing::inModalDialog;
using velmora::ui::FileDialog;
using velmora::ui::MainWindow;
using velmora::ui::MessageBox;
using velmora::ui::MissingDataDialog;

namespace {

// Six records with one state not scored in each of markers 2 to 5 (a share of
// 16.67 % each): under 5 % only marker 1 stays, under 20 % all five do.
const QByteArray twoLevelMissing =
    "6 5\r\n1 0\r\n"
    "1 1 1 0 -1 1\r\n1 1 0 0 1 1\r\n1 0 1 1 1 -1\r\n"
    "2 1 1 1 0 0\r\n2 0 -1 0 1 1\r\n2 1 1 -1 1 0\r\n";
// Three-level, missing written 9; marker 3 misses in 2 of 8 (25 %), marker 1 in 1 (12.5 %).
const QByteArray threeLevelMissing =
    "8 4\r\n1 0\r\n"
    "1 1 9 1 0 1\r\n1 1 1 0 9 1\r\n1 2 1 1 1 0\r\n1 2 0 1 9 0\r\n"
    "2 1 1 0 0 1\r\n2 1 0 0 1 1\r\n2 2 1 1 1 1\r\n2 2 0 1 0 0\r\n";
// Four records of three markers with every state scored. The second line gives the marker codes, 1
// and 0, so a missing code of -1 matches no state here, while a code of 0 collides with the second
// marker code. The last case needs that collision.
const QByteArray complete = "4 3\r\n1 0\r\n1 1 0 1\r\n1 0 0 1\r\n2 1 1 1\r\n2 0 1 0\r\n";

}  // namespace

// Each case works the dialog by the object names of its parts and then looks at what reached
// m_settings, which the dialog and the later run share. The field cases stop there. The run cases
// go on: openDataSet loads the file, choose sets the missing-data choice, a run goes through the
// output-files dialog, and velmora-prep repeats it in a second directory for comparison. The data
// set must be open before a run, and the choice made before it.
class TestMissingDataDialog : public QObject, protected velmora::testing::MainWindowFixture {
  Q_OBJECT

 private slots:
  // Qt Test calls initTestCase once before the cases, and init and cleanup around each case and
  // each data row, so every row starts with a newly opened main window. A slot ending in _data
  // supplies the rows of the slot with the same name before it.
  void initTestCase();
  void init();
  void cleanup();
  void keepsTheChoiceUntilChanged();
  void fieldsItCannotTake_data();
  void fieldsItCannotTake();
  void helpOpensTheMissingDataTopic();
  void runsEqualTheCommandLine_data();
  void runsEqualTheCommandLine();
  void aCodeEqualToAMarkerCodeFailsAsOnTheCommandLine();

 private:
  // Opens the dialog through its menu item, runs `steps` in it and returns once it closed.
  void inDialog(const std::function<void(MissingDataDialog&)>& steps);
  // Types `code`, `percent`, `individualPercent` and `report` into the dialog and presses OK.
  void choose(const QString& code, const QString& percent, const QString& individualPercent = "100",
              const QString& report = "");
  // Writes `bytes` to data.dat and opens it through File > Open Data File.
  void openDataSet(const QByteArray& bytes);
};

void TestMissingDataDialog::initTestCase() {
  answerThePlatform();
}

void TestMissingDataDialog::init() {
  startTest();
  // This is set before the window opens. The Help case expects the help file's path to begin with
  // this directory, and a changed value here would fail it.
  m_settings.programDirectory = QStringLiteral(VELMORA_BIN_DIR);
  QVERIFY(openMainWindow());
}

void TestMissingDataDialog::cleanup() {
  closeEverything();
}

void TestMissingDataDialog::inDialog(const std::function<void(MissingDataDialog&)>& steps) {
  // The menu action opens a modal dialog, so the opening goes in as a callable and `steps` does
  // its work while the dialog is up. A missing or non-modal dialog comes back as false.
  const bool opened = inModalDialog<MissingDataDialog>(
      [&] { velmora::testing::trigger(m_window.get(), "missingDataAction"); }, steps);
  QVERIFY2(opened, "the Missing Data dialog did not open modally");
  // A closed dialog could still live on hidden as a child of the window. Finding none proves that
  // the next opening builds a new one, whose fields come from the settings and not from leftover
  // widgets.
  QCOMPARE(m_window->findChild<MissingDataDialog*>(), nullptr);
}

void TestMissingDataDialog::choose(const QString& code, const QString& percent, const QString& individualPercent,
                                   const QString& report) {
  // All four fields are set on each call, so the defaulted arguments put 100 and an empty report
  // name into the dialog and nothing from an earlier choice survives. For example, choose("0",
  // "5") also clears a report name kept before.
  inDialog([&](MissingDataDialog& dialog) {
    child<QLineEdit>(&dialog, "missingCodeField")->setText(code);
    child<QLineEdit>(&dialog, "maxMissingField")->setText(percent);
    child<QLineEdit>(&dialog, "maxMissingIndividualField")->setText(individualPercent);
    child<QLineEdit>(&dialog, "missingReportField")->setText(report);
    child<QPushButton>(&dialog, "okButton")->click();
    // A refused field leaves the dialog open, so this check turns a value that was wrongly refused
    // into a failure here, before a run is started with the old choice.
    QVERIFY2(!dialog.isVisible(), "OK closes the dialog");
  });
}

void TestMissingDataDialog::openDataSet(const QByteArray& bytes) {
  const QString path = m_directory->filePath("data.dat");
  QVERIFY(velmora::testing::writeBytes(path, bytes));
  // The path is queued before the action is triggered, because the file dialog takes its answer
  // while the action is running. The comparison below confirms that the window really took the
  // file as its data set.
  FileDialog::queuePath(path);
  velmora::testing::trigger(m_window.get(), "openAction");
  QCOMPARE(m_settings.dataFilePath, path);
}

// The fields show the choice as it stands; OK keeps theirs for every later
// opening, Cancel and the close box keep the old one.
void TestMissingDataDialog::keepsTheChoiceUntilChanged() {
  // The individuals' share starts at 40, not at its default of 100. The first noted line must then
  // be "|5|40|", which shows that the fields are filled from the settings and not from fixed
  // texts.
  m_settings.missingData.maxMissingPerIndividual = 40;
  QStringList shown;
  // Joins the four fields with bars in the order code, markers' share, individuals' share, report.
  // An empty field leaves nothing between its bars, so "|5|40|" means no code and no report.
  auto noteFields = [&](MissingDataDialog& dialog) {
    shown.append(child<QLineEdit>(&dialog, "missingCodeField")->text() + "|" +
                 child<QLineEdit>(&dialog, "maxMissingField")->text() + "|" +
                 child<QLineEdit>(&dialog, "maxMissingIndividualField")->text() + "|" +
                 child<QLineEdit>(&dialog, "missingReportField")->text());
  };
  inDialog(noteFields);
  // The blanks around the code and the report name must not be kept: the settings are compared
  // with -1 and "reports/missing.csv" below. The share 12.5 shows that fractions of a per cent
  // survive.
  choose(" -1 ", "12.5", "40", " reports/missing.csv ");
  QCOMPARE(m_settings.missingData.code, std::optional<int32_t>(-1));
  QCOMPARE(m_settings.missingData.maxMissingPerMarker, 12.5);
  QCOMPARE(m_settings.missingReportPath, "reports/missing.csv");
  // Notes the kept choice first, then changes two fields and cancels. The 9 and the 7 must not
  // turn up when the dialog is opened again.
  inDialog([&](MissingDataDialog& dialog) {
    noteFields(dialog);
    child<QLineEdit>(&dialog, "missingCodeField")->setText("9");
    child<QLineEdit>(&dialog, "maxMissingIndividualField")->setText("7");
    child<QPushButton>(&dialog, "cancelButton")->click();
  });
  // Closes the dialog as the window's close box does, with a changed code and report. The
  // noteFields after it must show the same line as before the two abandoned edits.
  inDialog([&](MissingDataDialog& dialog) {
    child<QLineEdit>(&dialog, "missingCodeField")->setText("9");
    child<QLineEdit>(&dialog, "missingReportField")->setText("other.csv");
    dialog.close();  // the window system's close box
  });
  inDialog(noteFields);
  // Takes the upper edge of the 16-bit range, written with a plus sign, and the lowest share, 0.
  // The rows of fieldsItCannotTake cover the values just outside.
  choose("+32767", "0.1", "0");
  QCOMPARE(m_settings.missingData.code, std::optional<int32_t>(32767));
  QCOMPARE(m_settings.missingData.maxMissingPerIndividual, 0.0);
  // An empty code is valid and takes the kept code away, which the settings show as std::nullopt.
  // The report name has to go with it, because a report without a code is refused.
  choose("", "100", "62.5");
  inDialog(noteFields);

  // Four notes were taken: at the start, before the cancelled edits, after the closed ones, and at
  // the end. The second and third are equal because neither Cancel nor the close box kept
  // anything.
  QCOMPARE(shown, QStringList({"|5|40|", "-1|12.5|40|reports/missing.csv", "-1|12.5|40|reports/missing.csv",
                               "|100|62.5|"}));
  QCOMPARE(m_settings.missingData.code, std::nullopt);
  QCOMPARE(m_settings.missingData.maxMissingPerMarker, 100.0);
  QCOMPARE(m_settings.missingData.maxMissingPerIndividual, 62.5);
  QCOMPARE(m_settings.missingReportPath, "");
  QCOMPARE(MessageBox::shown().size(), 0);
  QCOMPARE(m_window->findChild<QDialog*>("missingDataDialog"), nullptr);
  // The choice reaches the run's settings.
  const velmora::RunSettings run = velmora::ui::runSettingsOf(m_settings);
  QCOMPARE(run.missingData.maxMissingPerMarker, 100.0);
  QCOMPARE(run.missingData.maxMissingPerIndividual, 62.5);
}

// Each row spoils a field and names the message and the field that must get the focus. Rows with
// several bad fields fix the order of the tests: the code comes first, then the markers' share,
// then the individuals' share.
void TestMissingDataDialog::fieldsItCannotTake_data() {
  QTest::addColumn<QString>("code");
  QTest::addColumn<QString>("percent");
  QTest::addColumn<QString>("individualPercent");
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("focused");  // the field selected for the correction
  const QString code = MissingDataDialog::codeError;
  const QString percent = MissingDataDialog::percentError;
  QTest::newRow("a fraction as code") << "1.5" << "5" << "100" << code << "missingCodeField";
  QTest::newRow("a code beyond 16 bits") << "40000" << "5" << "100" << code << "missingCodeField";
  QTest::newRow("a code below them") << "-32769" << "5" << "100" << code << "missingCodeField";
  QTest::newRow("a word as code") << "NA" << "5" << "100" << code << "missingCodeField";
  QTest::newRow("code first, then the share") << "x" << "x" << "x" << code << "missingCodeField";
  QTest::newRow("a share above 100") << "-1" << "100.5" << "100" << percent << "maxMissingField";
  QTest::newRow("a negative share") << "-1" << "-5" << "100" << percent << "maxMissingField";
  QTest::newRow("a share with a per cent sign") << "-1" << "5%" << "100" << percent << "maxMissingField";
  QTest::newRow("a decimal comma") << "-1" << "5,5" << "100" << percent << "maxMissingField";
  QTest::newRow("an empty share") << "-1" << "" << "100" << percent << "maxMissingField";
  // The text 1e1 would be 10 as a number but is refused as written. The case also types a report
  // name with no code in this row, so getting the share's message shows that the shares are tested
  // before the report.
  QTest::newRow("an exponent") << "" << "1e1" << "100" << percent << "maxMissingField";
  QTest::newRow("the markers' share first") << "-1" << "x" << "x" << percent << "maxMissingField";
  QTest::newRow("an individuals' share above 100") << "-1" << "5" << "101" << percent << "maxMissingIndividualField";
  QTest::newRow("an empty individuals' share") << "-1" << "5" << "" << percent << "maxMissingIndividualField";
  QTest::newRow("a report without a code") << "" << "5" << "100" << QString(MissingDataDialog::reportError)
                                           << "missingReportField";
}

void TestMissingDataDialog::fieldsItCannotTake() {
  QFETCH(QString, code);
  QFETCH(QString, percent);
  QFETCH(QString, individualPercent);
  QFETCH(QString, message);
  QFETCH(QString, focused);
  // A code of 9 is already kept, and no row types a 9. If a refused OK stored anything, the
  // comparison at the end would find another code or none.
  m_settings.missingData.code = 9;
  bool stayedOpen = false;
  QString focus, selected;
  // These steps leave the dialog open, so its visibility, focus and selection are copied into
  // locals while it exists. They are compared after inDialog has returned and the dialog is gone.
  inDialog([&](MissingDataDialog& dialog) {
    child<QLineEdit>(&dialog, "missingCodeField")->setText(code);
    child<QLineEdit>(&dialog, "maxMissingField")->setText(percent);
    child<QLineEdit>(&dialog, "maxMissingIndividualField")->setText(individualPercent);
    child<QLineEdit>(&dialog, "missingReportField")->setText("kept.csv");
    child<QPushButton>(&dialog, "okButton")->click();
    stayedOpen = dialog.isVisible();
    // QDialog's focusWidget gives the child that holds the focus within this window, even if the
    // window is not the active one. If that is not a line edit, `focus` stays empty and the
    // comparison fails.
    if (auto* field = qobject_cast<QLineEdit*>(dialog.focusWidget())) {
      focus = field->objectName();
      selected = field->selectedText();
    }
  });
  QVERIFY(stayedOpen);
  QCOMPARE(focus, focused);
  const QMap<QString, QString> typed{{"missingCodeField", code},
                                     {"maxMissingField", percent},
                                     {"maxMissingIndividualField", individualPercent},
                                     {"missingReportField", "kept.csv"}};
  // The whole text of the refused field must be selected, so that typing replaces it: for "5%" the
  // selection is "5%". For an empty field the selection is empty as well, and the focus check
  // alone tells the fields apart.
  QCOMPARE(selected, typed.value(focused));
  QCOMPARE(MessageBox::shown().size(), 1);
  const MessageBox::Shown box = MessageBox::shown().constFirst();
  QCOMPARE(box.text, message);
  QCOMPARE(box.title, "VELMORA");
  QCOMPARE(box.buttons, MessageBox::Buttons::ok);
  QCOMPARE(box.icon, MessageBox::Icon::exclamation);
  // Nothing of a refused OK is kept.
  QCOMPARE(m_settings.missingData.code, std::optional<int32_t>(9));
  QCOMPARE(m_settings.missingData.maxMissingPerMarker, 5.0);
  QCOMPARE(m_settings.missingData.maxMissingPerIndividual, 100.0);
  QCOMPARE(m_settings.missingReportPath, "");
}

void TestMissingDataDialog::helpOpensTheMissingDataTopic() {
  QStringList requests;
  // The recorder captures a local list by reference, so the earlier one is put back before this
  // function returns. Otherwise a later Help request would write into a list that no longer
  // exists.
  const auto previous = velmora::ui::HelpViewer::setRequestRecorder(
      [&](const QString& path, const QString& keyword) { requests.append(path + "#" + keyword); });
  inDialog([&](MissingDataDialog& dialog) { child<QPushButton>(&dialog, "helpButton")->click(); });
  velmora::ui::HelpViewer::setRequestRecorder(previous);
  QCOMPARE(requests, QStringList{QStringLiteral(VELMORA_BIN_DIR "/velmora.hlp#missing data")});
}

void TestMissingDataDialog::runsEqualTheCommandLine_data() {
  QTest::addColumn<QByteArray>("data");
  QTest::addColumn<int>("level");
  QTest::addColumn<QString>("code");     // typed into the dialog; empty: none
  QTest::addColumn<QString>("percent");  // typed into the dialog
  QTest::addColumn<QString>("individualPercent");  // typed into the dialog
  QTest::addColumn<QString>("report");   // typed into the dialog; empty: none
  QTest::addColumn<bool>("summary");     // a summary message before the completion message
  // Each of markers 2 to 5 misses 1 of 6 states, 16.67 %, which is above 5 %.
  QTest::newRow("code -1 at the default 5 %: only marker 1 stays") << twoLevelMissing << 2 << "-1" << "5" << "100"
                                                                   << "" << true;
  QTest::newRow("code -1 at 20 %: every marker stays") << twoLevelMissing << 2 << "-1" << "20" << "100" << "" << true;
  // One missing state in six is 16.666... %. A limit of 16.67 lies just above it and one of 16.66
  // just below, so this pair of rows would catch a share that is rounded before it is compared.
  QTest::newRow("code -1 at 16.67 %, just above the share") << twoLevelMissing << 2 << "-1" << "16.67" << "100" << ""
                                                            << true;
  QTest::newRow("code -1 at 16.66 %, just below it") << twoLevelMissing << 2 << "-1" << "16.66" << "100" << ""
                                                     << true;
  // Marker 1 misses 1 of 8 states, exactly 12.5 %, and stays because a share equal to the limit is
  // still allowed. Marker 3, with 25 %, is above it. The code is typed with a plus sign.
  QTest::newRow("three-level, code +9 at 12.5 %: marker 1 at the edge stays") << threeLevelMissing << 3 << "+9"
                                                                              << "12.5" << "100" << "" << true;
  QTest::newRow("three-level, code 9 at 0 %") << threeLevelMissing << 3 << "9" << "0" << "100" << "" << true;
  // At 20 % all five markers stay. Four of the six records miss 1 of their 5 states, 20 %, which
  // is above the individuals' limit of 15 %, so records 2 and 4 are left, one in each population.
  QTest::newRow("individuals missing more than 15 % left out, with the report")
      << twoLevelMissing << 2 << "-1" << "20" << "15" << "missing.csv" << true;
  QTest::newRow("three-level, the report in a folder of its own") << threeLevelMissing << 3 << "9" << "30" << "20"
                                                                  << "reports/missing.csv" << true;
  // No state equals -1 here, so no summary message is expected and the completion message stands
  // alone.
  QTest::newRow("a code that no state equals: the files of no code") << complete << 2 << "-1" << "5" << "100" << ""
                                                                     << false;
  QTest::newRow("a report of no missing state") << complete << 2 << "-1" << "5" << "100" << "report.csv" << false;
  QTest::newRow("no code") << complete << 2 << "" << "5" << "100" << "" << false;
}

// Same data set, same choice: the desktop program writes velmora-prep's
// files byte for byte and shows its summary line as a message of its own,
// right before "AMOVA imput files created.".
void TestMissingDataDialog::runsEqualTheCommandLine() {
  QFETCH(QByteArray, data);
  QFETCH(int, level);
  QFETCH(QString, code);
  QFETCH(QString, percent);
  QFETCH(QString, individualPercent);
  QFETCH(QString, report);
  QFETCH(bool, summary);
  openDataSet(data);
  // The folder named in the report's path is made before the run. For "reports/missing.csv" the
  // part before the first slash, "reports", is created beside the data file.
  if (report.contains('/')) QVERIFY(QDir(m_directory->path()).mkpath(report.section('/', 0, 0)));
  choose(code, percent, individualPercent, report);
  MessageBox::clearTestState();
  QVERIFY(velmora::testing::runThroughDialog(m_window.get(), level));
  // The desktop program's files are read now, because the end of this case overwrites the report
  // and runs again.
  const QMap<QString, QByteArray> desktop = velmora::testing::filesIn(m_directory->path(), {"data.dat"});

  QTemporaryDir expected;
  // The names here must be the ones that runThroughDialog types into the output-files dialog,
  // since the two maps are compared by file name as well as by contents.
  QStringList arguments{"--levels", QString::number(level), "--distance-file", "dist.dis", "--group-file",
                        "group.grp", "--population-name", "pop", "--output-dir", expected.path(), "--quiet"};
  if (!code.isEmpty())
    arguments << "--missing-code" << code << "--max-missing" << percent << "--max-missing-individual"
              << individualPercent;
  const QString reportName = report.section('/', -1);
  if (!report.isEmpty()) arguments << "--missing-report" << expected.filePath(reportName);
  arguments << m_directory->filePath("data.dat");
  const velmora::testing::ProgramRun prep = velmora::testing::runProgram("velmora-prep", arguments);
  QVERIFY2(prep.status == 0, prep.err.constData());
  QVERIFY(desktop.contains("dist.dis"));
  // velmora-prep puts its report directly into the expected directory, while the dialog's may lie
  // in a folder of its own. In that case the report is compared by itself and taken out of the
  // map, so that the comparison of the remaining files can still demand equality.
  QMap<QString, QByteArray> commandLine = velmora::testing::filesIn(expected.path());
  if (report.contains('/')) {
    // The report in its folder, beside the data file's.
    const QByteArray written = velmora::testing::readBytes(m_directory->filePath(report));
    QCOMPARE(written, commandLine.take(reportName));
  }
  QCOMPARE(desktop, commandLine);

  QStringList expectedMessages;
  // With --quiet, what velmora-prep leaves on its error output is the summary line. Trimming
  // removes the line end, which the message box does not show.
  if (summary) expectedMessages.append(QString::fromUtf8(prep.err).trimmed());
  expectedMessages.append(velmora::messages::filesCreated);
  QCOMPARE(messageTexts(), expectedMessages);
  // Without this check, an empty error output and an empty message would count as equal.
  if (summary) QVERIFY(expectedMessages.first().startsWith("Missing data: "));
  // The next run replaces the report as it replaces its other files.
  if (!report.isEmpty()) {
    // Puts other contents into the report and runs again. If the run appended to the file or left
    // it alone, the bytes would differ from velmora-prep's report.
    QVERIFY(velmora::testing::writeBytes(m_directory->filePath(report), "old"));
    QVERIFY(velmora::testing::runThroughDialog(m_window.get(), level));
    QCOMPARE(velmora::testing::readBytes(m_directory->filePath(report)),
             velmora::testing::readBytes(expected.filePath(reportName)));
  }
}

// The dialog leaves the comparison with the marker codes to the run: a code
// of 0 fails when the file is read, with velmora-prep's where-line.
void TestMissingDataDialog::aCodeEqualToAMarkerCodeFailsAsOnTheCommandLine() {
  openDataSet(complete);
  choose("0", "5");
  QCOMPARE(m_settings.missingData.code, std::optional<int32_t>(0));
  MessageBox::clearTestState();
  // The dialog accepted the 0, so the refusal has to come from the run, which reports failure
  // here.
  QVERIFY(!velmora::testing::runThroughDialog(m_window.get(), 2));
  QTemporaryDir expected;
  const velmora::testing::ProgramRun prep = velmora::testing::runProgram(
      "velmora-prep", {"--levels", "2", "--distance-file", "dist.dis", "--group-file", "group.grp",
                       "--population-name", "pop", "--output-dir", expected.path(), "--quiet", "--missing-code", "0",
                       m_directory->filePath("data.dat")});
  QCOMPARE(prep.status, 1);
  const QStringList lines = QString::fromUtf8(prep.err).split('\n', Qt::SkipEmptyParts);
  // velmora-prep prints two lines: the message, then where it happened. The desktop program shows
  // the first as the box's text and the second as its informative text, so both are compared line
  // by line.
  QCOMPARE(lines.size(), 2);
  QCOMPARE(MessageBox::shown().size(), 1);
  QCOMPARE(MessageBox::shown().constFirst().text, lines.at(0));
  QCOMPARE(MessageBox::shown().constFirst().informativeText, lines.at(1));
}

// Supplies main with a QApplication and runs the slots. The moc file is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestMissingDataDialog)
#include "test_missing_data_dialog.moc"
