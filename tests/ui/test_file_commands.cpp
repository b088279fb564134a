// SPDX-License-Identifier: GPL-3.0-or-later
// The File commands of the main window, driven through their menu items with
// the file dialogs and message boxes answered by the test seam: captions, the
// shared settings, the Close item, the recent-files list, the messages and the
// bytes on disk after each scenario; and unsaved changes, marked in the
// caption and asked about, with each answer, before every command that would
// lose them.

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTimer>
#include <QtTest>

#include "ui/help/about_box.h"
#include "ui/platform/close_reason.h"
#include "ui/main/data_set_editor.h"
#include "ui/platform/file_dialog.h"
#include "ui/main/main_window.h"
#include "ui/platform/message_box.h"
#include "ui/platform/program_exit.h"
#include "ui/main/shared_settings.h"
#include "widget_lookup.h"

using velmora::testing::child;
using velmora::testing::trigger;
using velmora::ui::AboutBox;
using velmora::ui::CloseReason;
using velmora::ui::DataSetEditor;
using velmora::ui::FileDialog;
using velmora::ui::MainWindow;
using velmora::ui::MessageBox;

namespace {

constexpr qint64 testCapacity = 64;
// Three lines of 9 bytes with CR LF on disk. The editor holds the same text with plain line feeds,
// so rows compare its text and the file's bytes separately.
const QByteArray smallData = "2 3 1 0\r\n1 1 0 1\r\n1 2 1 1\r\n";

// The messages the File commands show, by short name; "saveChanges NAME" is
// the question before unsaved changes would be lost.
MessageBox::Shown expectedMessage(const QString& name) {
  using B = MessageBox::Buttons;
  using I = MessageBox::Icon;
  if (name == "overwrite") return {"Overwrite existing file?", "VELMORA", B::yesNo, I::none, {}};
  if (name == "saveFailure")
    return {"Error occurred trying to close file, please retry.", "VELMORA", B::ok, I::exclamation, {}};
  if (name == "openFailure")
    return {"Error encountered while trying to open file, please retry.", "Text Editor", B::ok,
            I::exclamation, {}};
  if (name == "tooLarge")
    return {"This data file is too large to display within VELMORA'S text editor.  It can, "
            "however, still be analyzed with this program.",
            "VELMORA", B::ok, I::none, {}};
  if (name == "tooLargeRefused")
    return {"This data file is too large to display within VELMORA'S text editor, so the "
            "editor's text has not been saved over it.",
            "VELMORA", B::ok, I::exclamation, {}};
  // section(' ', 1) returns everything after the first space, so a path that contains spaces stays
  // whole.
  if (name.startsWith("saveChanges "))
    return {"Save changes to " + name.section(' ', 1) + "?", "VELMORA", B::yesNoCancel, I::exclamation, {}};
  // qFatal() ends the run, so a misspelled name in a table cannot pass as an empty message.
  qFatal("unknown message %s", qPrintable(name));
}

// Replaces the editor's whole text with `text` as typing over a selection of
// everything does: an edit, unlike loading a text.
void typeOver(DataSetEditor* editor, const QString& text) {
  QTextCursor cursor = editor->textCursor();
  // Replacing the selection through the cursor marks the document as modified, which the " *" in
  // the caption depends on; setPlainText() would reset that mark.
  cursor.select(QTextCursor::Document);
  cursor.insertText(text);
  editor->setTextCursor(cursor);
}

// Turns a box into one line of text, so that a failed comparison of lists prints something
// readable. Title, text, buttons and icon are compared; the last member set in expectedMessage()
// is not.
QString describe(const MessageBox::Shown& box) {
  return QStringLiteral("%1 | %2 | buttons %3 | icon %4")
      .arg(box.title, box.text)
      .arg(static_cast<int>(box.buttons))
      .arg(static_cast<int>(box.icon));
}

// A file that cannot be opened reads as "<missing>", which lets a row expect in the same column
// that a file was not created.
QByteArray readAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "<missing>";
  return file.readAll();
}

}  // namespace

// Most of the checks are tables. A scenario row is a list of step strings that runStep() turns
// into queued dialog answers and menu triggers, followed by the state expected at the end;
// unsavedChangesAreAskedAbout() combines commands, documents and answers in the same way. Each
// test writes its own files with writeFixture() into a temporary folder and points
// programDirectory there before it builds the window. Answers must be queued before the command
// that asks for them, because the command runs its dialogs before trigger() returns.
class TestFileCommands : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void scenarios_data();
  void scenarios();
  void dialogsShareOneFileNameAndFilter();
  void allFilesShowsNamesWithoutDot();
  void filterLabelsShowUnchanged();
  void realDialogStartsFromTheLastPath();
  void captionMarksUnsavedChanges();
  void unsavedChangesAreAskedAbout_data();
  void unsavedChangesAreAskedAbout();

 private:
  void writeFixture(const QString& dir);
  void runStep(MainWindow& window, const QString& dir, const QString& step);

  // Shared with the window under test, which writes its paths and flags here; the tests read them
  // back from this object.
  velmora::ui::SharedSettings m_settings;
  // Working directory before the first test; showing a window changes it.
  QString m_startDirectory;
  int m_ended = 0;  // how often the program was ended
};

void TestFileCommands::initTestCase() {
  MessageBox::setTestMode(true);
  FileDialog::setTestMode(true);
  // Counts instead of quitting, so a test can go on to check the window after a command that ends
  // the program.
  velmora::ui::setEndProgramHandler([this] { ++m_ended; });
  m_startDirectory = QDir::currentPath();
}

void TestFileCommands::init() {
  // Settings, counter and both queues start empty, so an answer that one row left unused cannot
  // answer a question in the next.
  m_settings = {};
  m_ended = 0;
  MessageBox::clearTestState();
  FileDialog::clearTestState();
}

// The working directory may be inside a temporary folder that was removed when the test function
// returned, so go back to the one recorded at the start.
void TestFileCommands::cleanup() { QDir::setCurrent(m_startDirectory); }

void TestFileCommands::writeFixture(const QString& dir) {
  // A failed QVERIFY here returns from the lambda only; the test is marked as failed, but the
  // remaining files are still written.
  auto write = [&](const QString& name, const QByteArray& bytes) {
    QFile file(dir + "/" + name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  };
  QVERIFY(QDir(dir).mkpath("folder"));
  // Must exist before sub/inner.txt is written, since opening a file for writing does not create
  // its folder.
  QVERIFY(QDir(dir).mkpath("sub"));
  write("small.txt", smallData);
  write("empty.dat", "");
  write("README", "1 1 1 0\r\n");
  // The two sides of the limit: a file of exactly the capacity loads, one byte more is too large.
  write("exact.txt", QByteArray(testCapacity, '1'));
  write("big.txt", QByteArray(testCapacity + 1, '1'));
  write("existing.txt", "keep\r\n");
  write(".hidden", "keep\r\n");
  write("sub/inner.txt", "inner\r\n");
}

// One step of a scenario; "$D/" names a fixture file in the scenario's folder.
void TestFileCommands::runStep(MainWindow& window, const QString& dir, const QString& step) {
  // Split at the first space only: "type 1 2" gives the verb "type" and the argument "1 2", and
  // "close" gives an empty argument.
  const QString verb = step.section(' ', 0, 0);
  const QString argument = step.section(' ', 1);
  // An argument with a leading slash is used as it stands, which lets a row name a file in the
  // root folder; others are relative to the scenario's folder.
  const QString path = argument.startsWith('/') ? argument : dir + "/" + argument;
  auto trigger = [&](const QString& name) { velmora::testing::trigger(&window, name); };
  if (verb == "open") {
    // Queued first, because the dialog opens and takes its answer while the action is being
    // triggered.
    FileDialog::queuePath(path);
    trigger("openAction");
  } else if (verb == "open-cancel") {
    FileDialog::queueCancel();
    trigger("openAction");
  } else if (verb == "saveas") {
    FileDialog::queuePath(path);
    trigger("saveAsAction");
  } else if (verb == "saveas-cancel") {
    FileDialog::queueCancel();
    trigger("saveAsAction");
  } else if (verb == "new") {
    trigger("newAction");
  } else if (verb == "close") {
    trigger("closeAction");
  } else if (verb == "recent") {
    // "recent 2" triggers recentFileAction2; the entries are numbered from 1.
    trigger("recentFileAction" + argument);
  } else if (verb == "type") {
    typeOver(child<DataSetEditor>(&window, "dataSetEditor"), argument);
  } else if (verb == "yes") {
    // Only queues the answer, so "yes", "no" and "cancel" stand before the step that asks the
    // question.
    MessageBox::queueAnswer(MessageBox::Answer::yes);
  } else if (verb == "no") {
    MessageBox::queueAnswer(MessageBox::Answer::no);
  } else if (verb == "cancel") {
    MessageBox::queueAnswer(MessageBox::Answer::cancel);
  } else if (verb == "remove") {
    QVERIFY(QFile::remove(path));
  } else {
    // Returns from runStep() only; scenarios() looks for the failure after each step and stops
    // there.
    QFAIL(qPrintable("unknown step " + step));
  }
}

// Each row must supply its values in the order of these columns. "$D" stands for the scenario's
// folder, whose name is known only at run time, and scenarios() replaces it in the expected paths
// and messages.
void TestFileCommands::scenarios_data() {
  QTest::addColumn<QStringList>("steps");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("dataFilePath");
  QTest::addColumn<QString>("outputDirectory");
  QTest::addColumn<int>("dataFileTooLarge");
  QTest::addColumn<bool>("closeEnabled");
  QTest::addColumn<QStringList>("recent");
  QTest::addColumn<QStringList>("messages");
  QTest::addColumn<QString>("editorText");
  QTest::addColumn<QStringList>("files");  // "name=bytes" checked on disk afterwards

  const QString small = "2 3 1 0\n1 1 0 1\n1 2 1 1\n";
  const QString untitled = "VELMORA: Untitled";
  using L = QStringList;

  QTest::newRow("load") << L{"open small.txt"} << "VELMORA: $D/small.txt" << "$D/small.txt" << "$D/"
                        << 0 << true << L{"$D/small.txt"} << L{} << small
                        << L{"small.txt=" + smallData};
  QTest::newRow("load an empty file") << L{"open empty.dat"} << "VELMORA: $D/empty.dat"
                                      << "$D/empty.dat" << "$D/" << 0 << true << L{"$D/empty.dat"}
                                      << L{} << "" << L{};
  QTest::newRow("load a file of exactly the capacity")
      << L{"open exact.txt"} << "VELMORA: $D/exact.txt" << "$D/exact.txt" << "$D/" << 0 << true
      << L{"$D/exact.txt"} << L{} << QString(testCapacity, '1') << L{};
  // The caption and the recent list stay with small.txt while dataFilePath moves on to big.txt:
  // the file can still be analyzed, though the emptied editor does not show it.
  QTest::newRow("too large after a load")
      << L{"open small.txt", "open big.txt"} << "VELMORA: $D/small.txt" << "$D/big.txt" << "$D/"
      << 1 << true << L{"$D/small.txt"} << L{"tooLarge"} << "" << L{};
  QTest::newRow("too large at first: Close stays disabled")
      << L{"open big.txt"} << untitled << "$D/big.txt" << "$D/" << 1 << false << L{}
      << L{"tooLarge"} << "" << L{};
  // dataFilePath and the editor part here: the path names the file that failed to open, while the
  // text and the caption remain those of small.txt.
  QTest::newRow("failed load keeps the editor")
      << L{"open small.txt", "open missing.txt"} << "VELMORA: $D/small.txt" << "$D/missing.txt"
      << "$D/" << 0 << true << L{"$D/small.txt"} << L{"openFailure"} << small << L{};
  QTest::newRow("a folder cannot be loaded")
      << L{"open folder"} << untitled << "$D/folder" << "$D/" << 0 << false << L{}
      << L{"openFailure"} << "" << L{};
  QTest::newRow("a file in the root has one separator")
      << L{"open /velmora-no-such-file.dat"} << untitled << "/velmora-no-such-file.dat" << "/" << 0
      << false << L{} << L{"openFailure"} << "" << L{};
  // The cancelled dialog sets dataFileTooLarge back to 0 but leaves dataFilePath on big.txt.
  QTest::newRow("cancelled Open resets too large")
      << L{"open big.txt", "open-cancel"} << untitled << "$D/big.txt" << "$D/" << 0 << false << L{}
      << L{"tooLarge"} << "" << L{};
  QTest::newRow("cancelled Save As changes nothing")
      << L{"open small.txt", "saveas-cancel"} << "VELMORA: $D/small.txt" << "$D/small.txt" << "$D/"
      << 0 << true << L{"$D/small.txt"} << L{} << small << L{"small.txt=" + smallData};
  // A run writes beside the file it reads: Save As moves outputDirectory too.
  QTest::newRow("Save As a new file")
      << L{"type 1 2\n3 4", "saveas new.txt"} << "VELMORA: $D/new.txt" << "$D/new.txt" << "$D/" << 0
      << false << L{} << L{} << "1 2\n3 4" << L{"new.txt=1 2\r\n3 4\r\n"};
  QTest::newRow("Save As into another folder after a load")
      << L{"open small.txt", "type 7", "saveas sub/seven.dat"} << "VELMORA: $D/sub/seven.dat"
      << "$D/sub/seven.dat" << "$D/sub/" << 0 << true << L{"$D/small.txt"} << L{} << "7"
      << L{"sub/seven.dat=7\r\n", "small.txt=" + smallData};
  // Refusing to overwrite keeps the file and the unsaved mark, yet dataFilePath already names the
  // chosen file.
  QTest::newRow("Save As onto a file, No")
      << L{"type x", "no", "saveas existing.txt"} << untitled + " *" << "$D/existing.txt" << "$D/" << 0
      << false << L{} << L{"overwrite"} << "x" << L{"existing.txt=keep\r\n"};
  QTest::newRow("Save As onto a file, Yes")
      << L{"type x", "yes", "saveas existing.txt"} << "VELMORA: $D/existing.txt"
      << "$D/existing.txt" << "$D/" << 0 << false << L{} << L{"overwrite"} << "x"
      << L{"existing.txt=x\r\n"};
  // No answer is queued, and the row expects the outcome of a No: the file is kept and the text
  // stays unsaved.
  QTest::newRow("Save As onto a dot file asks too")
      << L{"type x", "saveas .hidden"} << untitled + " *" << "$D/.hidden" << "$D/" << 0 << false << L{}
      << L{"overwrite"} << "x" << L{".hidden=keep\r\n"};
  // Both settings take the chosen path although nothing could be written. The caption has no " *"
  // because nothing was typed.
  QTest::newRow("Save As into a missing folder fails")
      << L{"saveas nowhere/x.txt"} << untitled << "$D/nowhere/x.txt" << "$D/nowhere/" << 0 << false << L{}
      << L{"saveFailure"} << "" << L{"nowhere/x.txt=<missing>"};
  QTest::newRow("Close after a load, Yes")
      << L{"open small.txt", "type 9 9", "yes", "close"} << untitled << "$D/small.txt" << "$D/" << 0
      << false << L{"$D/small.txt"} << L{"overwrite"} << "" << L{"small.txt=9 9\r\n"};
  // No to overwriting does not stop the Close: the editor is emptied, the typed text is dropped
  // and the file keeps its old bytes.
  QTest::newRow("Close after a load, No")
      << L{"open small.txt", "type 9 9", "no", "close"} << untitled << "$D/small.txt" << "$D/" << 0
      << false << L{"$D/small.txt"} << L{"overwrite"} << "" << L{"small.txt=" + smallData};
  // After New the path is the bare name "Untitled", which resolves against the working directory,
  // here the scenario's folder. No such file exists yet, so there is no overwrite question.
  QTest::newRow("Close after New writes Untitled in the working directory")
      << L{"open small.txt", "new", "type 5", "close"} << untitled << "Untitled" << "$D/" << 0
      << false << L{"$D/small.txt"} << L{} << "" << L{"Untitled=5\r\n", "small.txt=" + smallData};
  // The second "close" meets a disabled item: one question is shown, not two. The loaded text
  // already ends in a line break and the save adds another, hence the extra CR LF.
  QTest::newRow("Close is disabled after Close")
      << L{"open small.txt", "yes", "close", "close"} << untitled << "$D/small.txt" << "$D/" << 0
      << false << L{"$D/small.txt"} << L{"overwrite"} << "" << L{"small.txt=" + smallData + "\r\n"};
  // Three rounds of load and save take the file from 27 to 29, 31 and 33 bytes, still below the
  // capacity of 64, so each reload succeeds.
  QTest::newRow("each save adds one line break")
      << L{"open small.txt", "yes", "close", "recent 1", "yes", "close", "recent 1", "yes", "close"}
      << untitled << "$D/small.txt" << "$D/" << 0 << false << L{"$D/small.txt"}
      << L{"overwrite", "overwrite", "overwrite"} << ""
      << L{"small.txt=" + smallData + "\r\n\r\n\r\n"};
  // Loading small.txt again neither adds a second entry nor moves the first, so entry 2 is still
  // empty.dat.
  QTest::newRow("recent entries keep the order of first loads")
      << L{"open small.txt", "open empty.dat", "open small.txt", "recent 2"}
      << "VELMORA: $D/empty.dat" << "$D/empty.dat" << "$D/" << 0 << true
      << L{"$D/small.txt", "$D/empty.dat"} << L{} << "" << L{};
  QTest::newRow("a recent entry takes its own folder")
      << L{"open sub/inner.txt", "open small.txt", "recent 1"} << "VELMORA: $D/sub/inner.txt"
      << "$D/sub/inner.txt" << "$D/sub/" << 0 << true << L{"$D/sub/inner.txt", "$D/small.txt"}
      << L{} << "inner\n" << L{};
  // The failed entry stays in the list and Close stays enabled, but dataFilePath changes from
  // "Untitled" back to the path that could not be opened.
  QTest::newRow("a recent entry whose file is gone")
      << L{"open small.txt", "remove small.txt", "new", "recent 1"} << untitled << "$D/small.txt"
      << "$D/" << 0 << true << L{"$D/small.txt"} << L{"openFailure"} << "" << L{};
  // Unlike a cancelled Open, New leaves dataFileTooLarge at 1.
  QTest::newRow("New keeps too large")
      << L{"open big.txt", "new"} << untitled << "Untitled" << "$D/" << 1 << false << L{}
      << L{"tooLarge"} << "" << L{};
  // The editor is empty after the too large load, so saving it would wipe big.txt. The queued
  // "yes" would approve an overwrite if one were asked; the refusal must come instead of that
  // question, and the 65 bytes must remain.
  QTest::newRow("Close never empties the too large file")
      << L{"open small.txt", "open big.txt", "yes", "close"} << untitled << "$D/big.txt" << "$D/"
      << 1 << false << L{"$D/small.txt"} << L{"tooLarge", "tooLargeRefused"} << ""
      << L{"big.txt=" + QByteArray(testCapacity + 1, '1')};
  QTest::newRow("Save As never empties the too large file")
      << L{"open big.txt", "yes", "saveas big.txt"} << untitled << "$D/big.txt" << "$D/" << 1
      << false << L{} << L{"tooLarge", "tooLargeRefused"} << ""
      << L{"big.txt=" + QByteArray(testCapacity + 1, '1')};
  // The empty editor may be written to a different file; its text is then just the one line break
  // that a save adds.
  QTest::newRow("Save As elsewhere while too large writes")
      << L{"open big.txt", "saveas other.txt"} << "VELMORA: $D/other.txt" << "$D/other.txt" << "$D/"
      << 1 << false << L{} << L{"tooLarge"} << "" << L{"other.txt=\r\n"};
  QTest::newRow("New moves outputDirectory to where Untitled would be read")
      << L{"open sub/inner.txt", "new"} << untitled << "Untitled" << "$D/sub/" << 0 << true
      << L{"$D/sub/inner.txt"} << L{} << "" << L{};
}

void TestFileCommands::scenarios() {
  QFETCH(QStringList, steps);
  QFETCH(QString, caption);
  QFETCH(QString, dataFilePath);
  QFETCH(QString, outputDirectory);
  QFETCH(int, dataFileTooLarge);
  QFETCH(bool, closeEnabled);
  QFETCH(QStringList, recent);
  QFETCH(QStringList, messages);
  QFETCH(QString, editorText);
  QFETCH(QStringList, files);

  // Declared before the window, so the window is destroyed first and the folder is removed after
  // it.
  QTemporaryDir temporary;
  QVERIFY(temporary.isValid());
  // The temporary path can lead through a symbolic link, while the working directory is reported
  // resolved; without the canonical form the comparison of the two below could fail.
  const QString dir = QFileInfo(temporary.path()).canonicalFilePath();
  writeFixture(dir);
  // Takes its text by value, because replace() changes the string it is called on.
  auto expand = [&](QString text) { return text.replace("$D", dir); };

  m_settings.programDirectory = dir;
  MainWindow window(m_settings);
  auto* editor = child<DataSetEditor>(&window, "dataSetEditor");
  // Set before the first load, so that the 64-byte limit applies to every "open" step.
  editor->setCapacity(testCapacity);
  window.show();  // loads the window: the program's directory becomes the working directory
  QCOMPARE(QDir::currentPath(), dir);

  for (const QString& step : steps) {
    runStep(window, dir, step);
    // A check that fails inside runStep() returns from that function only, so the loop must stop
    // by itself.
    if (QTest::currentTestFailed()) return;
  }

  QCOMPARE(m_ended, 0);
  QCOMPARE(window.windowTitle(), expand(caption));
  QCOMPARE(m_settings.dataFilePath, expand(dataFilePath));
  QCOMPARE(m_settings.outputDirectory, expand(outputDirectory));
  QCOMPARE(m_settings.dataFileTooLarge, dataFileTooLarge);
  QCOMPARE(child<QAction>(&window, "closeAction")->isEnabled(), closeEnabled);
  QStringList expectedRecent;
  for (const QString& entry : recent) expectedRecent.append(expand(entry));
  QCOMPARE(velmora::testing::recentFiles(&window), expectedRecent);
  QCOMPARE(child<QAction>(&window, "recentSeparator")->isVisible(), !recent.isEmpty());

  // The whole lists are compared, so a missing box, an extra one or a changed order fails the row.
  QStringList shown, expected;
  for (const MessageBox::Shown& box : MessageBox::shown()) shown.append(describe(box));
  for (const QString& name : messages) expected.append(describe(expectedMessage(expand(name))));
  QCOMPARE(shown, expected);

  QCOMPARE(editor->toPlainText(), editorText);
  for (const QString& file : files) {
    // Name and bytes are split at the first "=", so the bytes may contain that character too.
    const QString name = file.section('=', 0, 0);
    QCOMPARE(readAll(dir + "/" + name), file.section('=', 1).toUtf8());
  }
}

void TestFileCommands::dialogsShareOneFileNameAndFilter() {
  QTemporaryDir temporary;
  QVERIFY(temporary.isValid());
  const QString dir = QFileInfo(temporary.path()).canonicalFilePath();
  writeFixture(dir);
  QVERIFY(QDir(dir).mkpath("sub"));
  m_settings.programDirectory = dir;
  MainWindow window(m_settings);
  window.show();

  // Four dialogs in turn: an Open that returns a path, a cancelled Save As, a Save As that returns
  // a path and a cancelled Open. Each request records what its dialog started with, which comes
  // from the dialogs before it.
  FileDialog::queuePath(dir + "/sub/inner.txt");
  trigger(&window, "openAction");
  FileDialog::queueCancel();
  trigger(&window, "saveAsAction");
  FileDialog::queuePath(dir + "/saved.dat");
  trigger(&window, "saveAsAction");
  FileDialog::queueCancel();
  trigger(&window, "openAction");

  const QString filter = "All Files (*.*)|*.*|Text Files (*.txt)|*.txt|Data Files (*.dat)|*.dat";
  const QList<FileDialog::Request> requests = FileDialog::requests();
  // Checked before the loop, which uses the same index for the four-entry lists of expected
  // values.
  QCOMPARE(requests.size(), 4);
  const QList<std::pair<FileDialog::Kind, QString>> expected = {
      {FileDialog::Kind::open, ""},
      {FileDialog::Kind::saveAs, dir + "/sub/inner.txt"},
      {FileDialog::Kind::saveAs, dir + "/sub/inner.txt"},  // a cancel returns no path
      {FileDialog::Kind::open, dir + "/saved.dat"},
  };
  // The first dialog starts in the program's folder, the later ones in the folder of the last
  // returned path: sub twice, because the cancel changes nothing, then back to the top folder.
  const QStringList directories = {dir, dir + "/sub", dir + "/sub", dir};
  for (int i = 0; i < requests.size(); ++i) {
    QCOMPARE(requests[i].kind, expected[i].first);
    QCOMPARE(requests[i].fileName, expected[i].second);
    QCOMPARE(requests[i].filter, filter);
    // Counted from 1, so 3 is the "Data Files" pair of the filter.
    QCOMPARE(requests[i].filterIndex, 3);
    QCOMPARE(requests[i].directory, directories[i]);
  }
}

void TestFileCommands::allFilesShowsNamesWithoutDot() {
  const QString filter = "All Files (*.*)|*.*|Text Files (*.txt)|*.txt|Data Files (*.dat)|*.dat";
  QTemporaryDir temporary;
  QVERIFY(temporary.isValid());
  writeFixture(temporary.path());
  QDir dir(temporary.path());
  // Lists what a filter would show in the folder itself: QDir::Files leaves out subfolders, and
  // dot files are not listed without QDir::Hidden.
  auto shownBy = [&](int index) {
    return dir.entryList(FileDialog::patternsOf(filter, index), QDir::Files, QDir::Name);
  };
  // Taken literally, "*.*" needs a dot in the name and would miss README, so patternsOf() has to
  // widen it.
  QVERIFY(shownBy(1).contains("README"));
  QVERIFY(shownBy(1).contains("small.txt"));
  // Sorted by name; sub/inner.txt is absent because entryList() does not descend into folders.
  QCOMPARE(shownBy(2), QStringList({"big.txt", "exact.txt", "existing.txt", "small.txt"}));
  QCOMPARE(shownBy(3), QStringList{"empty.dat"});
}

void TestFileCommands::filterLabelsShowUnchanged() {
  const QString filter = "All Files (*.*)|*.*|Text Files (*.txt)|*.txt|Data Files (*.dat)|*.dat";
  QFileDialog dialog;
  // The native dialog has no Qt widgets to inspect. HideNameFilterDetails makes Qt drop a pattern
  // in parentheses from the label, so qtNameFilters() must give a form whose visible "(*.*)"
  // survives.
  dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
  dialog.setNameFilters(FileDialog::qtNameFilters(filter));
  // The object name that Qt's own file dialog gives to its filter list.
  auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
  QVERIFY(types != nullptr);
  QStringList labels;
  for (int i = 0; i < types->count(); ++i) labels.append(types->itemText(i));
  QCOMPARE(labels, QStringList({"All Files (*.*)", "Text Files (*.txt)", "Data Files (*.dat)"}));
}

// The dialog the user sees, not the seam: pre-selected filter, the file-name
// field, the folder it opens in, and "All Files" matching every name.
void TestFileCommands::realDialogStartsFromTheLastPath() {
  QTemporaryDir temporary;
  QVERIFY(temporary.isValid());
  const QString dir = QFileInfo(temporary.path()).canonicalFilePath();
  writeFixture(dir);

  FileDialog fileDialog;
  fileDialog.setFilter("All Files (*.*)|*.*|Text Files (*.txt)|*.txt|Data Files (*.dat)|*.dat");
  fileDialog.setFilterIndex(3);
  // A first dialog returned empty.dat; the working directory has moved on since.
  FileDialog::queuePath(dir + "/empty.dat");
  // Answered by the test queue: this only gives fileDialog a last returned path.
  QVERIFY(fileDialog.showOpen(nullptr).has_value());
  // Now the working directory and the folder of the last path differ, so the directory check below
  // can tell which of them the dialog used.
  QDir::setCurrent(dir + "/sub");

  QString selectedFilter, fileNameField, directory;
  QStringList allFilesPatterns;
  // showOpen() blocks in the dialog's own event loop, so the inspection is scheduled beforehand
  // and runs inside that loop. The variables it fills by reference outlive the call.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    selectedFilter = dialog->selectedNameFilter();
    fileNameField = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
    directory = dialog->directory().absolutePath();
    dialog->selectNameFilter(dialog->nameFilters().constFirst());
    // The file model holds the patterns really applied to the listing, not the label shown to the
    // user.
    allFilesPatterns = dialog->findChild<QFileSystemModel*>()->nameFilters();
    dialog->selectFile(dir + "/README");
    // QFileDialog declares accept() as protected; calling it by name through the meta-object still
    // reaches it and ends the blocked showOpen().
    QMetaObject::invokeMethod(dialog, "accept");
  });
  FileDialog::setTestMode(false);
  const std::optional<QString> chosen = fileDialog.showOpen(nullptr);
  // Back on before the first check, so that a failing comparison cannot leave real dialogs
  // switched on for the following tests.
  FileDialog::setTestMode(true);

  QCOMPARE(selectedFilter, "Data Files (*.dat)");
  QCOMPARE(fileNameField, "empty.dat");
  QCOMPARE(directory, dir);
  QCOMPARE(allFilesPatterns, QStringList{"*"});
  QVERIFY(chosen.has_value());
  QCOMPARE(*chosen, dir + "/README");
  // Choosing a file moves the working directory to its folder, here from sub back to dir.
  QCOMPARE(QDir::currentPath(), dir);
  // The next dialog starts from the path this one returned.
  FileDialog::clearTestState();
  FileDialog::queueCancel();
  QVERIFY(!fileDialog.showOpen(nullptr).has_value());
  QCOMPARE(FileDialog::requests().constFirst().fileName, dir + "/README");
}

// The caption says " *" exactly while the editor holds changes that no load,
// save, New or Close has taken up; a load too large for the editor leaves
// nothing to save.
void TestFileCommands::captionMarksUnsavedChanges() {
  QTemporaryDir temporary;
  QVERIFY(temporary.isValid());
  const QString dir = QFileInfo(temporary.path()).canonicalFilePath();
  writeFixture(dir);
  m_settings.programDirectory = dir;
  MainWindow window(m_settings);
  auto* editor = child<DataSetEditor>(&window, "dataSetEditor");
  editor->setCapacity(testCapacity);
  window.show();

  QStringList captions;
  // Records the caption after a step; the nine calls correspond one by one to the nine captions
  // compared at the end.
  auto note = [&] { captions.append(window.windowTitle().replace(dir, "$D")); };
  note();
  QTest::keyClicks(editor, "1 2");
  note();
  // Characters typed in succession form one undo step, so a single undo() takes back the whole "1
  // 2".
  editor->undo();  // back to the text as it stood: nothing to save
  note();
  FileDialog::queuePath(dir + "/small.txt");
  trigger(&window, "openAction");
  note();
  // The caret goes behind the final line break, so the "3" starts a fourth line; saved.txt then
  // holds smallData followed by "3" and a line break.
  editor->moveCursor(QTextCursor::End);
  QTest::keyClicks(editor, "3");
  note();
  FileDialog::queuePath(dir + "/saved.txt");
  trigger(&window, "saveAsAction");
  note();
  editor->selectAll();
  // The Edit menu has not been opened in this test, so Cut still has its enabled state from
  // start-up.
  trigger(&window, "cutAction");
  note();
  MessageBox::queueAnswer(MessageBox::Answer::no);  // Save changes to saved.txt? No
  FileDialog::queuePath(dir + "/big.txt");
  trigger(&window, "openAction");
  note();
  trigger(&window, "newAction");  // nothing to ask about after the too-large load
  note();

  QCOMPARE(captions, QStringList({"VELMORA: Untitled", "VELMORA: Untitled *", "VELMORA: Untitled",
                                  "VELMORA: $D/small.txt", "VELMORA: $D/small.txt *", "VELMORA: $D/saved.txt",
                                  "VELMORA: $D/saved.txt *", "VELMORA: $D/saved.txt", "VELMORA: Untitled"}));
  QStringList texts;
  for (const MessageBox::Shown& box : MessageBox::shown()) texts.append(QString(box.text).replace(dir, "$D"));
  // Exactly two boxes in the whole run: the undone typing, the saved text and the too large load
  // caused no question.
  QCOMPARE(texts, QStringList({"Save changes to $D/saved.txt?", expectedMessage("tooLarge").text}));
  QCOMPARE(readAll(dir + "/big.txt"), QByteArray(testCapacity + 1, '1'));
  // The cut emptied the editor, and the No must leave the saved file as it was before the cut.
  QCOMPARE(readAll(dir + "/saved.txt"), smallData + "3\r\n");
}

// Every command that would replace the editor's text or end the program asks
// first: Cancel keeps everything (text, caption, files, settings), No goes on
// without saving, Yes saves to the current file without an overwrite
// question (through Save As for an Untitled text) and then goes on; a save
// that fails or is cancelled counts as Cancel.
void TestFileCommands::unsavedChangesAreAskedAbout_data() {
  QTest::addColumn<QString>("command");   // new, open, recent, exit, closeWindow, closeAbout
  QTest::addColumn<QString>("document");  // loaded: small.txt; untitled: after New; tooLarge: after a load too large
  QTest::addColumn<QString>("answer");    // yes, no, cancel; yes-saveas-cancel; yes-fails
  // Six commands with four rows each, and four special cases after the loop, make 28 rows.
  const QStringList commands = {"new", "open", "recent", "exit", "closeWindow", "closeAbout"};
  for (const QString& command : commands) {
    for (const char* answer : {"yes", "no", "cancel"}) {
      QTest::addRow("%s, loaded file, %s", qPrintable(command), answer) << command << "loaded" << QString(answer);
    }
    // An Untitled text has no file to save to, so Yes has to go through the Save As dialog first.
    QTest::addRow("%s, Untitled, yes", qPrintable(command)) << command << "untitled" << "yes";
  }
  QTest::newRow("new, Untitled, yes, Save As cancelled") << "new" << "untitled" << "yes-saveas-cancel";
  // The save is made to fail by deleting the file's folder, and the program must then not end.
  QTest::newRow("exit, loaded file, yes, the save fails") << "exit" << "loaded" << "yes-fails";
  QTest::newRow("open, Untitled, no") << "open" << "untitled" << "no";
  // Typed into the editor a load too large for it emptied: that text belongs
  // to no file, least of all the one named in the caption.
  QTest::newRow("exit, typed after a load too large, yes") << "exit" << "tooLarge" << "yes";
}

void TestFileCommands::unsavedChangesAreAskedAbout() {
  QFETCH(QString, command);
  QFETCH(QString, document);
  QFETCH(QString, answer);
  QTemporaryDir temporary;
  QVERIFY(temporary.isValid());
  const QString dir = QFileInfo(temporary.path()).canonicalFilePath();
  writeFixture(dir);
  m_settings.programDirectory = dir;
  auto* window = new MainWindow(m_settings);
  auto* editor = child<DataSetEditor>(window, "dataSetEditor");
  editor->setCapacity(testCapacity);
  window->show();

  // existing.txt is the recent-files entry 1 and the file Open chooses.
  FileDialog::queuePath(dir + "/existing.txt");
  trigger(window, "openAction");
  // The failing case loads the file in sub, because that folder can be removed afterwards without
  // touching the other fixture files.
  const QString loaded = answer == "yes-fails" ? dir + "/sub/inner.txt" : dir + "/small.txt";
  FileDialog::queuePath(loaded);
  trigger(window, "openAction");
  if (document == "untitled") trigger(window, "newAction");
  if (document == "tooLarge") {
    FileDialog::queuePath(dir + "/big.txt");
    trigger(window, "openAction");
  }
  typeOver(editor, "9 9");
  const QString captionBefore = window->windowTitle();
  // The precondition of every row: without the unsaved mark no question would be asked and the
  // checks below would mean nothing.
  QVERIFY(captionBefore.endsWith(" *"));
  if (answer == "yes-fails") {
    // The file goes first, since rmdir() removes only an empty folder. Without the folder, the
    // save cannot recreate the file.
    QVERIFY(QFile::remove(loaded));
    QVERIFY(QDir(dir).rmdir("sub"));
  }
  // A copy taken after the preparation, to show later that a cancelled command changed none of
  // these values.
  const velmora::ui::SharedSettings settingsBefore = m_settings;
  // The loads above have left dialog requests, and with big.txt a message, on record; from here on
  // only the command under test counts.
  MessageBox::clearTestState();
  FileDialog::clearTestState();

  const bool saves = answer.startsWith("yes");
  // True for "untitled" and also for "tooLarge", where the typed text must not be saved over the
  // file named in the caption.
  const bool throughSaveAs = saves && document != "loaded";
  MessageBox::queueAnswer(saves ? MessageBox::Answer::yes
                                : answer == "no" ? MessageBox::Answer::no : MessageBox::Answer::cancel);
  if (throughSaveAs) {
    if (answer == "yes-saveas-cancel") FileDialog::queueCancel();
    else FileDialog::queuePath(dir + "/saved.txt");
  }
  // Queued after the Save As answer because the save comes first: with "open, Untitled, yes" the
  // first path is saved.txt and the second existing.txt. When the command is cancelled this path
  // stays unused.
  if (command == "open") FileDialog::queuePath(dir + "/existing.txt");

  bool aboutStayed = false;
  if (command == "new") {
    trigger(window, "newAction");
  } else if (command == "open") {
    trigger(window, "openAction");
  } else if (command == "recent") {
    trigger(window, "recentFileAction1");
  } else if (command == "exit") {
    trigger(window, "exitAction");
  } else if (command == "closeWindow") {
    // The reason has to be in force while close() runs, so the scope object is created first and
    // lasts to the end of this branch.
    velmora::ui::CloseReasonScope scope(CloseReason::closedByUser);
    window->close();
  } else if (command == "closeAbout") {
    // The box is modal: close it through the window system from its own event loop.
    QTimer::singleShot(0, this, [&] {
      auto* box = qobject_cast<AboutBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      {
        velmora::ui::CloseReasonScope scope(CloseReason::closedByUser);
        box->close();
      }
      // A box still visible means that the close was refused. It is then closed without the
      // closedByUser reason, because trigger() below returns only once the modal box is gone.
      aboutStayed = box->isVisible();
      if (aboutStayed) box->close();  // as a click would
    });
    trigger(window, "aboutAction");
  }

  const bool written = saves && answer != "yes-saveas-cancel" && answer != "yes-fails";
  // No and a completed save let the command run; Cancel, a cancelled Save As and a failed save
  // stop it. For "exit" with "yes-fails", saves is true but written and goesOn are false, so the
  // program must not end.
  const bool goesOn = answer == "no" || written;
  const bool ends = command == "exit" || command == "closeWindow" || command == "closeAbout";

  // The question, naming the file the text belongs to; never a second one about overwriting.
  QStringList texts;
  for (const MessageBox::Shown& box : MessageBox::shown()) texts.append(QString(box.text).replace(dir, "$D"));
  // After the too large load the caption still names small.txt, but the question must say
  // "Untitled", as the typed text belongs to no file.
  const QString name = document == "loaded" ? QString(loaded).replace(dir, "$D") : QString("Untitled");
  QStringList expectedTexts{"Save changes to " + name + "?"};
  if (answer == "yes-fails") expectedTexts.append(expectedMessage("saveFailure").text);
  QCOMPARE(texts, expectedTexts);
  QCOMPARE(MessageBox::shown().constFirst().buttons, MessageBox::Buttons::yesNoCancel);

  // What was saved, where.
  if (document == "loaded" && answer != "yes-fails")
    QCOMPARE(readAll(loaded), written ? QByteArray("9 9\r\n") : smallData);
  // saved.txt exists only when a Save As was completed; in the other rows it must not have been
  // created.
  QCOMPARE(readAll(dir + "/saved.txt"), throughSaveAs && written ? QByteArray("9 9\r\n") : QByteArray("<missing>"));
  QCOMPARE(readAll(dir + "/big.txt"), QByteArray(testCapacity + 1, '1'));
  // Open and the recent entry only read this file, so its bytes stay the same in every row.
  QCOMPARE(readAll(dir + "/existing.txt"), QByteArray("keep\r\n"));
  // Limited to the commands that end the program, since New, Open and a recent entry replace these
  // paths again after the save.
  if (written && ends) {
    // The saved file became the current data file, and its folder the output folder.
    const QString savedTo = throughSaveAs ? dir + "/saved.txt" : loaded;
    QCOMPARE(m_settings.dataFilePath, savedTo);
    QCOMPARE(m_settings.outputDirectory, dir + "/");
  }

  // Exactly once: a second call to end the program would fail the row as well.
  QCOMPARE(m_ended, goesOn && ends ? 1 : 0);
  QCOMPARE(aboutStayed, command == "closeAbout" && !goesOn);
  if (!goesOn) {
    // Everything as it was: the text, its mark, the settings; no dialog opened.
    QCOMPARE(editor->toPlainText(), "9 9");
    QCOMPARE(window->windowTitle(), captionBefore);
    QCOMPARE(m_settings.dataFilePath, settingsBefore.dataFilePath);
    QCOMPARE(m_settings.outputDirectory, settingsBefore.outputDirectory);
    QCOMPARE(m_settings.dataFileTooLarge, settingsBefore.dataFileTooLarge);
    // The Save As that was cancelled is the only dialog allowed here; an Open dialog would mean
    // that the command went on.
    for (const FileDialog::Request& request : FileDialog::requests()) QCOMPARE(request.kind, FileDialog::Kind::saveAs);
    QVERIFY(window->isVisible());
  } else if (command == "new") {
    QCOMPARE(editor->toPlainText(), "");
    QCOMPARE(window->windowTitle(), "VELMORA: Untitled");
  } else if (command == "open" || command == "recent") {
    // Open and recent entry 1 both lead to existing.txt, so one expectation serves the two
    // commands.
    QCOMPARE(editor->toPlainText(), "keep\n");
    QCOMPARE(window->windowTitle(), "VELMORA: " + dir + "/existing.txt");
  } else if (command == "closeWindow" || command == "closeAbout") {
    QVERIFY(!window->isVisible());
  }
  delete window;
}

QTEST_MAIN(TestFileCommands)
#include "test_file_commands.moc"
