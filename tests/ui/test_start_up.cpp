// The start-up sequence and its wiring: the About box recording the program's
// directory and standing in front of the shown main window, and the ways the
// program ends that it connects to the main window (the start-up box's close
// through the window system, SIGTERM).

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QtTest>
#include <csignal>
#include <memory>

#include "app/start_up.h"
#include "ui/about_box.h"
#include "ui/close_reason.h"
#include "ui/main_window.h"
#include "ui/program_exit.h"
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

QTEST_MAIN(TestStartUp)
#include "test_start_up.moc"
