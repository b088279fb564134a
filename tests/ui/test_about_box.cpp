// SPDX-License-Identifier: GPL-3.0-or-later
// The About box: its look, its timed and clicked closing, the menu display,
// and the close reasons it hands on before it closes. (Its place in the
// start-up sequence: test_start_up.)

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include "ui/help/about_box.h"
#include "ui/platform/close_reason.h"
#include "ui/main/main_window.h"
#include "ui/platform/program_exit.h"
#include "ui/main/shared_settings.h"
#include "ui/platform/twips.h"
#include "widget_lookup.h"

using velmora::testing::child;
using velmora::testing::trigger;
using velmora::ui::AboutBox;
using velmora::ui::CloseReason;
using velmora::ui::twipsToPixels;

// Drives the real About box over a real main window and checks its look, its timer and the reason
// it gives when it closes. Every test starts from the fresh settings and main window that init
// makes, opens the box directly or through the menu action, then ends it by a click, a tick or
// close(). The closing signal feeds one shared list, which the tests compare whole, so a reason
// handed on twice fails as surely as a wrong one. The metatype declaration lets CloseReason serve
// as a column of a test data table.
Q_DECLARE_METATYPE(CloseReason)

class TestAboutBox : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void loadingRecordsTheDirectory();
  void laterOpeningsKeepTheRecordedDirectory();
  void windowHasItsFrameSizeColourAndPlace();
  void labels_data();
  void labels();
  void clickOnBackgroundCloses();
  void timerClosesTheStartUpDisplay();
  void menuDisplayIsModalAndStaysAcrossTicks();
  void closeReasonsReachTheCloseRoutine_data();
  void closeReasonsReachTheCloseRoutine();
  void aboutWhileTheStartUpDisplayStands();

 private:
  // Returns the box standing in front of the main window, or nullptr.
  AboutBox* standingBox() const { return m_mainWindow->findChild<AboutBox*>("aboutBox"); }
  // Watches the close reasons `box` hands on before it closes.
  void watch(AboutBox* box) {
    // With `this` as the context object the connection ends with either side. A test that doesn't
    // open the box itself has to call this before the close it wants to see.
    connect(box, &AboutBox::closing, this, [this](CloseReason reason) { m_closeReasons << reason; });
  }
  // Opens the start-up display in front of the main window, as the start-up sequence does.
  AboutBox* openStartUpBox() {
    // The main window is the parent, which is how standingBox finds the box by name. Watching
    // starts before show(), so no close goes unrecorded.
    auto* box = new AboutBox(m_settings, m_mainWindow);
    watch(box);
    box->show();
    return box;
  }

  // Window and box work on this one object: tests change it after init has built the window, and
  // read back what was written to it.
  velmora::ui::SharedSettings m_settings;
  // Turns null by itself if the window is destroyed, so cleanup cannot delete it twice.
  QPointer<velmora::ui::MainWindow> m_mainWindow;
  QList<CloseReason> m_closeReasons;  // every reason handed on before a close
};

void TestAboutBox::initTestCase() {
  // A close reason that would end the program must not end the tests.
  velmora::ui::setEndProgramHandler([] {});
}

// Qt Test calls this before each test function and again for each data row, so the nine rows of
// labels() get nine separate windows.
void TestAboutBox::init() {
  // Reset before the window is built on the settings, or values such as aboutFromMenu = 1 would
  // carry over from the test before.
  m_settings = velmora::ui::SharedSettings{};
  m_closeReasons.clear();
  // The start-up sequence shows the main window before the box.
  m_mainWindow = new velmora::ui::MainWindow(m_settings);
  m_mainWindow->show();
}

void TestAboutBox::cleanup() {
  // A test may leave no box, an open one or a closed one still awaiting deletion. Deleting null
  // does nothing, and Qt drops the pending events of an object deleted early.
  delete standingBox();
  delete m_mainWindow.data();
  // Carries out deletions still queued by deleteLater, so that no window reaches the next test.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestAboutBox::loadingRecordsTheDirectory() {
  auto* box = openStartUpBox();
  QCOMPARE(m_settings.programDirectory, QCoreApplication::applicationDirPath());
  QCOMPARE(standingBox(), box);
  QVERIFY(box->isWindow());
  QCOMPARE(box->windowModality(), Qt::NonModal);
  const auto* timer = child<QTimer>(box, "closingTimer");
  QVERIFY(timer->isActive());
  // In milliseconds: the start-up display stands for seven seconds.
  QCOMPARE(timer->interval(), 7000);
}

void TestAboutBox::laterOpeningsKeepTheRecordedDirectory() {
  // A path that differs from the real program directory, set before the box is built, so that
  // overwriting it would show.
  m_settings.programDirectory = "/recorded/at/start-up";
  m_settings.aboutFromMenu = 1;
  auto* box = new AboutBox(m_settings, m_mainWindow);
  box->show();
  QCOMPARE(m_settings.programDirectory, QString("/recorded/at/start-up"));
  QCOMPARE(m_settings.aboutFromMenu, 1);
}

void TestAboutBox::windowHasItsFrameSizeColourAndPlace() {
  auto* box = openStartUpBox();
  QVERIFY(QTest::qWaitForWindowExposed(box));
  QCOMPARE(box->windowTitle(), QString("About"));
  const Qt::WindowFlags flags = box->windowFlags();
  QVERIFY(!(flags & Qt::WindowCloseButtonHint));
  QVERIFY(!(flags & Qt::WindowSystemMenuHint));
  QVERIFY(!(flags & Qt::WindowMinMaxButtonsHint));
  // Equal minimum and maximum sizes mean the user cannot resize the box.
  QCOMPARE(box->minimumSize(), box->maximumSize());
  const qreal dpiX = box->screen()->logicalDotsPerInchX();
  const qreal dpiY = box->screen()->logicalDotsPerInchY();
  // A twip is 1/1440 inch, so at 96 dots per inch 15 twips make a pixel and the box measures 303 x
  // 178. Each axis uses its own resolution.
  QCOMPARE(box->size(), QSize(twipsToPixels(4545, dpiX), twipsToPixels(2670, dpiY)));
  QVERIFY(box->autoFillBackground());
  QCOMPARE(box->palette().color(QPalette::Window), QColor(192, 192, 192));
  // Under a window manager the frame arrives a moment after the box is shown.
  QTRY_VERIFY2((box->frameGeometry().center() - box->screen()->geometry().center()).manhattanLength() <= 2,
               "the box stands in the middle of the screen");
}

void TestAboutBox::labels_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("text");  // empty: a contact line, ours to word
  QTest::addColumn<QRect>("twips");
  QTest::addColumn<QColor>("colour");  // invalid: the window-text colour
  QTest::addColumn<qreal>("pointSize");  // 0: the default font
  QTest::addColumn<bool>("closes");

  // `none` is default-constructed and therefore invalid, which sends labels() to its comparison
  // with the box's own text colour.
  const QColor blue(0, 0, 255), red(255, 0, 0), black(0, 0, 0), none;
  QTest::newRow("program name") << "programName" << "VELMORA" << QRect(120, 120, 2520, 435) << blue << 18.0 << true;
  QTest::newRow("version") << "version" << "1.01" << QRect(2760, 240, 390, 195) << red << 0.0 << false;
  QTest::newRow("description") << "description"
                               << "A program for the preparation of AMOVA input files from dominant-marker raw data"
                               << QRect(120, 660, 4335, 495) << red << 9.75 << true;
  QTest::newRow("contact line 1") << "contactLine1" << "" << QRect(120, 1320, 1185, 195) << none << 0.0 << true;
  QTest::newRow("release date") << "releaseDate" << "4 April 1998" << QRect(1800, 1320, 1035, 195) << none << 0.0 << false;
  // A width of 0 lets the minimum-width check pass for any text. The position and the height of
  // 195 twips (13 pixels at 96 dots per inch) still count.
  QTest::newRow("contact line 2") << "contactLine2" << "" << QRect(120, 1560, 0, 195) << none << 0.0 << true;
  QTest::newRow("contact line 3") << "contactLine3" << "" << QRect(120, 1800, 0, 195) << none << 0.0 << true;
  QTest::newRow("contact line 4") << "contactLine4" << "" << QRect(120, 2040, 0, 195) << none << 0.0 << true;
  QTest::newRow("contact line 5") << "contactLine5" << "" << QRect(120, 2340, 2415, 195) << black << 0.0 << true;
}

void TestAboutBox::labels() {
  QFETCH(QString, name);
  QFETCH(QString, text);
  QFETCH(QRect, twips);
  QFETCH(QColor, colour);
  QFETCH(qreal, pointSize);
  QFETCH(bool, closes);

  auto* box = openStartUpBox();
  QVERIFY(QTest::qWaitForWindowExposed(box));
  auto* label = child<QLabel>(box, name);

  if (!text.isEmpty()) {
    QCOMPARE(label->text(), text);
  } else {
    // A contact line: one short line that names no web host.
    QVERIFY(!label->text().isEmpty());
    QVERIFY(!label->text().contains('\n'));
    QVERIFY(!label->text().contains("http") && !label->text().contains("www"));
  }

  const qreal dpiX = box->screen()->logicalDotsPerInchX();
  const qreal dpiY = box->screen()->logicalDotsPerInchY();
  // The position must match exactly, while the table's width and height are only lower bounds,
  // since fonts differ between machines. At 96 dots per inch the program name starts at (8, 8) and
  // is at least 168 x 29 pixels.
  QCOMPARE(label->pos(), QPoint(twipsToPixels(twips.left(), dpiX), twipsToPixels(twips.top(), dpiY)));
  QVERIFY(label->width() >= twipsToPixels(twips.width(), dpiX));
  QVERIFY(label->height() >= twipsToPixels(twips.height(), dpiY));
  QVERIFY2(box->rect().contains(label->geometry()), "the whole text lies inside the box");
  // Nothing of the text is cut off, whatever the fonts of this machine.
  const QSize needed = label->wordWrap() ? QSize(label->width(), label->heightForWidth(label->width()))
                                         : label->sizeHint();
  // For a wrapping label `needed` takes the label's own width, so only the height can fail here; a
  // label on one line must fit its size hint both ways.
  QVERIFY(label->width() >= needed.width() && label->height() >= needed.height());

  if (colour.isValid()) QCOMPARE(label->palette().color(QPalette::WindowText), colour);
  else QCOMPARE(label->palette().color(QPalette::WindowText), box->palette().color(QPalette::WindowText));
  if (pointSize > 0) {
    QCOMPARE(label->font().pointSizeF(), pointSize);
    QVERIFY(label->font().bold());
    // families() gives the family asked for, not the one the machine substitutes, so this holds
    // without that font installed. value(0) yields an empty string for an empty list instead of
    // asserting.
    QCOMPARE(label->font().families().value(0), QString("MS Sans Serif"));
  } else {
    QCOMPARE(label->font(), box->font());
  }

  // Taken before the click, because a box that closes is deleted afterwards and the plain pointer
  // would then dangle.
  QPointer<AboutBox> guard(box);
  QTest::mouseClick(label, Qt::LeftButton);
  // Both outcomes are tested: clicks on the version and the release date must leave the box open
  // with no reason recorded. `box` is read before the wait below, during which it is released.
  QCOMPARE(!box->isVisible(), closes);
  QCOMPARE(m_closeReasons, closes ? QList<CloseReason>{CloseReason::closedByProgram} : QList<CloseReason>{});
  if (closes) QTRY_VERIFY(guard.isNull());  // released completely
  QVERIFY(m_mainWindow->isVisible());
}

void TestAboutBox::clickOnBackgroundCloses() {
  auto* box = openStartUpBox();
  QVERIFY(QTest::qWaitForWindowExposed(box));
  const QPoint background(box->width() - 2, box->height() - 2);
  // Makes sure that the point belongs to no label, so the clicks below reach the box itself.
  QCOMPARE(box->childAt(background), nullptr);
  QTest::mouseClick(box, Qt::RightButton, {}, background);
  QVERIFY(box->isVisible());
  QTest::mouseClick(box, Qt::LeftButton, {}, background);
  QVERIFY(!box->isVisible());
  QCOMPARE(m_closeReasons, QList<CloseReason>{CloseReason::closedByProgram});
}

void TestAboutBox::timerClosesTheStartUpDisplay() {
  QPointer<AboutBox> box = openStartUpBox();
  auto* timer = child<QTimer>(box, "closingTimer");
  // Changing the interval of a running timer restarts it, so the tick comes after about a
  // millisecond instead of seven seconds.
  timer->setInterval(1);  // the tick itself, without the wait
  QTRY_VERIFY(box.isNull());
  QCOMPARE(m_closeReasons, QList<CloseReason>{CloseReason::closedByProgram});
  QVERIFY(m_mainWindow->isVisible());
  QCOMPARE(standingBox(), nullptr);
}

void TestAboutBox::menuDisplayIsModalAndStaysAcrossTicks() {
  m_settings.programDirectory = "/recorded/at/start-up";
  m_settings.aboutFromMenu = 1;

  bool sawModalBox = false, stayedAcrossTicks = false;
  // Queued before the action is triggered, because trigger() stays inside the modal box's event
  // loop until the box closes. The findings go into flags, as a failing QVERIFY in here would
  // leave only the lambda.
  QTimer::singleShot(0, this, [&] {
    AboutBox* box = standingBox();
    // Both flags then stay false and the checks after trigger() fail.
    if (box == nullptr) return;
    watch(box);
    sawModalBox = box->isVisible() && box->windowModality() == Qt::ApplicationModal &&
                  QApplication::activeModalWidget() == box;
    child<QTimer>(box, "closingTimer")->setInterval(1);
    QTest::qWait(100);  // a great many ticks
    // The empty list shows that no close was even begun, beyond the box still being visible.
    stayedAcrossTicks = box->isVisible() && m_closeReasons.isEmpty();
    QTest::mouseClick(child<QLabel>(box, "programName"), Qt::LeftButton);
  });
  // Should the box never close, this ends the wait instead of hanging the test.
  QTimer::singleShot(10000, this, [this] {
    if (AboutBox* box = standingBox()) box->close();
  });

  trigger(m_mainWindow, "aboutAction");

  QVERIFY(sawModalBox);
  QVERIFY(stayedAcrossTicks);
  QCOMPARE(m_closeReasons, QList<CloseReason>{CloseReason::closedByProgram});
  QCOMPARE(m_settings.programDirectory, QString("/recorded/at/start-up"));
  // The closed box remains a child of the main window until its deletion is processed, so this
  // waits for it to go.
  QTRY_COMPARE(standingBox(), nullptr);
  QVERIFY(m_mainWindow->isVisible());
}

void TestAboutBox::closeReasonsReachTheCloseRoutine_data() {
  QTest::addColumn<CloseReason>("reason");
  QTest::newRow("window system close") << CloseReason::closedByUser;
  QTest::newRow("program") << CloseReason::closedByProgram;
  QTest::newRow("session ending") << CloseReason::sessionEnding;
  QTest::newRow("SIGTERM") << CloseReason::terminatedByTaskManager;
}

void TestAboutBox::closeReasonsReachTheCloseRoutine() {
  QFETCH(CloseReason, reason);
  auto* box = openStartUpBox();
  {
    // The reason applies while the scope lives, so close() has to run inside these braces.
    velmora::ui::CloseReasonScope scope(reason);
    QVERIFY(box->close());  // the closing is never cancelled
  }
  QCOMPARE(m_closeReasons, QList<CloseReason>{reason});
  QVERIFY(!box->isVisible());
}

void TestAboutBox::aboutWhileTheStartUpDisplayStands() {
  QPointer<AboutBox> box = openStartUpBox();

  trigger(m_mainWindow, "aboutAction");  // returns at once: no second box

  // The menu action marks the display as a menu one even though it reuses the standing box.
  QCOMPARE(m_settings.aboutFromMenu, 1);
  QCOMPARE(standingBox(), box.data());
  QVERIFY(box->isVisible());
  // With the timer stopped, the former start-up display no longer closes by itself and waits for a
  // click.
  QVERIFY(!child<QTimer>(box, "closingTimer")->isActive());
  QCOMPARE(m_mainWindow->findChildren<AboutBox*>().size(), 1);
  QTest::qWait(20);
  QVERIFY(box->isVisible());
  QTest::mouseClick(child<QLabel>(box, "description"), Qt::LeftButton);
  QVERIFY(!box->isVisible());
  QCOMPARE(m_closeReasons, QList<CloseReason>{CloseReason::closedByProgram});
}

// Supplies a main() that creates the QApplication and runs the private slots. The .moc include
// after it is needed because a Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestAboutBox)
#include "test_about_box.moc"
