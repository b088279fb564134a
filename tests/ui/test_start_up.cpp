// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up sequence and its wiring: the About box recording the program's
// directory and standing in front of the shown main window, the ways the
// program ends that it connects to the main window (the start-up box's close
// through the window system, asking first about unsaved changes; SIGTERM,
// asking nothing), a data file given on the command line, and the command
// line itself.

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QtTest>
#include <QLineEdit>
#include <QPushButton>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <csignal>
#include <memory>
#include <optional>
#include <random>
#include <thread>

#include <signal.h>
#include <unistd.h>

#include "app/command_line.h"
#include "app/start_up.h"
#include "ui/help/about_box.h"
#include "ui/platform/close_reason.h"
#include "ui/main/data_set_editor.h"
#include "ui/main/main_window.h"
#include "ui/platform/message_box.h"
#include "ui/prep/output_files_dialog.h"
#include "ui/platform/program_exit.h"
#include "ui/platform/termination_watch.h"
#include "ui/main/shared_settings.h"
#include "widget_lookup.h"

using velmora::testing::child;
using velmora::ui::AboutBox;
using velmora::ui::CloseReason;
using velmora::ui::MainWindow;
using velmora::ui::SharedSettings;

// Starts the desktop program's windows inside the test process and checks what happens as they are
// closed, signalled or given a file. A case calls startUp() with m_settings, keeps the returned
// main window in m_window, finds the About box in it by object name, acts, and reads m_ended,
// which a handler counts up in place of ending the process. Questions go to MessageBox's test
// mode, so an expected one needs its answer queued before the action that asks it. Parsing is
// tested by a direct call; printing and exit status are tested on the built program as a child
// process.
class TestStartUp : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void loadingAtStartUpRecordsDirectoryAndShowsMainWindow();
  void closingTheStartUpBoxByTheWindowSystemEndsTheProgram_data();
  void closingTheStartUpBoxByTheWindowSystemEndsTheProgram();
  void sigtermEndsTheProgram();
  void sigtermDuringARunStopsItAndLeavesNothingBehind();
  void closingTheStartUpBoxAsksAboutUnsavedChanges_data();
  void closingTheStartUpBoxAsksAboutUnsavedChanges();
  void aDataFileOnTheCommandLineIsOpened();
  void commandLine_data();
  void commandLine();
  void helpAndVersionNeedNoDisplay_data();
  void helpAndVersionNeedNoDisplay();

 private:
  SharedSettings m_settings;
  // Declared after m_settings so that it is destroyed first: the window goes on using those
  // settings after startUp() has returned, as the run interrupted by SIGTERM shows by reading
  // values set later.
  std::unique_ptr<MainWindow> m_window;
  // A count and not a flag, so that an end reported twice for one close fails the comparison with
  // 1.
  int m_ended = 0;
  QString m_startDirectory;
};

// QtTest keeps the data columns as QVariant values, so an enum used in addColumn and QFETCH has to
// be known to the meta-type system.
Q_DECLARE_METATYPE(CloseReason)

void TestStartUp::initTestCase() {
  // Set once for the whole run. The cases never end the process: reaching this handler is the
  // proof that the program would have ended.
  velmora::ui::setEndProgramHandler([this] { ++m_ended; });
  m_startDirectory = QDir::currentPath();
}

// Runs before every data row too. Opening a file writes its path, its output directory and its
// size flag into the settings, so the whole structure is put back and not single fields.
void TestStartUp::init() {
  m_settings = {};
  m_ended = 0;
  velmora::ui::terminationStopFlag().clear();  // an earlier case's SIGTERM
}

// The order matters: destroying the window may leave objects waiting for deleteLater(), and
// sending the deferred deletions by hand removes them now instead of during the next case. The
// working directory is put back last, because startUp() moves it to the program's directory or to
// that of the opened file.
void TestStartUp::cleanup() {
  m_window.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QDir::setCurrent(m_startDirectory);
}

void TestStartUp::loadingAtStartUpRecordsDirectoryAndShowsMainWindow() {
  m_window = velmora::app::startUp(m_settings);
  QCOMPARE(m_settings.programDirectory, QCoreApplication::applicationDirPath());
  QVERIFY(m_window->isVisible());
  QCOMPARE(m_window->windowTitle(), "VELMORA: Untitled");
  QCOMPARE(QDir::currentPath(), m_settings.programDirectory);

  auto* box = child<AboutBox>(m_window.get(), "aboutBox");
  QVERIFY(box->isVisible());
  // Owned by the main window, so it stays in front of it.
  QCOMPARE(box->parentWidget(), m_window.get());
  // A widget with a parent is normally drawn inside it; this one must still be a window of its
  // own, and non-modal, so that the main window can be used while it stands.
  QVERIFY(box->isWindow());
  QCOMPARE(box->windowModality(), Qt::NonModal);
  const auto* timer = child<QTimer>(box, "closingTimer");
  QVERIFY(timer->isActive());
  // Milliseconds, so the box closes by itself after 7 seconds. The timer's state is read instead
  // of waiting that long.
  QCOMPARE(timer->interval(), 7000);
}

void TestStartUp::closingTheStartUpBoxByTheWindowSystemEndsTheProgram_data() {
  QTest::addColumn<CloseReason>("reason");
  QTest::addColumn<bool>("endsProgram");
  QTest::newRow("window system's close") << CloseReason::closedByUser << true;
  QTest::newRow("a click or the timer") << CloseReason::closedByProgram << false;
}

// The same close() call is made in both rows; the close reason in force is what decides. The row
// for the user's close expects one end and a hidden main window, the other row no end and a main
// window still visible.
void TestStartUp::closingTheStartUpBoxByTheWindowSystemEndsTheProgram() {
  QFETCH(CloseReason, reason);
  QFETCH(bool, endsProgram);
  m_window = velmora::app::startUp(m_settings);
  // A QPointer turns null when the box is deleted, which the last check of the case waits for; a
  // plain pointer would be left dangling.
  QPointer<AboutBox> box = child<AboutBox>(m_window.get(), "aboutBox");
  {
    // The braces keep the reason in force for the close() call alone, so the checks after them do
    // not run under it.
    velmora::ui::CloseReasonScope scope(reason);
    QVERIFY(box->close());
  }
  QCOMPARE(m_ended, endsProgram ? 1 : 0);
  QCOMPARE(m_window->isVisible(), !endsProgram);
  QTRY_VERIFY(box.isNull());  // released completely either way
}

void TestStartUp::sigtermEndsTheProgram() {
  velmora::ui::MessageBox::setTestMode(true);
  velmora::ui::MessageBox::clearTestState();
  m_window = velmora::app::startUp(m_settings);
  // Keys are typed into the editor next, so the window has to be on the screen first.
  QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
  QPointer<AboutBox> box = child<AboutBox>(m_window.get(), "aboutBox");
  // Unsaved text does not hold up an end from outside: nothing is asked.
  QTest::keyClicks(child<velmora::ui::DataSetEditor>(m_window.get(), "dataSetEditor"), "unsaved");
  // The signal goes to the test process itself. Without the handling that startUp() sets up,
  // SIGTERM's default action would kill the test here. The end is counted later, once events are
  // processed, hence the QTRY below.
  QCOMPARE(std::raise(SIGTERM), 0);
  QTRY_COMPARE(m_ended, 1);
  QVERIFY(!m_window->isVisible());
  // The end may already have deleted the box or only hidden it. Both are accepted, and the null
  // test comes first so that a deleted box is not dereferenced.
  QVERIFY(box.isNull() || !box->isVisible());
  QVERIFY(velmora::ui::MessageBox::shown().isEmpty());
}

void TestStartUp::closingTheStartUpBoxAsksAboutUnsavedChanges_data() {
  // The answer travels as a plain int and is turned back into an Answer just before it is queued.
  QTest::addColumn<int>("answer");
  QTest::addColumn<bool>("endsProgram");
  QTest::newRow("Cancel: the box and the text stay") << int(velmora::ui::MessageBox::Answer::cancel) << false;
  QTest::newRow("No: the program ends") << int(velmora::ui::MessageBox::Answer::no) << true;
}

void TestStartUp::closingTheStartUpBoxAsksAboutUnsavedChanges() {
  QFETCH(int, answer);
  QFETCH(bool, endsProgram);
  velmora::ui::MessageBox::setTestMode(true);
  velmora::ui::MessageBox::clearTestState();
  m_window = velmora::app::startUp(m_settings);
  QPointer<AboutBox> box = child<AboutBox>(m_window.get(), "aboutBox");
  auto* editor = child<velmora::ui::DataSetEditor>(m_window.get(), "dataSetEditor");
  QTest::keyClicks(editor, "2 1");
  // Queued before the close, because the question is asked while close() is still running.
  velmora::ui::MessageBox::queueAnswer(velmora::ui::MessageBox::Answer(answer));
  {
    velmora::ui::CloseReasonScope scope(CloseReason::closedByUser);
    // The result of close() is not checked, since it depends on the row: with Cancel the box
    // refuses to close.
    box->close();
  }
  QCOMPARE(velmora::ui::MessageBox::shown().size(), 1);
  QCOMPARE(velmora::ui::MessageBox::shown().constFirst().text, "Save changes to Untitled?");
  QCOMPARE(m_ended, endsProgram ? 1 : 0);
  QCOMPARE(m_window->isVisible(), !endsProgram);
  if (!endsProgram) {
    QVERIFY(box->isVisible());
    QCOMPARE(editor->toPlainText(), "2 1");
    QCOMPARE(m_window->windowTitle(), "VELMORA: Untitled *");
    // Its timed closing goes on, and a click still closes it without a question.
    QVERIFY(child<QTimer>(box, "closingTimer")->isActive());
    // No CloseReasonScope this time, so it counts as the program's own close. The number of
    // messages staying at 1 shows that no second question was asked, although the text is still
    // unsaved.
    box->close();
    QCOMPARE(velmora::ui::MessageBox::shown().size(), 1);
    QCOMPARE(m_ended, 0);
  }
}

// `velmora FILE`: the file opens as through File > Open Data File, once the
// windows stand; a relative FILE was made absolute where the program started.
void TestStartUp::aDataFileOnTheCommandLineIsOpened() {
  velmora::ui::MessageBox::setTestMode(true);
  velmora::ui::MessageBox::clearTestState();
  QTemporaryDir directory;
  QVERIFY(directory.isValid());
  // Resolved to its canonical form because the working directory is compared with it further down:
  // the system reports that directory with symbolic links resolved, and a temporary directory may
  // lie behind one.
  const QString path = QFileInfo(directory.path()).canonicalFilePath() + "/data.dat";
  {
    QFile data(path);
    QVERIFY(data.open(QIODevice::WriteOnly));
    // Written with CR LF line ends; the editor's text is expected with plain LF, so the reading
    // has to convert them.
    data.write("2 1\r\n1 0\r\n1 1\r\n1 0\r\n");
  }
  m_window = velmora::app::startUp(m_settings, path);
  auto* editor = child<velmora::ui::DataSetEditor>(m_window.get(), "dataSetEditor");
  // The opening happens after startUp() has returned, so the title is waited for. The checks below
  // rely on it: once the title names the file, the loading is done.
  QTRY_COMPARE(m_window->windowTitle(), "VELMORA: " + path);
  QCOMPARE(editor->toPlainText(), "2 1\n1 0\n1 1\n1 0\n");
  QCOMPARE(m_settings.dataFilePath, path);
  QCOMPARE(m_settings.outputDirectory, QFileInfo(path).absolutePath() + "/");
  QCOMPARE(m_settings.dataFileTooLarge, 0);
  QCOMPARE(velmora::testing::recentFiles(m_window.get()), QStringList{path});
  QCOMPARE(QDir::currentPath(), QFileInfo(path).absolutePath());
  QVERIFY(child<AboutBox>(m_window.get(), "aboutBox")->isVisible());

  // A file that cannot be read says so, as File > Open does.
  m_window.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  m_window = velmora::app::startUp(m_settings, path + ".missing");
  QTRY_COMPARE(velmora::ui::MessageBox::shown().size(), 1);
  QCOMPARE(velmora::ui::MessageBox::shown().constFirst().text,
           "Error encountered while trying to open file, please retry.");
  QCOMPARE(m_window->windowTitle(), "VELMORA: Untitled");
}

// The argument lists hold no program name, so an empty list is a start without a file. Where help,
// version or an error is expected, the data file column is empty even if a file was named, as in
// "a.dat -h".
void TestStartUp::commandLine_data() {
  using Action = velmora::app::DesktopCommandLine::Action;
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<int>("action");
  QTest::addColumn<QString>("dataFile");
  QTest::addColumn<QString>("error");
  QTest::newRow("nothing") << QStringList{} << int(Action::start) << "" << "";
  QTest::newRow("a file") << QStringList{"data/oaks.dat"} << int(Action::start) << "data/oaks.dat" << "";
  QTest::newRow("--help") << QStringList{"--help"} << int(Action::help) << "" << "";
  QTest::newRow("-h after a file") << QStringList{"a.dat", "-h"} << int(Action::help) << "" << "";
  QTest::newRow("--version") << QStringList{"--version"} << int(Action::version) << "" << "";
  QTest::newRow("an unknown option") << QStringList{"--levels"} << int(Action::usageError) << ""
                                     << "unknown option --levels";
  QTest::newRow("two files") << QStringList{"a.dat", "b.dat"} << int(Action::usageError) << ""
                             << "one data file at most, not 2";
  QTest::newRow("a file named like an option, after --") << QStringList{"--", "--help"} << int(Action::start)
                                                        << "--help" << "";
  QTest::newRow("a lone dash is a file name") << QStringList{"-"} << int(Action::start) << "-" << "";
}

void TestStartUp::commandLine() {
  QFETCH(QStringList, arguments);
  QFETCH(int, action);
  QFETCH(QString, dataFile);
  QFETCH(QString, error);
  const velmora::app::DesktopCommandLine parsed = velmora::app::parseDesktopCommandLine(arguments);
  QCOMPARE(int(parsed.action), action);
  QCOMPARE(parsed.dataFile, dataFile);
  // The bare reason, without a program name. The program puts "velmora: " in front when it prints
  // it, as the child process case expects.
  QCOMPARE(parsed.error, error);
}

// The program itself: --help and --version print and end even where no
// display can be opened; a wrong command line says why and ends with 2.
void TestStartUp::helpAndVersionNeedNoDisplay_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<int>("status");
  QTest::addColumn<QString>("output");  // the start of standard output, or of standard error for status 2
  QTest::newRow("--help") << QStringList{"--help"} << 0 << "Usage: velmora [FILE]\n";
  QTest::newRow("--version") << QStringList{"--version"} << 0 << "velmora (VELMORA) 1.01\nLicense GPL-3.0-or-later";
  QTest::newRow("two files") << QStringList{"a.dat", "b.dat"} << 2
                             << "velmora: one data file at most, not 2\nTry 'velmora --help'.\n";
}

void TestStartUp::helpAndVersionNeedNoDisplay() {
  // The program is started as a child because exit status and printed text belong to a whole
  // process. Where it has not been built the case is skipped and does not fail.
  QFETCH(QStringList, arguments);
  QFETCH(int, status);
  QFETCH(QString, output);
  const QString program = QStringLiteral(VELMORA_BIN_DIR "/velmora");
  if (!QFileInfo::exists(program)) QSKIP("the program is not built");
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove("DISPLAY");
  environment.remove("WAYLAND_DISPLAY");
  // The usage error comes after the application object: that one needs a platform.
  if (status == 0) environment.remove("QT_QPA_PLATFORM");
  else environment.insert("QT_QPA_PLATFORM", "offscreen");
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  QVERIFY(process.waitForFinished(30000));
  QCOMPARE(process.exitStatus(), QProcess::NormalExit);
  QCOMPARE(process.exitCode(), status);
  const QString printed = QString::fromLocal8Bit(status == 0 ? process.readAllStandardOutput()
                                                             : process.readAllStandardError());
  // Either end may match: for a usage error, the platform may have written lines of its own to
  // standard error before the program's message.
  QVERIFY2(printed.startsWith(output) || printed.endsWith(output), qPrintable(printed));
}

// Two threads work together here. The main thread sits inside trigger() while the dialog runs, and
// the watcher polls the directory and sends SIGTERM as soon as the distance file's part file
// appears.
void TestStartUp::sigtermDuringARunStopsItAndLeavesNothingBehind() {
  velmora::ui::MessageBox::setTestMode(true);
  velmora::ui::MessageBox::clearTestState();
  QTemporaryDir directory;
  QVERIFY(directory.isValid());
  // 9000 distinct individuals: the distance file takes long enough to write
  // for the signal to come while it is being written.
  {
    QFile data(directory.filePath("data.dat"));
    QVERIFY(data.open(QIODevice::WriteOnly));
    // A fixed seed gives the same 9000 records in every run. The leading number cycles through 1
    // to 5, so each of the five values gets 1800 records.
    std::mt19937 random(5);
    QByteArray text = "9000 200\n1 0\n";
    for (int i = 0; i < 9000; ++i) {
      text += QByteArray::number(1 + i % 5);
      for (int k = 0; k < 200; ++k) text += random() % 2 ? " 1" : " 0";
      text += '\n';
    }
    data.write(text);
  }
  {
    // The run is told to write to this same name. The old content must survive, which it can only
    // do if the new file is built under another name first.
    QFile earlier(directory.filePath("d.dis"));
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("an earlier distance file\r\n");
  }
  m_window = velmora::app::startUp(m_settings);
  m_settings.dataFilePath = directory.filePath("data.dat");
  m_settings.outputDirectory = directory.path() + "/";
  m_settings.dataFileTooLarge = 1;  // the editor stays empty; the run reads the file

  // Part files start with a dot, as in ".d.dis.part-" with an ending, so QDir lists them only with
  // the Hidden filter.
  const auto partFiles = [&] {
    return QDir(directory.path()).entryList({".*.part-*"}, QDir::Files | QDir::Hidden);
  };
  std::atomic<bool> sent{false};
  std::atomic<bool> giveUp{false};
  std::thread watcher([&] {
    // A limit of its own ends the thread if no part file ever appears, even while the main thread
    // is still held up in the dialog.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!giveUp && std::chrono::steady_clock::now() < deadline) {
      if (QDir(directory.path()).entryList({".d.dis.part-*"}, QDir::Files | QDir::Hidden).size() > 0) {
        // kill() addresses the whole process, as a signal from outside would; raise() would
        // address only this watcher thread.
        sent = ::kill(::getpid(), SIGTERM) == 0;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  std::optional<velmora::RunOutcome> outcome;
  // Queued before trigger(), which does not return until the modal dialog has closed. The function
  // therefore runs in the dialog's own event loop. If no such dialog is active it leaves, and
  // outcome stays empty and fails the comparison below.
  QTimer::singleShot(0, this, [&] {
    auto* dialog = qobject_cast<velmora::ui::OutputFilesDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    // Connected before Start is clicked, so that even a run that ends at once is recorded.
    connect(dialog, &velmora::ui::OutputFilesDialog::runEnded, this,
            [&](velmora::RunOutcome ended) { outcome = ended; });
    child<QLineEdit>(dialog, "distanceFileField")->setText("d.dis");
    child<QLineEdit>(dialog, "groupFileField")->setText("g.grp");
    child<QLineEdit>(dialog, "populationNameField")->setText("pop");
    child<QPushButton>(dialog, "startButton")->click();
  });
  velmora::testing::trigger(m_window.get(), "twoLevelAction");
  // The thread is stopped and joined before the first check after it was started: a failing
  // QVERIFY returns from the function, and destroying a std::thread that is still joinable
  // terminates the program.
  giveUp = true;
  watcher.join();
  QVERIFY2(sent, "the distance file was never being written");
  QCOMPARE(outcome, std::optional(velmora::RunOutcome::interrupted));
  QTRY_COMPARE(m_ended, 1);  // then the program ends through its close reason
  QVERIFY(velmora::ui::MessageBox::shown().isEmpty());
  QCOMPARE(partFiles(), QStringList());
  QFile earlier(directory.filePath("d.dis"));
  QVERIFY(earlier.open(QIODevice::ReadOnly));
  QCOMPARE(earlier.readAll(), QByteArray("an earlier distance file\r\n"));
  QVERIFY(!QFileInfo::exists(directory.filePath("g.grp")));
}

QTEST_MAIN(TestStartUp)
#include "test_start_up.moc"
