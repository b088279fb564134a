// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: its menus as the user sees them, the editor, the load
// steps (working directory, size in twips, centring), the editor filling the
// window at every size, the Make files, Help and Exit items, and the closing
// rules of exitOnUserClose for the four close reasons, unsaved changes asked
// about only when the user closes. (SIGTERM and the start-up box's close are
// the start-up sequence's wiring: test_start_up; the question and its answers
// before each command: test_file_commands.)

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "ui/help/about_box.h"
#include "ui/platform/close_reason.h"
#include "ui/main/data_set_editor.h"
#include "ui/platform/file_dialog.h"
#include "ui/main/main_window.h"
#include "ui/platform/message_box.h"
#include "ui/prep/output_files_dialog.h"
#include "ui/platform/program_exit.h"
#include "ui/main/shared_settings.h"
#include "widget_lookup.h"

using velmora::testing::child;
using velmora::testing::trigger;
using velmora::ui::AboutBox;
using velmora::ui::CloseReason;
using velmora::ui::DataSetEditor;
using velmora::ui::MainWindow;
using velmora::ui::OutputFilesDialog;
using velmora::ui::SharedSettings;

Q_DECLARE_METATYPE(CloseReason)

namespace {

// Records, in order, which of the watched windows received a close event.
class CloseRecorder : public QObject {
 public:
  QStringList closed;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Close) closed.append(watched->objectName());
    return false;
  }
};

// "caption|shortcut|enabled|visible" for each item of `menu`; "-" for a separator.
QStringList describeItems(const QMenu* menu) {
  QStringList items;
  for (const QAction* action : menu->actions()) {
    if (action->isSeparator()) {
      items.append(action->isVisible() ? "-" : "- hidden");
      continue;
    }
    QString item = action->text();
    if (!action->shortcut().isEmpty()) item += " " + action->shortcut().toString();
    if (!action->isEnabled()) item += " disabled";
    if (!action->isVisible()) item += " hidden";
    items.append(item);
  }
  return items;
}

}  // namespace

class TestMainWindow : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void menus_data();
  void menus();
  void startState();
  void loadSteps();
  void editorFillsTheClientArea_data();
  void editorFillsTheClientArea();
  void makeFilesOpensTheDialog();
  void makeFilesSetsTheAnalysis();
  void helpItems();
  void exitWithNothingUnsavedAsksNothing();
  void closeReasons_data();
  void closeReasons();
  void exitOnUserCloseClosesInOrder();

 private:
  SharedSettings m_settings;
  int m_ended = 0;
  QString m_startDirectory;
};

void TestMainWindow::initTestCase() {
  velmora::ui::MessageBox::setTestMode(true);
  velmora::ui::FileDialog::setTestMode(true);
  velmora::ui::setEndProgramHandler([this] { ++m_ended; });
  m_startDirectory = QDir::currentPath();
}

void TestMainWindow::init() {
  m_settings = {};
  velmora::ui::MessageBox::clearTestState();
  m_ended = 0;
}

void TestMainWindow::cleanup() {
  QDir::setCurrent(m_startDirectory);
  for (QWidget* widget : QApplication::topLevelWidgets()) widget->deleteLater();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestMainWindow::menus_data() {
  QTest::addColumn<QString>("menu");
  QTest::addColumn<QString>("title");
  QTest::addColumn<QStringList>("items");
  QTest::newRow("File") << "fileMenu" << "&File"
                        << QStringList{"&New",  "&Open Data File", "&Import Data Set...", "Save &As...",
                                       "&Close disabled", "-", "E&xit", "- hidden"};
  QTest::newRow("Edit") << "editMenu" << "&Edit"
                        << QStringList{"Cu&t Ctrl+X", "C&opy Ctrl+C", "&Paste Ctrl+V", "-", "Fonts"};
  QTest::newRow("Make files") << "makeFilesMenu" << "&Make files"
                              << QStringList{"2-Level", "3-Level", "-", "&Missing Data...",
                                             "&Export Arlequin Project... disabled",
                                             "&Individuals File... disabled"};
  QTest::newRow("Analysis") << "analysisMenu" << "&Analysis"
                            << QStringList{"&Diversity...", "&AMOVA...", "&Pairwise Phi_PT...", "P&CoA...", "&Tree...",
                                           "&Mantel Test..."};
  QTest::newRow("Help") << "helpMenu" << "&Help" << QStringList{"View Help File F1", "-", "About"};
}

void TestMainWindow::menus() {
  QFETCH(QString, menu);
  QFETCH(QString, title);
  QFETCH(QStringList, items);
  MainWindow window(m_settings);
  auto* found = window.findChild<QMenu*>(menu);
  QVERIFY(found != nullptr);
  QCOMPARE(found->title(), title);
  QCOMPARE(describeItems(found), items);

  QStringList bar;
  for (const QAction* action : window.menuBar()->actions()) bar.append(action->text());
  QCOMPARE(bar, QStringList({"&File", "&Edit", "&Make files", "&Analysis", "&Help"}));
}

void TestMainWindow::startState() {
  MainWindow window(m_settings);
  window.show();
  QApplication::setActiveWindow(&window);
  QVERIFY(QTest::qWaitForWindowActive(&window));
  QCOMPARE(window.windowTitle(), "VELMORA: Untitled");
  // The name by which the program's windows and the tests find it.
  QCOMPARE(velmora::testing::windowNamed<MainWindow>("mainWindow"), &window);
  auto* editor = child<DataSetEditor>(&window, "dataSetEditor");
  QCOMPARE(window.centralWidget(), editor);
  QCOMPARE(QApplication::focusWidget(), editor);
  QVERIFY(editor->toPlainText().isEmpty());
  QCOMPARE(editor->lineWrapMode(), QPlainTextEdit::NoWrap);
  QCOMPARE(editor->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  QCOMPARE(editor->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  QVERIFY(QFontInfo(editor->font()).fixedPitch());
  QCOMPARE(editor->font().pointSizeF(), 9.75);
  QCOMPARE(editor->capacity(), 8 * 1024 * 1024);
  QVERIFY(!window.windowIcon().pixmap(32, 32).isNull());

  // A line far wider than the window is not wrapped: the horizontal bar scrolls it.
  editor->setPlainText(QString(2000, '1'));
  QCOMPARE(editor->document()->lineCount(), 1);
  QVERIFY(editor->horizontalScrollBar()->maximum() > 0);
}

void TestMainWindow::loadSteps() {
  QTemporaryDir programDirectory;
  QVERIFY(programDirectory.isValid());
  m_settings.programDirectory = QFileInfo(programDirectory.path()).canonicalFilePath();
  MainWindow window(m_settings);
  // Built, not yet loaded: the working directory is still the test's.
  QCOMPARE(QDir::currentPath(), m_startDirectory);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  // Loaded at the first showing.
  QCOMPARE(QDir::currentPath(), m_settings.programDirectory);

  const QScreen* screen = window.screen();
  const QSize outer = window.frameGeometry().size();
  QCOMPARE(outer.width(), qRound(8325 * screen->logicalDotsPerInchX() / 1440));
  QCOMPARE(outer.height(), qRound(5115 * screen->logicalDotsPerInchY() / 1440));
  const QPoint offset = window.frameGeometry().center() - screen->geometry().center();
  QVERIFY2(qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1, "the window is centred on the screen");

  // The steps run once: a later showing keeps the place the user gave the window.
  window.move(window.pos() + QPoint(20, 10));
  const QPoint moved = window.pos();
  QDir::setCurrent(m_startDirectory);
  window.hide();
  window.show();
  QCOMPARE(window.pos(), moved);
  QCOMPARE(QDir::currentPath(), m_startDirectory);
}

void TestMainWindow::editorFillsTheClientArea_data() {
  QTest::addColumn<QSize>("size");
  QTest::newRow("larger") << QSize(900, 700);
  QTest::newRow("narrow and tall") << QSize(160, 600);
  QTest::newRow("wide and short") << QSize(700, 120);
  QTest::newRow("tiny") << QSize(40, 40);
}

void TestMainWindow::editorFillsTheClientArea() {
  QFETCH(QSize, size);
  MainWindow window(m_settings);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  auto fills = [&window] {
    const QRect editor = child<DataSetEditor>(&window, "dataSetEditor")->geometry();
    const QRect bar = window.menuBar()->geometry();
    return editor.topLeft() == QPoint(0, bar.bottom() + 1) && editor.width() == window.width() &&
           editor.bottom() == window.height() - 1;
  };
  window.resize(size);
  QTRY_VERIFY(fills());
  window.showMinimized();
  window.showNormal();
  QTRY_VERIFY(fills());
}

void TestMainWindow::makeFilesOpensTheDialog() {
  MainWindow window(m_settings);
  window.show();
  QString caption;
  bool knownToTheWindow = false;
  bool ownedByMainWindow = false;
  // The dialog is modal: answer it from the event loop it runs.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<OutputFilesDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    caption = dialog->windowTitle();
    // The main window finds it among its own children, to close it with itself.
    knownToTheWindow = window.findChild<OutputFilesDialog*>("outputFilesDialog") == dialog;
    ownedByMainWindow = dialog->parentWidget() == &window;
    child<QPushButton>(dialog, "cancelButton")->click();
  });
  trigger(&window, "twoLevelAction");
  QCOMPARE(caption, "Output Files");
  QVERIFY(knownToTheWindow);
  QVERIFY(ownedByMainWindow);
  QVERIFY(m_settings.twoLevelAnalysis);
  QCOMPARE(window.findChild<OutputFilesDialog*>(), nullptr);
}

void TestMainWindow::makeFilesSetsTheAnalysis() {
  MainWindow window(m_settings);
  window.show();
  QList<bool> seen;
  // What the settings say while the modal dialog is open, seen from its event loop.
  auto seeWhenOpen = [&] {
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<OutputFilesDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      QCOMPARE(dialog->parentWidget(), &window);
      seen.append(m_settings.twoLevelAnalysis);
      dialog->reject();
    });
  };
  seeWhenOpen();
  trigger(&window, "twoLevelAction");
  seeWhenOpen();
  trigger(&window, "threeLevelAction");
  QCOMPARE(seen, QList<bool>({true, false}));
  QVERIFY(!m_settings.twoLevelAnalysis);
}

void TestMainWindow::helpItems() {
  MainWindow window(m_settings);
  window.show();
  QApplication::setActiveWindow(&window);
  QVERIFY(QTest::qWaitForWindowActive(&window));
  auto* viewHelp = window.findChild<QAction*>("viewHelpAction");
  QSignalSpy helpRequests(viewHelp, &QAction::triggered);
  QTest::keyClick(child<DataSetEditor>(&window, "dataSetEditor"), Qt::Key_F1);
  QCOMPARE(helpRequests.count(), 1);

  // About is modal: close it from its own event loop.
  QTimer::singleShot(0, [] {
    if (QWidget* box = QApplication::activeModalWidget()) box->close();
  });
  trigger(&window, "aboutAction");
  QCOMPARE(m_settings.aboutFromMenu, 1);
  QCOMPARE(m_ended, 0);
}

void TestMainWindow::exitWithNothingUnsavedAsksNothing() {
  MainWindow window(m_settings);
  window.show();
  // Text put there as a load puts it, not typed: nothing to save.
  child<DataSetEditor>(&window, "dataSetEditor")->setPlainText("as loaded");
  trigger(&window, "exitAction");
  QCOMPARE(m_ended, 1);
  QVERIFY(velmora::ui::MessageBox::shown().isEmpty());
  QVERIFY(velmora::ui::FileDialog::requests().isEmpty());
}

void TestMainWindow::closeReasons_data() {
  QTest::addColumn<CloseReason>("reason");
  QTest::addColumn<bool>("endsProgram");
  QTest::addColumn<bool>("asks");  // about the unsaved text first
  QTest::newRow("window system's close") << CloseReason::closedByUser << true << true;
  QTest::newRow("program's own close") << CloseReason::closedByProgram << false << false;
  QTest::newRow("session ending") << CloseReason::sessionEnding << false << false;
  QTest::newRow("SIGTERM") << CloseReason::terminatedByTaskManager << true << false;
}

void TestMainWindow::closeReasons() {
  QFETCH(CloseReason, reason);
  QFETCH(bool, endsProgram);
  QFETCH(bool, asks);
  auto* window = new MainWindow(m_settings);
  // The About box and the dialog stand in front of the main window, as its children.
  auto* aboutBox = new AboutBox(m_settings, window);
  auto* dialog = new OutputFilesDialog({}, window);
  window->show();
  aboutBox->show();
  dialog->show();
  QTest::keyClicks(child<DataSetEditor>(window, "dataSetEditor"), "unsaved");
  velmora::ui::MessageBox::queueAnswer(velmora::ui::MessageBox::Answer::no);

  {
    velmora::ui::CloseReasonScope scope(reason);
    QVERIFY(window->close());  // never cancelled once answered
  }
  QCOMPARE(velmora::ui::MessageBox::shown().size(), asks ? 1 : 0);
  QCOMPARE(m_ended, endsProgram ? 1 : 0);
  QCOMPARE(aboutBox->isVisible(), !endsProgram);
  QCOMPARE(dialog->isVisible(), !endsProgram);
  delete window;
}

void TestMainWindow::exitOnUserCloseClosesInOrder() {
  CloseRecorder recorder;
  auto* window = new MainWindow(m_settings);
  auto* aboutBox = new QWidget;
  aboutBox->setObjectName("aboutBox");
  auto* dialog = new OutputFilesDialog({}, window);
  for (QWidget* widget : {static_cast<QWidget*>(window), aboutBox, static_cast<QWidget*>(dialog)}) {
    widget->installEventFilter(&recorder);
    widget->show();
  }
  const velmora::ui::ProgramWindows windows{aboutBox, window, dialog};
  velmora::ui::exitOnUserClose(CloseReason::closedByUser, windows);
  // The main window's own close comes back as the program's close and ends nothing twice.
  QCOMPARE(recorder.closed, QStringList({"aboutBox", "mainWindow", "outputFilesDialog"}));
  QCOMPARE(m_ended, 1);
  QVERIFY(!window->isVisible());

  // Windows already gone are skipped.
  delete aboutBox;
  delete window;
  velmora::ui::exitOnUserClose(CloseReason::terminatedByTaskManager, windows);
  QCOMPARE(m_ended, 2);
}

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
