// SPDX-License-Identifier: GPL-3.0-or-later
// The output-files dialog through the real main window: its layout and
// defaults at every opening, the keys, the name tests and the data test as the
// user meets them, the question about unsaved changes the run would not read,
// whole runs whose files must equal velmora-prep's for the same data set (in
// the folder of the file the run reads), the status lines as they are
// painted, and failed runs that must close the dialog, say what went wrong as
// velmora-prep does and leave the main window and the settings alone.
//
// The dialog is modal: each case opens it through the Make files items and
// works on it from a timer inside its event loop, reaching its parts by their
// object names. (The time of a large run through the dialog is a benchmark:
// bench/bench_dialog_run.cpp.)

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <random>

#include "base/engine_error.h"
#include "prep/messages.h"
#include "ui/main/data_set_editor.h"
#include "ui/prep/dialog_run_host.h"
#include "ui/platform/file_dialog.h"
#include "ui/help/help_viewer.h"
#include "ui/main/main_window.h"
#include "ui/platform/message_box.h"
#include "ui/prep/output_files_dialog.h"
#include "ui/platform/pointer.h"
#include "ui/platform/program_exit.h"
#include "ui/main/shared_settings.h"
#include "ui/platform/twips.h"
#include "main_window_fixture.h"
#include "widget_lookup.h"

using velmora::RunOutcome;
using velmora::testing::child;
using velmora::testing::messageTexts;
using velmora::ui::MainWindow;
using velmora::ui::MessageBox;
using velmora::ui::OutputFilesDialog;
using velmora::ui::Pointer;
using velmora::ui::twipsToPixels;
namespace messages = velmora::messages;

// Lets QTest columns and QFETCH carry a RunOutcome in a QVariant. The macro specialises a Qt
// template, so it has to stand outside every namespace and before the first use.
Q_DECLARE_METATYPE(RunOutcome)

namespace {

// The names a case types into the dialog.
struct Names {
  // The defaults pass the dialog's name tests, so a case changes just the field it is about. An
  // empty fingerprint name means that no fingerprint file is asked for.
  QString distance = "a.dis";
  QString group = "a.grp";
  QString population = "pop";
  QString fingerprint;
};

// The dialog's parts, by their object names.
QComboBox* measureList(const OutputFilesDialog& dialog) { return child<QComboBox>(&dialog, "measureList"); }
// The object names used by these helpers are also the row names of layout_data, so renaming a
// widget in the dialog means changing both places.
QLineEdit* distanceFileField(const OutputFilesDialog& dialog) { return child<QLineEdit>(&dialog, "distanceFileField"); }
QLineEdit* groupFileField(const OutputFilesDialog& dialog) { return child<QLineEdit>(&dialog, "groupFileField"); }
QLineEdit* populationNameField(const OutputFilesDialog& dialog) {
  return child<QLineEdit>(&dialog, "populationNameField");
}
QLineEdit* fingerprintFileField(const OutputFilesDialog& dialog) {
  return child<QLineEdit>(&dialog, "fingerprintFileField");
}
QPushButton* startButton(const OutputFilesDialog& dialog) { return child<QPushButton>(&dialog, "startButton"); }
QPushButton* cancelButton(const OutputFilesDialog& dialog) { return child<QPushButton>(&dialog, "cancelButton"); }
QLabel* stageCaption(const OutputFilesDialog& dialog) { return child<QLabel>(&dialog, "stageCaption"); }
QLabel* rowCaption(const OutputFilesDialog& dialog) { return child<QLabel>(&dialog, "rowCaption"); }

// Presses Start; returns how the run it started ended.
std::optional<RunOutcome> pressStart(OutputFilesDialog& dialog) {
  // The run takes place inside click(), so the signal has arrived by the time click() returns. If
  // no runEnded came, the result is empty, which differs from every outcome a case expects. The
  // handler writes to a local by reference and must be disconnected before the function returns,
  // because the dialog may live on and be started again, as nameTests does.
  std::optional<RunOutcome> outcome;
  const QMetaObject::Connection watch =
      QObject::connect(&dialog, &OutputFilesDialog::runEnded, [&](RunOutcome ended) { outcome = ended; });
  startButton(dialog)->click();
  QObject::disconnect(watch);
  return outcome;
}

// Types `names` into the dialog's four fields.
void typeNames(OutputFilesDialog& dialog, const Names& names) {
  distanceFileField(dialog)->setText(names.distance);
  groupFileField(dialog)->setText(names.group);
  populationNameField(dialog)->setText(names.population);
  fingerprintFileField(dialog)->setText(names.fingerprint);
}

// Replaces the editor's whole text with `text` as typing over everything does.
void typeOver(QPlainTextEdit* editor, const QString& text) {
  // Inserting over a selection is an edit like the user's own, and the document counts as modified
  // afterwards. QPlainTextEdit's setPlainText would reset that mark, and the question about
  // unsaved changes depends on it. An empty `text` just removes the selection.
  QTextCursor cursor = editor->textCursor();
  cursor.select(QTextCursor::Document);
  cursor.insertText(text);
  editor->setTextCursor(cursor);
}

// Returns the recorded pointer changes as "busy"/"arrow".
QStringList pointerChanges() {
  QStringList changes;
  // The list keeps the order of the changes, so a run that sets the busy pointer and takes it back
  // reads "busy", "arrow". A missing "arrow" would mean the pointer was left busy.
  for (const Pointer::Change& change : Pointer::changes()) changes.append(change.busy ? "busy" : "arrow");
  return changes;
}

// Returns every file directly in `directory` except `skip`, name to contents.
QMap<QString, QByteArray> filesIn(const QString& directory, const QStringList& skip = {}) {
  QMap<QString, QByteArray> files;
  // Subfolders are not entered, which lets staleRunQuestion look at the data folder and its "sub"
  // folder separately. A file that cannot be opened is left out of the map, and a comparison by
  // name then shows it as missing.
  for (const QFileInfo& info : QDir(directory).entryInfoList(QDir::Files)) {
    if (skip.contains(info.fileName())) continue;
    QFile file(info.filePath());
    if (file.open(QIODevice::ReadOnly)) files.insert(info.fileName(), file.readAll());
  }
  return files;
}

void writeFile(const QString& path, const QByteArray& bytes) {
  // The file is closed when `file` goes out of scope, so the bytes are on disk before the caller
  // starts a run on them. Truncating matters because failedRuns writes the same path several times
  // with contents of different length.
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString& path) {
  QFile file(path);
  // A file that cannot be opened reads as empty. The failedRuns row without a data file relies on
  // this: its contents are empty before and after the run, and still compare equal.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns a two-level data set of `individuals` distinct rows of `markers`
// random states over five populations, the same for every `seed`.
QByteArray randomDataSet(int individuals, int markers, unsigned seed) {
  // The C++ standard fixes the numbers mt19937 yields for a seed, so the same arguments give the
  // same bytes on each machine and a failure can be repeated.
  std::mt19937 random(seed);
  QByteArray text = QByteArray::number(individuals) + ' ' + QByteArray::number(markers) + "\r\n1 0\r\n";
  for (int i = 0; i < individuals; ++i) {
    // Spreads the rows over the populations in turn: row 0 goes to population 1, row 4 to 5, and
    // row 5 to 1 again. The states below spell the row's number with its lowest bit first, so row
    // 5 begins 1 0 1 0. Rows are distinct as long as the number fits into the markers used: 3000
    // rows need 12 of them and 20 rows need 5.
    text += QByteArray::number(1 + i % 5);
    // The first 20 states spell the row's number, so no two rows are alike.
    for (int m = 0; m < markers; ++m) text += (m < 20 ? ((i >> m) & 1) : random() & 1) ? " 1" : " 0";
    text += "\r\n";
  }
  return text;
}

// Records what the two status lines show each time they are painted.
class PaintRecorder : public QObject {
 public:
  struct Paint {
    bool stage;  // the stage caption, else the row caption
    QString text;
  };
  QList<Paint> paints;

  void watch(OutputFilesDialog& dialog) {
    // The captions pass their events through this object first. The recorder must outlive the
    // dialog's run, so the cases create it before they open the dialog. Remembering the stage
    // caption's address lets eventFilter tell the two labels apart.
    stageCaption(dialog)->installEventFilter(this);
    rowCaption(dialog)->installEventFilter(this);
    m_stage = stageCaption(dialog);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The filter runs before the label handles the event, so the text read here is the one about
    // to be drawn. A text that was set and replaced without a paint in between leaves no entry,
    // which is what the drawing tests want to measure.
    if (event->type() == QEvent::Paint) paints.append({watched == m_stage, static_cast<QLabel*>(watched)->text()});
    // Returning false passes the event on. Returning true would swallow it, and the captions would
    // never be drawn.
    return false;
  }
  // Returns the texts the stage caption showed, one per change.
  QStringList stages() const {
    // Repeated paints of the same text are folded into one entry, but a text that came back after
    // another would be listed again, so the result also shows the order of the stages.
    QStringList texts;
    for (const Paint& paint : paints)
      if (paint.stage && (texts.isEmpty() || texts.last() != paint.text)) texts.append(paint.text);
    return texts;
  }

 private:
  QObject* m_stage = nullptr;
};

}  // namespace

// The cases share one pattern. loadDataSet or the File menu sets the data file, inDialog opens the
// dialog from the menu and works on it while it is modal, and pressStart returns how the run
// ended. The message boxes and pointer changes recorded on the way are then compared, and the
// files written are held against those of velmora-prep in a directory of its own. The main window,
// m_settings and the directory come from the fixture, which init and cleanup set up and close
// around each data row.
class TestOutputFilesDialog : public QObject, protected velmora::testing::MainWindowFixture {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void layout_data();
  void layout();
  void defaultsOnEveryOpening();
  void tabOrder();
  void keys();
  void helpButton();
  void nameTests_data();
  void nameTests();
  void dataTest_data();
  void dataTest();
  void runsEqualTheCommandLine_data();
  void runsEqualTheCommandLine();
  void statusLines();
  void rowCaptionDrawingIsCoalesced();
  void failedRuns_data();
  void failedRuns();
  void staleRunQuestion_data();
  void staleRunQuestion();
  void everyFailureKindSaysWhatWentWrong_data();
  void everyFailureKindSaysWhatWentWrong();
  void aPlainNextStepFollowsInTheMenusWords_data();
  void aPlainNextStepFollowsInTheMenusWords();
  void notesFollowTheCompletionMessage();

 private:
  // Opens the dialog through "2-Level" (`level` 2) or "3-Level" (3), runs
  // `steps` on it from its event loop and returns once it has closed; a dialog
  // that `steps` leaves open is cancelled.
  void inDialog(int level, const std::function<void(OutputFilesDialog&)>& steps);
  // Opens the dialog, types `names`, picks `measure` and presses Start; returns how the run ended.
  std::optional<RunOutcome> run(int level, const Names& names, int measure = 0);
  // Puts `bytes` into the data file data.dat of the case's directory and
  // loads it as the File commands do: path, directory and editor text.
  void loadDataSet(const QByteArray& bytes);
  // Runs velmora-prep over `dataFile` into `outputDirectory`; returns its files.
  QMap<QString, QByteArray> commandLineFiles(const QString& dataFile, int level, const Names& names, int measure,
                                             const QString& outputDirectory);
  // Runs velmora-prep as commandLineFiles does, expecting it to fail; returns
  // the line it prints after the program's message (what went wrong, and where).
  QString commandLineWhere(const QString& dataFile, const Names& names, const QString& outputDirectory);
  // Taken from m_directory at each call and not stored, since the path belongs to the directory of
  // the case that is running.
  QString dataPath() const { return m_directory->filePath("data.dat"); }
};

void TestOutputFilesDialog::initTestCase() {
  answerThePlatform();
}

void TestOutputFilesDialog::init() {
  startTest();
  QVERIFY(openMainWindow());
}

void TestOutputFilesDialog::cleanup() {
  closeEverything();
}

void TestOutputFilesDialog::inDialog(int level, const std::function<void(OutputFilesDialog&)>& steps) {
  bool opened = false;
  // The timer is armed before the menu action, because the action does not return while the dialog
  // is open. The dialog's own event loop fires the timer, and only then is there a modal widget to
  // find. Capturing locals by reference works because this function is still waiting in trigger at
  // that time.
  QTimer::singleShot(0, this, [&] {
    // Held through a QPointer because `steps` may close the dialog. The pointer becomes null if
    // the object is destroyed, and the check after the steps then does not touch it.
    QPointer<OutputFilesDialog> dialog = qobject_cast<OutputFilesDialog*>(QApplication::activeModalWidget());
    if (dialog.isNull()) return;
    opened = true;
    steps(*dialog);
    // A dialog left open would keep trigger from returning and the test would hang. Steps that end
    // early on a failed QVERIFY come through here too, since QVERIFY returns from the lambda
    // alone.
    if (!dialog.isNull() && dialog->isVisible()) dialog->reject();
  });
  velmora::testing::trigger(m_window.get(), level == 2 ? "twoLevelAction" : "threeLevelAction");
  QVERIFY2(opened, "the dialog did not open modally");
  // The closed dialog must be gone from the window's children, so that the next opening starts
  // with a new one.
  QCOMPARE(m_window->findChild<OutputFilesDialog*>(), nullptr);
}

std::optional<RunOutcome> TestOutputFilesDialog::run(int level, const Names& names, int measure) {
  std::optional<RunOutcome> outcome;
  // The outcome is carried out through a local because inDialog returns nothing. A dialog that a
  // refused name leaves open is cancelled by inDialog, so cases that want to correct a field and
  // start again use inDialog and pressStart themselves.
  inDialog(level, [&](OutputFilesDialog& dialog) {
    typeNames(dialog, names);
    measureList(dialog)->setCurrentIndex(measure);
    outcome = pressStart(dialog);
  });
  return outcome;
}

void TestOutputFilesDialog::loadDataSet(const QByteArray& bytes) {
  writeFile(dataPath(), bytes);
  // Sets the three things a run depends on without going through the File commands. The file and
  // the editor hold the same text, and setPlainText leaves the document unmodified, so Start has
  // no reason to ask about saving. The directory ends in a slash, as it does in each place where
  // the cases compare or set it.
  m_settings.dataFilePath = dataPath();
  m_settings.outputDirectory = m_directory->path() + "/";
  editor()->setPlainText(QString::fromUtf8(bytes));
}

QMap<QString, QByteArray> TestOutputFilesDialog::commandLineFiles(const QString& dataFile, int level,
                                                                  const Names& names, int measure,
                                                                  const QString& outputDirectory) {
  // Failure is reported as an empty map with a warning in the log. The desktop run's files are not
  // empty after a completed run, so the caller's comparison fails and the warning says why.
  const QString program = QStringLiteral(VELMORA_BIN_DIR "/velmora-prep");
  if (!QFileInfo::exists(program)) {
    qWarning("velmora-prep is not built: %s", qPrintable(program));
    return {};
  }
  // The order follows the entries of the dialog's measure list: index 0 is Excoffier, 1 Huff and 2
  // simple matching. The same `measure` number selects the measure on both sides, so a change in
  // the list's order must be made here as well.
  static const char* const measures[] = {"excoffier", "huff", "simple-matching"};
  QStringList arguments{"--levels",          QString::number(level), "--distance-file", names.distance,
                        "--group-file",      names.group,            "--population-name", names.population,
                        "--measure",         measures[measure],      "--output-dir",      outputDirectory,
                        "--quiet"};
  // The option is left out for an empty name, as an empty field asks for no fingerprint file.
  if (!names.fingerprint.isEmpty()) arguments << "--fingerprint-file" << names.fingerprint;
  arguments << dataFile;
  QProcess process;
  process.start(program, arguments);
  // Waits at most 60 seconds. A program that could not be started also ends up here, because
  // waitForFinished returns false for it.
  if (!process.waitForFinished(60000) || process.exitCode() != 0) {
    qWarning("velmora-prep failed: %s", process.readAllStandardError().constData());
    return {};
  }
  return filesIn(outputDirectory);
}

QString TestOutputFilesDialog::commandLineWhere(const QString& dataFile, const Names& names,
                                                const QString& outputDirectory) {
  // The problems are returned as sentences and not as an empty string, so that the failed
  // comparison in failedRuns shows what happened in place of the expected text.
  const QString program = QStringLiteral(VELMORA_BIN_DIR "/velmora-prep");
  if (!QFileInfo::exists(program)) return QStringLiteral("velmora-prep is not built");
  QProcess process;
  process.start(program, {"--levels", "2", "--distance-file", names.distance, "--group-file", names.group,
                          "--population-name", names.population, "--output-dir", outputDirectory, "--quiet",
                          dataFile});
  if (!process.waitForFinished(60000)) return QStringLiteral("velmora-prep did not end");
  const QStringList lines = QString::fromUtf8(process.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
  // Two lines are expected, the fixed message and then the place, and the second is returned. Any
  // other number of lines is joined and returned whole, which cannot equal the box's text and
  // shows all that was printed.
  return lines.size() == 2 ? lines.at(1) : QStringLiteral("velmora-prep said: ") + lines.join(" | ");
}

// Positions and sizes are in twips, 1440 to the inch. At 96 dots per inch 15 twips make one pixel,
// so the measure list at 1575, 345 with size 3255 by 315 lands at 105, 23 and measures 217 by 21
// pixels.
void TestOutputFilesDialog::layout_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QRect>("twips");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QColor>("colour");  // invalid: not checked

  const QColor blue(0, 0, 255);
  // The first column repeats the row's name, which is the widget's object name. A row without a
  // colour passes a default QColor, which is invalid and turns the colour check off.
  auto row = [](const char* name, QRect twips, const QString& text, QColor colour = {}) {
    QTest::newRow(name) << name << twips << text << colour;
  };
  row("measureList", {1575, 345, 3255, 315}, "Excoffier et al. (1992)");
  row("distanceFileField", {120, 1980, 3015, 285}, "*.dis");
  row("groupFileField", {3300, 1980, 3015, 285}, "*.grp");
  row("populationNameField", {120, 2820, 3015, 285}, "");
  row("fingerprintFileField", {3300, 2820, 3015, 285}, "");
  row("startButton", {1860, 3240, 855, 420}, "Start");
  row("cancelButton", {2820, 3240, 855, 420}, "Cancel");
  row("helpButton", {3780, 3240, 855, 420}, "Help");
  row("stageCaption", {60, 3720, 6375, 240}, "");
  row("rowCaption", {60, 4020, 6375, 240}, "");
  row("fieldFrame", {60, 1440, 6315, 1755}, "");
  row("measureLabel", {2475, 120, 1530, 195}, "Distance measure");
  row("explanationLabel", {480, 720, 5295, 615},
      "Use the fields below to give names to the files that will be generated.  When finished, the files "
      "will be located in the same directory as your data file.",
      blue);
  row("distanceFileLabel", {780, 1500, 1815, 195}, "Name of distance file");
  row("groupFileLabel", {4080, 1500, 1575, 195}, "Name of group file");
  row("distanceFileHint", {600, 1740, 2205, 195}, "Extention MUST be \".dis\"", QColor(0, 0, 192));
  row("groupFileHint", {3780, 1740, 2235, 195}, "Extention MUST be \".grp\"", blue);
  row("populationNameLabel", {600, 2340, 2130, 195}, "Generic population name");
  row("populationNameHint", {480, 2580, 2385, 195}, "Do NOT use a file extention", blue);
  row("fingerprintFileLabel", {3420, 2340, 2835, 195}, "Name of fingerprint file (optional)");
  row("fingerprintFileHint", {3660, 2580, 2475, 195}, "Use any valid DOS filename ", blue);
}

void TestOutputFilesDialog::layout() {
  QFETCH(QString, name);
  QFETCH(QRect, twips);
  QFETCH(QString, text);
  QFETCH(QColor, colour);
  inDialog(2, [&](OutputFilesDialog& dialog) {
    // The resolution is read from the dialog's screen, separately for the two directions, because
    // the expected pixels depend on it and the test must hold on displays of any density.
    const qreal dpiX = dialog.screen()->logicalDotsPerInchX();
    const qreal dpiY = dialog.screen()->logicalDotsPerInchY();
    auto* widget = dialog.findChild<QWidget*>(name);
    QVERIFY(widget != nullptr);
    const QRect pixels(twipsToPixels(twips.x(), dpiX), twipsToPixels(twips.y(), dpiY),
                       twipsToPixels(twips.width(), dpiX), twipsToPixels(twips.height(), dpiY));
    QCOMPARE(widget->geometry(), pixels);
    QVERIFY(widget->isVisible());
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      QCOMPARE(label->text(), text);
      QCOMPARE(label->focusPolicy(), Qt::NoFocus);
      // The whole text shows in its place, nothing cut off.
      const QFontMetrics metrics(label->font());
      // A wrapping label is measured by the height its text needs at the given width, and a
      // single-line one by the font's height and the width of the text. A font that is too large
      // for its place fails here, and the failure prints the font.
      if (label->wordWrap()) {
        QVERIFY2(label->heightForWidth(pixels.width()) <= pixels.height(), qPrintable(label->font().toString()));
      } else if (!text.isEmpty()) {
        QVERIFY2(metrics.height() <= pixels.height(), qPrintable(label->font().toString()));
        QVERIFY2(metrics.horizontalAdvance(text) <= pixels.width(), qPrintable(label->font().toString()));
      }
    } else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
      QCOMPARE(field->text(), text);
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
      QCOMPARE(button->text(), text);
      // QDialog would press a default button when Enter is typed in a field. The keys case relies
      // on there being none.
      QVERIFY(!button->isDefault());
    } else if (auto* list = qobject_cast<QComboBox*>(widget)) {
      QCOMPARE(list->currentText(), text);
    }
    if (colour.isValid()) QCOMPARE(widget->palette().color(QPalette::WindowText), colour);
    // The outline and the texts of the frame lie beneath the fields.
    if (name == "fieldFrame") QCOMPARE(dialog.children().indexOf(widget) < dialog.children().indexOf(distanceFileField(dialog)), true);
  });
}

void TestOutputFilesDialog::defaultsOnEveryOpening() {
  // Whatever the previous opening chose, the next one starts from the layout.
  for (int level : {3, 2, 3}) {
    inDialog(level, [&](OutputFilesDialog& dialog) {
      QCOMPARE(dialog.windowTitle(), "Output Files");
      QCOMPARE(dialog.parentWidget(), m_window.get());
      QVERIFY(dialog.isModal());
      const Qt::WindowFlags flags = dialog.windowFlags();
      // The title bar offers no close, system menu, minimise or maximise button, so the dialog's
      // own buttons are the way out. CustomizeWindowHint is needed for Qt to drop the usual title
      // bar buttons.
      QVERIFY(!(flags & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint)));
      QVERIFY(flags & Qt::CustomizeWindowHint);
      QCOMPARE(dialog.palette().color(QPalette::Window), QColor(192, 192, 192));
      const qreal dpiX = dialog.screen()->logicalDotsPerInchX();
      const qreal dpiY = dialog.screen()->logicalDotsPerInchY();
      // Equal minimum, maximum and current sizes mean the dialog cannot be resized. At 96 dots per
      // inch 6450 by 4290 twips come to 430 by 286 pixels.
      const QSize size(twipsToPixels(6450, dpiX), twipsToPixels(4290, dpiY));
      QCOMPARE(dialog.size(), size);
      QCOMPARE(dialog.minimumSize(), size);
      QCOMPARE(dialog.maximumSize(), size);
      // Centred on the screen, frame included.
      const QRect screen = dialog.screen()->geometry();
      // One pixel of difference is allowed because the centre of a rectangle with an even width or
      // height falls between two pixels and is rounded.
      QVERIFY(qAbs(dialog.frameGeometry().center().x() - screen.center().x()) <= 1);
      QVERIFY(qAbs(dialog.frameGeometry().center().y() - screen.center().y()) <= 1);

      QComboBox* list = measureList(dialog);
      QVERIFY(!list->isEditable());
      QCOMPARE(list->count(), 3);
      QStringList entries;
      for (int i = 0; i < list->count(); ++i) entries.append(list->itemText(i));
      QCOMPARE(entries, QStringList({"Excoffier et al. (1992)", "Huff et al. (1993)", "Simple Matching coefficient"}));
      QCOMPARE(list->currentIndex(), 0);
      QCOMPARE(distanceFileField(dialog)->text(), "*.dis");
      QCOMPARE(groupFileField(dialog)->text(), "*.grp");
      QCOMPARE(populationNameField(dialog)->text(), "");
      QCOMPARE(fingerprintFileField(dialog)->text(), "");
      QCOMPARE(stageCaption(dialog)->text(), "");
      QCOMPARE(rowCaption(dialog)->text(), "");
      QVERIFY(startButton(dialog)->isEnabled());
      QVERIFY(cancelButton(dialog)->isEnabled());
      // The main window finds it among its own children, to close it with itself.
      QCOMPARE(m_window->findChild<OutputFilesDialog*>("outputFilesDialog"), &dialog);
      // The menu item has set the analysis by the time the dialog is up, before anything is
      // started.
      QCOMPARE(m_settings.twoLevelAnalysis, level == 2);

      // Change everything, then Cancel.
      typeNames(dialog, Names{"x.dis", "x.grp", "xx", "x.fpr"});
      list->setCurrentIndex(2);
      stageCaption(dialog)->setText("left over");
      cancelButton(dialog)->click();
      QVERIFY(!dialog.isVisible());
    });
    // A failed check inside the lambda returns from the lambda and not from this function.
    // Stopping here keeps the remaining openings from adding failures that follow from the first.
    if (QTest::currentTestFailed()) return;
    // Cancel writes nothing and keeps the analysis chosen on opening.
    QCOMPARE(m_settings.twoLevelAnalysis, level == 2);
    QVERIFY(MessageBox::shown().isEmpty());
    QVERIFY(Pointer::changes().isEmpty());
  }
}

void TestOutputFilesDialog::tabOrder() {
  QStringList order;
  inDialog(2, [&](OutputFilesDialog& dialog) {
    // Keyboard focus belongs to the active window, so without this activeness
    // QApplication::focusWidget() could be null or lie in another window.
    QApplication::setActiveWindow(&dialog);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    order.append(QApplication::focusWidget()->objectName());
    // The dialog has eight stops, so eight Tabs give nine entries with the starting one. The last
    // must be the measure list again, which proves that the chain closes without an extra stop.
    for (int i = 0; i < 8; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      order.append(QApplication::focusWidget()->objectName());
    }
  });
  QCOMPARE(order, QStringList({"measureList", "distanceFileField", "groupFileField", "populationNameField",
                               "fingerprintFileField", "startButton", "cancelButton", "helpButton", "measureList"}));
}

void TestOutputFilesDialog::keys() {
  // Enter and Escape in a field do nothing; Enter on a focused button presses it.
  QStringList seen;
  inDialog(2, [&](OutputFilesDialog& dialog) {
    QApplication::setActiveWindow(&dialog);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // Tries the list, the first field and the last one with each of the three keys. In a plain
    // QDialog Escape would close the dialog, so it must still be open afterwards, with no message
    // shown.
    for (QWidget* widget : {static_cast<QWidget*>(measureList(dialog)), static_cast<QWidget*>(distanceFileField(dialog)),
                            static_cast<QWidget*>(fingerprintFileField(dialog))}) {
      widget->setFocus();
      for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) QTest::keyClick(widget, key);
    }
    seen.append(dialog.isVisible() ? "open" : "closed");
    // Adds nothing when no box has been shown, which is the expected case. A message caused by one
    // of the keys would appear in `seen` between "open" and the first expected message.
    seen.append(messageTexts());
    // Start with the default names: its first name test speaks.
    startButton(dialog)->setFocus();
    // Return and Space press the button once each. With the name still at "*.dis" the distance
    // name is refused both times, so the same message is expected twice and the dialog stays open
    // for Cancel.
    QTest::keyClick(startButton(dialog), Qt::Key_Return);
    QTest::keyClick(startButton(dialog), Qt::Key_Space);
    seen.append(messageTexts());
    cancelButton(dialog)->setFocus();
    QTest::keyClick(cancelButton(dialog), Qt::Key_Return);
    seen.append(dialog.isVisible() ? "open" : "closed");
  });
  QCOMPARE(seen, QStringList({"open", messages::distanceNameMissing, messages::distanceNameMissing, "closed"}));
}

void TestOutputFilesDialog::helpButton() {
  QStringList requests;
  // The recorder takes the place of the viewer's earlier one and is put back after the dialog has
  // closed, because it writes to a local list. The path is cut to its file name, as init sets no
  // program directory in this class.
  auto previous = velmora::ui::HelpViewer::setRequestRecorder(
      [&](const QString& path, const QString& keyword) { requests.append(QFileInfo(path).fileName() + "|" + keyword); });
  bool stayedOpen = false;
  inDialog(2, [&](OutputFilesDialog& dialog) {
    child<QPushButton>(&dialog, "helpButton")->click();
    stayedOpen = dialog.isVisible();
  });
  velmora::ui::HelpViewer::setRequestRecorder(previous);
  QCOMPARE(requests, QStringList({"velmora.hlp|table of contents"}));
  QVERIFY(stayedOpen);
}

// The limits are 12 characters for the two file names and 6 for the population name.
// "abcdefgh.dis" has 12 and passes, "abcdefghi.dis" has 13 and is refused. A row that shows a name
// passing spoils a later field, so that the later field's message proves the earlier test was left
// behind.
void TestOutputFilesDialog::nameTests_data() {
  QTest::addColumn<QString>("distance");
  QTest::addColumn<QString>("group");
  QTest::addColumn<QString>("population");
  QTest::addColumn<QString>("message");
  QTest::newRow("defaults: the distance name speaks first") << "*.dis" << "*.grp" << "" << messages::distanceNameMissing;
  QTest::newRow("distance name of 13") << "abcdefghi.dis" << "a.grp" << "pop" << messages::distanceNameTooLong;
  QTest::newRow("distance name of 12 passes") << "abcdefgh.dis" << "*.grp" << "pop" << messages::groupNameMissing;
  // A QLineEdit cuts text at 32767 characters unless told otherwise. The case compares the field's
  // text with the 40000 characters typed, so the dialog has to allow more than that and refuse the
  // name itself.
  QTest::newRow("40000 characters are kept and refused")
      << QString(40000, 'd') << "a.grp" << "pop" << messages::distanceNameTooLong;
  QTest::newRow("group name of 13") << "a.dis" << "abcdefghi.grp" << "pop" << messages::groupNameTooLong;
  QTest::newRow("group name of 12 passes") << "a.dis" << "abcdefgh.grp" << "" << messages::populationNameMissing;
  QTest::newRow("population name of 7") << "a.dis" << "a.grp" << "popul07" << messages::populationNameTooLong;
  QTest::newRow("non-ASCII: 6 characters of 12 bytes pass")
      << "a.dis" << QString::fromUtf8("*.grp") << QString::fromUtf8("äöüäöü") << messages::groupNameMissing;
  QTest::newRow("non-ASCII: 7 characters refused")
      << "a.dis" << "a.grp" << QString::fromUtf8("äöüäöüß") << messages::populationNameTooLong;
}

void TestOutputFilesDialog::nameTests() {
  QFETCH(QString, distance);
  QFETCH(QString, group);
  QFETCH(QString, population);
  QFETCH(QString, message);
  loadDataSet(readFile(VELMORA_SOURCE_DIR "/examples/two_level.dat"));
  // The fingerprint name and, below, the second measure differ from what the dialog opens with. If
  // a refusal reset the dialog, the checks after the first Start would find the defaults.
  const Names names{distance, group, population, "f.txt"};
  std::optional<RunOutcome> first;
  std::optional<RunOutcome> second;
  inDialog(2, [&](OutputFilesDialog& dialog) {
    typeNames(dialog, names);
    measureList(dialog)->setCurrentIndex(1);
    first = pressStart(dialog);
    // Still open, everything as typed, ready for a correction.
    QVERIFY(dialog.isVisible());
    QCOMPARE(distanceFileField(dialog)->text(), distance);
    QCOMPARE(groupFileField(dialog)->text(), group);
    QCOMPARE(populationNameField(dialog)->text(), population);
    QCOMPARE(fingerprintFileField(dialog)->text(), "f.txt");
    QCOMPARE(measureList(dialog)->currentIndex(), 1);
    QVERIFY(startButton(dialog)->isEnabled());
    QVERIFY(cancelButton(dialog)->isEnabled());
    // An empty stage caption shows that the refusal came before the first stage of a run.
    QCOMPARE(stageCaption(dialog)->text(), "");
    // A corrected name runs.
    typeNames(dialog, Names{"a.dis", "a.grp", "pop", "f.txt"});
    // Starts again in the same dialog. This completes only if the refusal left the buttons and the
    // run's state usable.
    second = pressStart(dialog);
  });
  QCOMPARE(first, RunOutcome::nameRejected);
  QCOMPARE(second, RunOutcome::completed);
  // One message for the refusal and one for the completed run, in this order. More would mean that
  // several name tests spoke at once, since the first failing test has to end the checking.
  QCOMPARE(messageTexts(), QStringList({message, messages::filesCreated}));
  const MessageBox::Shown box = MessageBox::shown().first();
  QCOMPARE(box.title, "VELMORA");
  QCOMPARE(box.buttons, MessageBox::Buttons::ok);
  QCOMPARE(box.icon, MessageBox::Icon::none);
}

void TestOutputFilesDialog::dataTest_data() {
  QTest::addColumn<QString>("editorText");
  QTest::addColumn<int>("tooLarge");
  QTest::addColumn<RunOutcome>("outcome");
  QTest::addColumn<QString>("message");
  // Without text in the editor there is no data set, and Start refuses before it reads anything.
  // The next row has the same empty editor with the flag for a file too large for it set, and
  // there the run goes ahead on the file.
  QTest::newRow("editor empty") << "" << 0 << RunOutcome::noDataSet << messages::noDataSet;
  QTest::newRow("editor empty, file too large for it") << "" << 1 << RunOutcome::completed << messages::filesCreated;
  // The run reads the file as saved, never the editor's text.
  QTest::newRow("editor with unsaved changes") << "2 1\n1 0\nnot a data set" << 0 << RunOutcome::completed
                                               << messages::filesCreated;
}

void TestOutputFilesDialog::dataTest() {
  QFETCH(QString, editorText);
  QFETCH(int, tooLarge);
  QFETCH(RunOutcome, outcome);
  QFETCH(QString, message);
  const QByteArray data = readFile(VELMORA_SOURCE_DIR "/examples/two_level.dat");
  loadDataSet(data);
  // Replaces the text that loadDataSet put in, while the file on disk keeps the good data set. In
  // the last row the editor's text would be refused as data, so a completed run proves that the
  // file was read.
  editor()->setPlainText(editorText);
  m_settings.dataFileTooLarge = tooLarge;
  const Names names;
  QCOMPARE(run(2, names), outcome);
  QCOMPARE(messageTexts(), QStringList({message}));
  if (outcome == RunOutcome::noDataSet) {
    // A run that is refused for want of data must not have touched the pointer or written a file,
    // so the comparison with velmora-prep is skipped.
    QVERIFY(Pointer::changes().isEmpty());
    QCOMPARE(filesIn(m_directory->path(), {"data.dat"}).size(), 0);
    return;
  }
  QTemporaryDir expected;
  QCOMPARE(filesIn(m_directory->path(), {"data.dat"}),
           commandLineFiles(dataPath(), 2, names, 0, expected.path() + "/"));
  // The run must leave the editor's text as it was, even where it differs from the file.
  QCOMPARE(editor()->toPlainText(), editorText);
}

void TestOutputFilesDialog::runsEqualTheCommandLine_data() {
  QTest::addColumn<QString>("example");
  QTest::addColumn<int>("level");
  QTest::addColumn<int>("measure");
  QTest::addColumn<QString>("fingerprintFile");
  QTest::newRow("2-level, Excoffier, fingerprint file") << "two_level.dat" << 2 << 0 << "prints.txt";
  QTest::newRow("2-level, simple matching") << "two_level.dat" << 2 << 2 << "";
  QTest::newRow("3-level, Huff, fingerprint file") << "three_level.dat" << 3 << 1 << "f";
  QTest::newRow("3-level, Excoffier") << "three_level.dat" << 3 << 0 << "";
}

void TestOutputFilesDialog::runsEqualTheCommandLine() {
  QFETCH(QString, example);
  QFETCH(int, level);
  QFETCH(int, measure);
  QFETCH(QString, fingerprintFile);
  loadDataSet(readFile(VELMORA_SOURCE_DIR "/examples/" + example));
  const QString caption = m_window->windowTitle();
  // The names stay within the limits, with a population name of five characters and the
  // fingerprint name from the row. The same object goes to the desktop run and to velmora-prep.
  const Names names{"dist.dis", "group.grp", "popul", fingerprintFile};
  QCOMPARE(run(level, names, measure), RunOutcome::completed);
  QCOMPARE(messageTexts(), QStringList({messages::filesCreated}));
  // The pointer turns busy once and back once, and the busy change is recorded over the dialog and
  // not over the main window.
  QCOMPARE(pointerChanges(), QStringList({"busy", "arrow"}));
  QCOMPARE(Pointer::changes().first().over, "outputFilesDialog");

  QTemporaryDir expectedDirectory;
  const QMap<QString, QByteArray> expected =
      commandLineFiles(dataPath(), level, names, measure, expectedDirectory.path() + "/");
  // An empty map from a failed velmora-prep is caught here with a clear message. The next check
  // ties the fingerprint file to the name given: with an empty name the map holds no such key.
  QVERIFY(expected.contains("dist.dis"));
  QCOMPARE(expected.contains(fingerprintFile), !fingerprintFile.isEmpty());
  // Both maps must hold the same names and the same bytes, so an extra file left by the desktop
  // run fails as surely as a wrong one.
  QCOMPARE(filesIn(m_directory->path(), {"data.dat"}), expected);
  QCOMPARE(m_window->windowTitle(), caption);
}

void TestOutputFilesDialog::statusLines() {
  // two_level.dat: 15 individuals, 14 fingerprints (two individuals of population 2 are alike).
  loadDataSet(readFile(VELMORA_SOURCE_DIR "/examples/two_level.dat"));
  PaintRecorder recorder;
  QStringList afterRun;
  inDialog(2, [&](OutputFilesDialog& dialog) {
    // Watching starts after the window has been shown, so that the painting of the freshly opened
    // dialog does not mix with that of the run.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    recorder.watch(dialog);
    typeNames(dialog, Names());
    startButton(dialog)->click();
    // Both captions are copied inside the steps, right after click() has returned from the run,
    // because the dialog no longer exists once inDialog is done.
    afterRun = {stageCaption(dialog)->text(), rowCaption(dialog)->text()};
  });
  QCOMPARE(recorder.stages(), QStringList({"Reading Data", "Extracting fingerprints", "Calculating distance coefficients",
                                           "Writing Files"}));
  // What the row caption showed under each stage, the last row of each pass included.
  QMap<QString, QStringList> rows;
  QString stage;
  // Sorts the row texts by the stage that was painted last before them, and drops a text that
  // repeats the one before. The map then tells which rows were seen during which stage.
  for (const PaintRecorder::Paint& paint : recorder.paints) {
    if (paint.stage) {
      stage = paint.text;
    } else if (rows[stage].isEmpty() || rows[stage].last() != paint.text) {
      rows[stage].append(paint.text);
    }
  }
  // contains() is used because the [] operator would insert an empty entry for a missing stage and
  // make later checks of this kind pass or fail wrongly.
  QVERIFY(!rows.contains("Reading Data"));
  // The row caption is painted empty first, then counts the individuals, so this pass ends at "Row
  // 15". The distance pass counts fingerprints, and since two individuals are alike it ends at
  // "Row 14".
  QCOMPARE(rows["Extracting fingerprints"].first(), "");
  QCOMPARE(rows["Extracting fingerprints"].last(), "Row 15");
  // The last fingerprint's row, then emptied before the last stage is named.
  QCOMPARE(rows["Calculating distance coefficients"].mid(rows["Calculating distance coefficients"].size() - 2),
           QStringList({"Row 14", ""}));
  QVERIFY(!rows.contains("Writing Files"));
  QCOMPARE(afterRun, QStringList({"Writing Files", ""}));
}

void TestOutputFilesDialog::rowCaptionDrawingIsCoalesced() {
  // 3000 rows, told twice in the extraction and once in the distances, and
  // files large enough for the engine's parallel writing.
  loadDataSet(randomDataSet(3000, 60, 7));
  PaintRecorder recorder;
  QElapsedTimer clock;
  qint64 elapsed = 0;
  inDialog(2, [&](OutputFilesDialog& dialog) {
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    recorder.watch(dialog);
    typeNames(dialog, Names());
    // The clock covers just the run, because the bound below allows row paints in proportion to
    // that time.
    clock.start();
    startButton(dialog)->click();
    elapsed = clock.elapsed();
  });
  QCOMPARE(messageTexts(), QStringList({messages::filesCreated}));
  qsizetype rowPaints = 0;
  QString lastRow;
  for (const PaintRecorder::Paint& paint : recorder.paints) {
    if (paint.stage) continue;
    ++rowPaints;
    // Empty texts are counted as paints but not remembered, as the caption is emptied at the end
    // and would hide the last row shown.
    if (!paint.text.isEmpty()) lastRow = paint.text;
  }
  QCOMPARE(lastRow, "Row 3000");
  // A distance file of 4.5 million distances, written by several threads, equals the command line's.
  QTemporaryDir expected;
  // 3000 fingerprints give 3000 * 2999 / 2 = 4,498,500 pairs. The comparison by bytes would show
  // any block written out of order.
  QCOMPARE(filesIn(m_directory->path(), {"data.dat"}),
           commandLineFiles(dataPath(), 2, Names(), 0, expected.path() + "/"));
  // One drawing per interval, plus the first of each stage, the ends of the
  // three passes and the two emptyings.
  const qsizetype bound = elapsed / velmora::ui::DialogRunHost::rowDrawInterval.count() + 1 + 8;
  QVERIFY2(rowPaints <= bound, qPrintable(QString("%1 row paints in %2 ms").arg(rowPaints).arg(elapsed)));
}

void TestOutputFilesDialog::failedRuns_data() {
  QTest::addColumn<QString>("failure");
  QTest::addColumn<RunOutcome>("outcome");
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("where");  // a part of what the box says went wrong
  // A wrong marker state has an outcome and a message of its own. The other rows share the general
  // error, and the text below the message is what tells them apart.
  QTest::newRow("bad marker state") << "marker" << RunOutcome::markerCodeError << messages::markerCode
                                    << "matches neither the presence code";
  QTest::newRow("a word in the data") << "word" << RunOutcome::generalError << messages::generalError
                                      << "is not a number";
  QTest::newRow("a population above the limit") << "limit" << RunOutcome::generalError << messages::generalError
                                                << "above 255";
  QTest::newRow("missing data file") << "missing" << RunOutcome::generalError << messages::generalError
                                     << "cannot open";
  QTest::newRow("output directory below a file") << "unwritable" << RunOutcome::generalError << messages::generalError
                                                 << "cannot create";
  QTest::newRow("empty distance file name") << "emptyName" << RunOutcome::generalError << messages::generalError
                                            << "it names a directory";
}

void TestOutputFilesDialog::failedRuns() {
  QFETCH(QString, failure);
  QFETCH(RunOutcome, outcome);
  QFETCH(QString, message);
  QFETCH(QString, where);
  const QByteArray good = readFile(VELMORA_SOURCE_DIR "/examples/two_level.dat");
  loadDataSet(good);
  Names names;
  if (failure == "marker" || failure == "word" || failure == "limit") {
    QByteArray bad = good;
    const QByteArray record = "3 0 1 0 0 0 0 0 1 0 0";
    // The replacement below does nothing if the record is not in the example file, and the run
    // would then succeed. This check says so at once if the example is changed.
    QVERIFY(bad.contains(record));
    // The record is population 3 followed by ten states. The first two variants put a 2 or an x in
    // place of marker 5. The third keeps the states and raises the population to 300, above the
    // limit of 255.
    bad.replace(record, failure == "marker" ? "3 0 1 0 0 2 0 0 1 0 0"
                        : failure == "word" ? "3 0 1 0 0 x 0 0 1 0 0"
                                            : "300 0 1 0 0 0 0 0 1 0 0");
    // Only the file is spoiled, while the editor keeps the good text. The failure therefore also
    // shows that the run reads from disk.
    writeFile(dataPath(), bad);
  } else if (failure == "missing") {
    QFile::remove(dataPath());
  } else if (failure == "unwritable") {
    // Makes a plain file and asks for a directory beneath it, which no file system can create.
    // This fails for any user, where a directory without write permission would not stop an
    // administrator.
    writeFile(m_directory->filePath("plain"), "a file, not a directory");
    m_settings.outputDirectory = m_directory->filePath("plain") + "/out/";
  } else if (failure == "emptyName") {
    // The dialog's name tests let an empty name through, unlike the default "*.dis". The failure
    // comes later, when the output path turns out to be just the directory.
    names.distance = "";
  }
  // A copy, not a reference, since the run could change m_settings itself. The fields are compared
  // one by one below.
  velmora::ui::SharedSettings before = m_settings;
  before.twoLevelAnalysis = true;  // what "2-Level" sets
  const QString caption = m_window->windowTitle();
  const QStringList recent = velmora::testing::recentFiles(m_window.get());
  const QByteArray onDisk = readFile(dataPath());
  const QString editorText = editor()->toPlainText();

  QCOMPARE(run(2, names), outcome);
  QCOMPARE(messageTexts(), QStringList({message}));
  // The fixed sentence keeps its words; below it, what went wrong and where,
  // as velmora-prep says it for the same file.
  const QString informative = MessageBox::shown().constFirst().informativeText;
  // The expected part guards against both programs giving the same but wrong explanation. The next
  // line then demands the whole text, word for word, from a velmora-prep run on the same file and
  // output directory.
  QVERIFY2(informative.contains(where), qPrintable(informative));
  QCOMPARE(informative, commandLineWhere(dataPath(), names, m_settings.outputDirectory));
  QCOMPARE(pointerChanges(), QStringList({"busy", "arrow"}));
  // No file may be left half written. velmora-prep has just failed on the same output directory,
  // so its leftovers would be found as well. "plain" is skipped because the case made it.
  QCOMPARE(filesIn(m_directory->path(), {"data.dat", "plain"}).size(), 0);
  // The main window and the settings are as they were.
  const velmora::ui::SharedSettings& after = m_settings;
  QCOMPARE(after.dataFilePath, before.dataFilePath);
  QCOMPARE(after.outputDirectory, before.outputDirectory);
  QCOMPARE(after.dataFileTooLarge, before.dataFileTooLarge);
  QCOMPARE(after.twoLevelAnalysis, before.twoLevelAnalysis);
  QCOMPARE(editor()->toPlainText(), editorText);
  QCOMPARE(m_window->windowTitle(), caption);
  QCOMPARE(velmora::testing::recentFiles(m_window.get()), recent);
  QCOMPARE(readFile(dataPath()), onDisk);

  // Corrected, the next run succeeds: the failed one left nothing open.
  writeFile(dataPath(), good);
  m_settings.outputDirectory = m_directory->path() + "/";
  MessageBox::clearTestState();
  QCOMPARE(run(2, Names()), RunOutcome::completed);
  QCOMPARE(messageTexts(), QStringList({messages::filesCreated}));
}

void TestOutputFilesDialog::staleRunQuestion_data() {
  QTest::addColumn<QString>("document");  // loaded, untitled, savedAs (typed after New, saved into sub/ before Start)
  QTest::addColumn<QString>("answer");    // none: no question expected; yes, no, cancel; yes-saveas-cancel
  QTest::addColumn<QString>("population");  // the generic population name typed (empty: a name test fails)
  QTest::addColumn<bool>("emptied");        // the edit empties the editor (the data test fails)
  QTest::addColumn<RunOutcome>("outcome");
  QTest::newRow("loaded file, nothing changed") << "loaded" << "none" << "pop" << false << RunOutcome::completed;
  QTest::newRow("loaded file, Cancel") << "loaded" << "cancel" << "pop" << false << RunOutcome::declined;
  QTest::newRow("loaded file, No: the file as saved") << "loaded" << "no" << "pop" << false << RunOutcome::completed;
  QTest::newRow("loaded file, Yes: saved, then read") << "loaded" << "yes" << "pop" << false << RunOutcome::completed;
  QTest::newRow("Untitled, Yes: Save As into another folder") << "untitled" << "yes" << "pop" << false
                                                             << RunOutcome::completed;
  QTest::newRow("Untitled, Yes, Save As cancelled") << "untitled" << "yes-saveas-cancel" << "pop" << false
                                                   << RunOutcome::declined;
  QTest::newRow("saved with Save As into another folder first") << "savedAs" << "none" << "pop" << false
                                                                << RunOutcome::completed;
  QTest::newRow("a name test speaks first") << "loaded" << "none" << "" << false << RunOutcome::nameRejected;
  QTest::newRow("the data test speaks first") << "loaded" << "none" << "pop" << true << RunOutcome::noDataSet;
}

// With unsaved changes, Start asks before the run reads the file on disk:
// Cancel keeps the dialog open and reads nothing, No runs on the file as
// saved, Yes saves first; the run always writes beside the file it reads.
void TestOutputFilesDialog::staleRunQuestion() {
  QFETCH(QString, document);
  QFETCH(QString, answer);
  QFETCH(QString, population);
  QFETCH(bool, emptied);
  QFETCH(RunOutcome, outcome);
  const QByteArray original = readFile(VELMORA_SOURCE_DIR "/examples/two_level.dat");
  // Twenty rows of twelve markers, still distinct because 20 fits into the states that spell the
  // row's number. The line ends become plain newlines, the form the editor's text has.
  const QByteArray edited = randomDataSet(20, 12, 3).replace("\r\n", "\n");
  const QString otherFolder = m_directory->filePath("sub");
  QVERIFY(QDir().mkpath(otherFolder));
  const QString savedAs = otherFolder + "/edited.dat";

  // Opened as the user opens it, so that the editor's text belongs to the file.
  writeFile(dataPath(), original);
  velmora::ui::FileDialog::queuePath(dataPath());
  velmora::testing::trigger(m_window.get(), "openAction");
  QCOMPARE(m_window->windowTitle(), "VELMORA: " + dataPath());
  if (document != "loaded") {
    velmora::testing::trigger(m_window.get(), "newAction");
    QCOMPARE(m_settings.dataFilePath, "Untitled");
  }
  // The editor is changed in all rows except those with a loaded file, no expected question and no
  // emptying. The edit goes through typeOver so that it counts as unsaved.
  if (document != "loaded" || answer != "none" || emptied) typeOver(editor(), emptied ? QString() : QString(edited));
  if (document == "savedAs") {
    velmora::ui::FileDialog::queuePath(savedAs);
    velmora::testing::trigger(m_window.get(), "saveAsAction");
    // Saving has to clear the mark for unsaved changes in the title. If it stayed, Start would ask
    // a question that this row does not expect.
    QVERIFY(!m_window->windowTitle().endsWith(" *"));
  }
  // Read before Start, because the question names the file as it stands then. After Yes on a new
  // document, Save As changes the path from "Untitled" to the saved file.
  const QString runsOn = m_settings.dataFilePath;
  // Clears what opening and saving recorded, and does it before the answers are queued, so that
  // the messages compared below are those of Start.
  MessageBox::clearTestState();
  if (answer == "yes" || answer == "yes-saveas-cancel") MessageBox::queueAnswer(MessageBox::Answer::yes);
  if (answer == "no") MessageBox::queueAnswer(MessageBox::Answer::no);
  if (answer == "cancel") MessageBox::queueAnswer(MessageBox::Answer::cancel);
  // An untitled document has no path to save to, so Yes leads to the Save As dialog, which takes
  // its answer from this queue. For a loaded file Yes saves straight to its path and nothing is
  // queued.
  if (document == "untitled" && answer == "yes") velmora::ui::FileDialog::queuePath(savedAs);
  if (answer == "yes-saveas-cancel") velmora::ui::FileDialog::queueCancel();

  const Names names{"a.dis", "a.grp", population, ""};
  std::optional<RunOutcome> ended;
  bool stayedOpen = false;
  QStringList fieldsAfter;
  inDialog(2, [&](OutputFilesDialog& dialog) {
    typeNames(dialog, names);
    ended = pressStart(dialog);
    // inDialog cancels a dialog that is still open, so whether it stayed open has to be noted
    // before the steps end.
    stayedOpen = dialog.isVisible();
    fieldsAfter = {distanceFileField(dialog)->text(), populationNameField(dialog)->text()};
  });
  QCOMPARE(ended, outcome);

  // The list is built in the order the user would see: a refusal by the name test or the data
  // test, then the question, then the completion message. A declined run ends with the question.
  QStringList expected;
  if (outcome == RunOutcome::nameRejected) expected.append(messages::populationNameMissing);
  if (outcome == RunOutcome::noDataSet) expected.append(messages::noDataSet);
  if (answer != "none") {
    expected.append("The editor holds changes that are not saved. The run reads the data file " + runsOn +
                    " on disk. Save the changes first?");
  }
  if (outcome == RunOutcome::completed) expected.append(messages::filesCreated);
  QCOMPARE(messageTexts(), expected);
  if (answer != "none") QCOMPARE(MessageBox::shown().constFirst().buttons, MessageBox::Buttons::yesNoCancel);

  if (outcome == RunOutcome::declined) {
    // Back in the dialog as after a name test; nothing read, nothing written.
    QVERIFY(stayedOpen);
    QCOMPARE(fieldsAfter, QStringList({"a.dis", population}));
    // The pointer never changed, so the run did not begin, and neither folder holds an output
    // file. The title still ends in the mark for unsaved changes, and the data file has its
    // original bytes.
    QVERIFY(Pointer::changes().isEmpty());
    QCOMPARE(filesIn(m_directory->path(), {"data.dat"}).size(), 0);
    QCOMPARE(filesIn(otherFolder).size(), 0);
    QVERIFY(m_window->windowTitle().endsWith(" *"));
    QCOMPARE(readFile(dataPath()), original);
    return;
  }
  if (outcome != RunOutcome::completed) return;

  // The run read the file it names now, and wrote beside it.
  const bool readsEdits = answer == "yes" || document == "savedAs";
  const QString readFrom = document == "loaded" ? dataPath() : savedAs;
  QCOMPARE(m_settings.dataFilePath, readFrom);
  // For a document saved into "sub", the output directory has moved there with it. Had it stayed
  // at the folder of the file opened first, the outputs would land beside the wrong data set.
  QCOMPARE(m_settings.outputDirectory, QFileInfo(readFrom).absolutePath() + "/");
  // Saving turns each newline into a carriage return and newline and adds one more line end after
  // the text. `edited` already ends in a newline, so the saved file ends in two line ends.
  QCOMPARE(readFile(readFrom), readsEdits ? QByteArray(edited).replace("\n", "\r\n") + "\r\n" : original);
  QTemporaryDir expectedDirectory;
  const QMap<QString, QByteArray> expectedFiles =
      commandLineFiles(readFrom, 2, names, 0, expectedDirectory.path() + "/");
  QVERIFY(!expectedFiles.isEmpty());
  // The folder is the one of the file that was read, and either of the two data file names may be
  // in it, so both are left out of the comparison.
  QCOMPARE(filesIn(QFileInfo(readFrom).absolutePath(), {"data.dat", "edited.dat"}), expectedFiles);
  if (document != "loaded") QCOMPARE(filesIn(m_directory->path(), {"data.dat"}).size(), 0);
  // Answered No, the changes are still there, still unsaved.
  QCOMPARE(m_window->windowTitle().endsWith(" *"), answer == "no");
}

// What went wrong goes under the fixed sentence, whatever the failure, paths
// in the file system's encoding included.
void TestOutputFilesDialog::everyFailureKindSaysWhatWentWrong_data() {
  // The kind travels as an int because ErrorKind is not declared as a meta type here. The case
  // casts it back before it builds the error.
  QTest::addColumn<int>("kind");
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("where");
  using velmora::ErrorKind;
  QTest::newRow("marker code") << int(ErrorKind::markerCode) << messages::markerCode
                               << "line 5, record 3, marker 3: 2 matches neither code";
  QTest::newRow("malformed input") << int(ErrorKind::malformedInput) << messages::generalError
                                   << R"(line 7: "x" is not a number)";
  QTest::newRow("limit exceeded") << int(ErrorKind::limitExceeded) << messages::generalError
                                  << "N is 40000, above the limit of 32767 individuals";
  // The accented letter tests the encoding. The case turns the text into the file system's bytes,
  // and the box has to decode them back to the same characters.
  QTest::newRow("cannot open") << int(ErrorKind::cannotOpen) << messages::generalError
                               << QString::fromUtf8("cannot open /home/ana/données.dat: No such file or directory");
  QTest::newRow("cannot write") << int(ErrorKind::cannotWrite) << messages::generalError
                                << "cannot create /usr/share/doc/a.dis: Permission denied";
  QTest::newRow("out of memory") << int(ErrorKind::outOfMemory) << messages::generalError
                                 << "not enough memory for the run's tables";
}

void TestOutputFilesDialog::everyFailureKindSaysWhatWentWrong() {
  QFETCH(int, kind);
  QFETCH(QString, message);
  QFETCH(QString, where);
  // The dialog is built without being shown and no run takes place, so each kind of failure can be
  // tried without having to provoke it. The host refers to the dialog and is declared after it, so
  // it is destroyed first.
  OutputFilesDialog dialog({}, m_window.get());
  velmora::ui::DialogRunHost host(dialog, {});
  host.showFailure(message.toStdString(),
                   velmora::EngineError(velmora::ErrorKind(kind), QFile::encodeName(where).toStdString()));
  QCOMPARE(MessageBox::shown().size(), 1);
  const MessageBox::Shown box = MessageBox::shown().constFirst();
  QCOMPARE(box.text, message);
  QCOMPARE(box.informativeText, where);
  QCOMPARE(box.title, "VELMORA");
  QCOMPARE(box.buttons, MessageBox::Buttons::ok);
  QCOMPARE(box.icon, MessageBox::Icon::none);
}

void TestOutputFilesDialog::aPlainNextStepFollowsInTheMenusWords_data() {
  using Kind = velmora::NextStep::Kind;
  QTest::addColumn<int>("kind");
  // The state is a number that the sentence quotes. In this table the row for the missing code
  // uses it, where 9 appears twice in the expected text, and the other rows pass 0.
  QTest::addColumn<int>("state");
  QTest::addColumn<QString>("next");
  QTest::newRow("none") << int(Kind::none) << 0 << "";
  QTest::newRow("keep more markers") << int(Kind::keepMoreMarkers) << 0
                                     << "To keep more markers, allow a larger share of missing states in Make files > "
                                        "Missing Data...";
  QTest::newRow("a missing code") << int(Kind::giveMissingCode) << 9
                                  << "If 9 marks a missing state, give 9 as the missing-value code in Make files > "
                                     "Missing Data...";
  QTest::newRow("three levels") << int(Kind::tryThreeLevels) << 0
                                << "Each record line holds a region, a population and the states: choose Make files "
                                   "> 3-Level.";
  QTest::newRow("two levels") << int(Kind::tryTwoLevels) << 0
                              << "Each record line holds a population and the states: choose Make files > 2-Level.";
}

void TestOutputFilesDialog::aPlainNextStepFollowsInTheMenusWords() {
  QFETCH(int, kind);
  QFETCH(int, state);
  QFETCH(QString, next);
  OutputFilesDialog dialog({}, m_window.get());
  velmora::ui::DialogRunHost host(dialog, {});
  const QString where = "line 3, record 1, marker 2: 9 matches neither the presence code 1 nor the absence code 0";
  // The error carries the next step as a kind and a number, and the host turns it into a sentence
  // in the menus' words.
  host.showFailure(messages::markerCode,
                   velmora::EngineError(velmora::ErrorKind::markerCode, where.toStdString(),
                                        {velmora::NextStep::Kind(kind), state}));
  QCOMPARE(MessageBox::shown().size(), 1);
  // The next step follows on a new line below what went wrong. Without one the text must be
  // exactly `where`, with no empty line at its end.
  QCOMPARE(MessageBox::shown().constFirst().informativeText, next.isEmpty() ? where : where + "\n" + next);
}

void TestOutputFilesDialog::notesFollowTheCompletionMessage() {
  OutputFilesDialog dialog({}, m_window.get());
  velmora::ui::DialogRunHost host(dialog, {});
  // Calls the host in this order: the dialog is closed, success is announced, then the note
  // follows. The boxes are recorded in the order shown, so the comparison fixes that the note
  // comes second and that the host puts "Note: " before it.
  host.closeDialog();
  host.showSuccess(messages::filesCreated);
  host.showNote("line 18 onwards looks like more records than the 15 the header gives");
  QCOMPARE(messageTexts(), QStringList({messages::filesCreated,
                                        "Note: line 18 onwards looks like more records than the 15 the header gives"}));
  const MessageBox::Shown note = MessageBox::shown().constLast();
  QCOMPARE(note.title, "VELMORA");
  QCOMPARE(note.buttons, MessageBox::Buttons::ok);
}

// Supplies main with a QApplication and runs the slots of the class. The generated moc file is
// included below because the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestOutputFilesDialog)
#include "test_output_files_dialog.moc"
