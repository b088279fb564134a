// The start-up sequence and its wiring: the About box recording the program's
// directory and standing in front of the shown main window, and the ways the
// program ends that it connects to the main window (the start-up box's close
// through the window system, SIGTERM).

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QtTest>
#include <QLineEdit>
#include <QPushButton>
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

#include "app/start_up.h"
#include "ui/about_box.h"
#include "ui/close_reason.h"
#include "ui/main_window.h"
#include "ui/message_box.h"
#include "ui/output_files_dialog.h"
#include "ui/program_exit.h"
#include "ui/termination_watch.h"
#include "ui/shared_settings.h"
#include "widget_lookup.h"

using velmora::testing::child;
using velmora::ui::AboutBox;
using velmora::ui::CloseReason;
using velmora::ui::MainWindow;
using velmora::ui::SharedSettings;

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

 private:
  SharedSettings m_settings;
  std::unique_ptr<MainWindow> m_window;
  int m_ended = 0;
  QString m_startDirectory;
};

Q_DECLARE_METATYPE(CloseReason)

void TestStartUp::initTestCase() {
  velmora::ui::setEndProgramHandler([this] { ++m_ended; });
  m_startDirectory = QDir::currentPath();
}

void TestStartUp::init() {
  m_settings = {};
  m_ended = 0;
  velmora::ui::terminationStopFlag().clear();  // an earlier case's SIGTERM
}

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
  QVERIFY(box->isWindow());
  QCOMPARE(box->windowModality(), Qt::NonModal);
  const auto* timer = child<QTimer>(box, "closingTimer");
  QVERIFY(timer->isActive());
  QCOMPARE(timer->interval(), 7000);
}

void TestStartUp::closingTheStartUpBoxByTheWindowSystemEndsTheProgram_data() {
  QTest::addColumn<CloseReason>("reason");
  QTest::addColumn<bool>("endsProgram");
  QTest::newRow("window system's close") << CloseReason::closedByUser << true;
  QTest::newRow("a click or the timer") << CloseReason::closedByProgram << false;
}

void TestStartUp::closingTheStartUpBoxByTheWindowSystemEndsTheProgram() {
  QFETCH(CloseReason, reason);
  QFETCH(bool, endsProgram);
  m_window = velmora::app::startUp(m_settings);
  QPointer<AboutBox> box = child<AboutBox>(m_window.get(), "aboutBox");
  {
    velmora::ui::CloseReasonScope scope(reason);
    QVERIFY(box->close());
  }
  QCOMPARE(m_ended, endsProgram ? 1 : 0);
  QCOMPARE(m_window->isVisible(), !endsProgram);
  QTRY_VERIFY(box.isNull());  // released completely either way
}

void TestStartUp::sigtermEndsTheProgram() {
  m_window = velmora::app::startUp(m_settings);
  QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
  QPointer<AboutBox> box = child<AboutBox>(m_window.get(), "aboutBox");
  QCOMPARE(std::raise(SIGTERM), 0);
  QTRY_COMPARE(m_ended, 1);
  QVERIFY(!m_window->isVisible());
  QVERIFY(box.isNull() || !box->isVisible());
}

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
    QFile earlier(directory.filePath("d.dis"));
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("an earlier distance file\r\n");
  }
  m_window = velmora::app::startUp(m_settings);
  m_settings.dataFilePath = directory.filePath("data.dat");
  m_settings.outputDirectory = directory.path() + "/";
  m_settings.dataFileTooLarge = 1;  // the editor stays empty; the run reads the file

  const auto partFiles = [&] {
    return QDir(directory.path()).entryList({".*.part-*"}, QDir::Files | QDir::Hidden);
  };
  std::atomic<bool> sent{false};
  std::atomic<bool> giveUp{false};
  std::thread watcher([&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!giveUp && std::chrono::steady_clock::now() < deadline) {
      if (QDir(directory.path()).entryList({".d.dis.part-*"}, QDir::Files | QDir::Hidden).size() > 0) {
        sent = ::kill(::getpid(), SIGTERM) == 0;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  std::optional<velmora::RunOutcome> outcome;
  QTimer::singleShot(0, this, [&] {
    auto* dialog = qobject_cast<velmora::ui::OutputFilesDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    connect(dialog, &velmora::ui::OutputFilesDialog::runEnded, this,
            [&](velmora::RunOutcome ended) { outcome = ended; });
    child<QLineEdit>(dialog, "distanceFileField")->setText("d.dis");
    child<QLineEdit>(dialog, "groupFileField")->setText("g.grp");
    child<QLineEdit>(dialog, "populationNameField")->setText("pop");
    child<QPushButton>(dialog, "startButton")->click();
  });
  velmora::testing::trigger(m_window.get(), "twoLevelAction");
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
