// SPDX-License-Identifier: GPL-3.0-or-later
// The help window and the help file: the table of contents, keywords,
// navigation, failures reported inside the window, where the window opens,
// lines that wrap instead of scrolling sideways, Find, and the help file's own
// keywords and links.

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

#include "ui/help/help_viewer.h"
#include "ui/main/main_window.h"
#include "ui/main/shared_settings.h"
#include "widget_lookup.h"

using velmora::testing::child;
using velmora::ui::HelpViewer;

namespace {

// Drives the help window through its public calls, its buttons and its keys, then reads the
// outcome from the embedded browser: the source URL and its fragment, the plain text and the
// scroll bars. Tests of the window's behaviour mostly load a small sample file that initTestCase
// writes once, while tests of content and page width read the real help file from the source tree.
// The window is found by object name, so the tests count on there being one at a time. cleanup
// drops that window and the request recorder after each test or data row, so no test inherits the
// state of another.
const QString sourceHelpFile = QStringLiteral(VELMORA_SOURCE_DIR "/help/velmora.hlp");

// Returns the text of `path`, or an empty text when it cannot be read.
QString readText(const QString& path) {
  // A file that cannot be opened and one with no content give the same empty text, so callers
  // check for an empty result before they trust any search in it.
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

// Returns the help window, or nullptr while there is none.
HelpViewer* helpWindow() { return velmora::testing::windowNamed<HelpViewer>("helpViewer"); }

// Returns the browser that renders the help in `viewer`.
QTextBrowser* browserOf(HelpViewer* viewer) { return child<QTextBrowser>(viewer, "helpBrowser"); }

// Returns true when no message box is shown anywhere.
bool noMessageBox() {
  // Only visible boxes count; one that exists but is hidden does not fail the check.
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (qobject_cast<QMessageBox*>(widget) != nullptr && widget->isVisible()) return false;
  return true;
}

}  // namespace

// Qt Test finds the private slots by name: a slot ending in _data supplies the rows for the slot
// without that ending, which then runs once for each row and reads it with QFETCH.
class TestHelp : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanup();

  void viewHelpFileOpensTheTableOfContents();
  void requestUsesTheProgramDirectoryWhateverTheWorkingDirectory();
  void keywordScrollsToItsTopicAndNavigationWorks();
  void failuresAreReportedInTheWindow_data();
  void failuresAreReportedInTheWindow();
  void helpAskedFromADialogBelongsToIt();
  void everyKeywordTheProgramOpensIsFiled();
  void everyLinkOfTheHelpFileLeadsToATopic();
  void everyPictureOfTheHelpFileStandsBesideIt();
  void placement_data();
  void placement();
  void theWindowOpensBesideItsCallerOnTheScreen();
  void noPageScrollsSideways_data();
  void noPageScrollsSideways();
  void findSearchesThePage();

 private:
  // Removes its folder when the test object is destroyed, so the sample stays readable through the
  // whole run.
  QTemporaryDir m_dir;
  QString m_sample;  // a small help file of two topics far apart
};

void TestHelp::initTestCase() {
  QVERIFY(m_dir.isValid());
  // The test object's constructor cannot report a failure, but a QVERIFY here stops the run before
  // any test uses a sample that was not written.
  m_sample = m_dir.filePath("sample.hlp");
  QString html = "<html><head><meta charset=\"utf-8\"></head><body>"
                 "<h1><a name=\"table of contents\"></a>Contents</h1><p><a href=\"#far\">Far</a></p>";
  // These paragraphs push the second topic far below the first view. Tests rely on that distance
  // when they expect the scroll bar to move by more than 1000.
  for (int i = 0; i < 300; ++i) html += "<p>filler</p>";
  // Two anchors mark the same place: "far" is the target of the link, "Far Topic" tests matching
  // regardless of case. The visible text holds the word "far" just twice, in the link and in this
  // heading, and the Find test depends on that count. The accented word shows whether the file is
  // read as UTF-8.
  html += "<h2><a name=\"far\"></a><a name=\"Far Topic\"></a>The far topic</h2><p>été</p>";
  // Text after the topic leaves room to scroll its heading up to the top of the view.
  for (int i = 0; i < 50; ++i) html += "<p>filler</p>";
  html += "</body></html>";
  QFile file(m_sample);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(html.toUtf8());
}

// Runs after each test function and each data row, even a failed one. Windows opened without a
// parent have no owner to delete them, so they are deleted here; when an owner has already taken
// the window with it, helpWindow returns nullptr and the delete does nothing.
void TestHelp::cleanup() {
  HelpViewer::setRequestRecorder({});
  delete helpWindow();
}

void TestHelp::viewHelpFileOpensTheTableOfContents() {
  // The source tree's help folder stands in for the program directory, so the real help file is
  // the one found.
  const QString programDirectory = QFileInfo(sourceHelpFile).absolutePath();
  QWidget owner;
  owner.show();
  velmora::ui::showHelpContents(&owner, programDirectory);

  HelpViewer* viewer = helpWindow();
  QVERIFY(viewer != nullptr);
  QVERIFY(viewer->isVisible());
  QCOMPARE(browserOf(viewer)->source().toLocalFile(), sourceHelpFile);
  QCOMPARE(browserOf(viewer)->source().fragment(), QString(velmora::ui::contentsKeyword));
  QVERIFY(browserOf(viewer)->toPlainText().contains("Contents"));
  QVERIFY(noMessageBox());

  // Asking again raises the one window instead of opening another.
  velmora::ui::showHelpContents(&owner, programDirectory);
  QCOMPARE(helpWindow(), viewer);
  // Counting the children catches a second window even if the lookup by name still returned the
  // first.
  QCOMPARE(owner.findChildren<HelpViewer*>().size(), 1);
}

void TestHelp::requestUsesTheProgramDirectoryWhateverTheWorkingDirectory() {
  QList<QPair<QString, QString>> requests;
  // The recorder holds a reference to the local list, so it must not be called after this test;
  // cleanup replaces it with an empty one. While it is set, a request is recorded and no window
  // opens, which the last check confirms.
  HelpViewer::setRequestRecorder(
      [&](const QString& path, const QString& keyword) { requests.append({path, keyword}); });
  velmora::ui::SharedSettings settings;
  settings.programDirectory = "/opt/velmora/bin";
  velmora::ui::MainWindow window(settings);
  const QString before = QDir::currentPath();
  // The action is triggered from two different working directories. A path built from the current
  // directory would differ between the two requests, or from the expected one.
  QVERIFY(QDir::setCurrent(m_dir.path()));
  velmora::testing::trigger(&window, "viewHelpAction");
  QVERIFY(QDir::setCurrent(QDir::tempPath()));
  velmora::testing::trigger(&window, "viewHelpAction");
  // The working directory belongs to the whole process, so it is put back before the comparisons,
  // which leave the function when they fail.
  QDir::setCurrent(before);

  const QPair<QString, QString> expected{"/opt/velmora/bin/velmora.hlp", "table of contents"};
  QCOMPARE(requests, (QList<QPair<QString, QString>>{expected, expected}));
  QCOMPARE(helpWindow(), nullptr);
}

void TestHelp::keywordScrollsToItsTopicAndNavigationWorks() {
  HelpViewer* viewer = HelpViewer::open(nullptr, m_sample, "table of contents");
  QVERIFY(viewer != nullptr);
  QTextBrowser* browser = browserOf(viewer);
  // Kept as the reference for the return to the contents at the end.
  const int top = browser->verticalScrollBar()->value();
  QVERIFY(top < 50);  // the contents stand at the head of the file
  auto* back = viewer->findChild<QPushButton*>("backButton");
  auto* forward = viewer->findChild<QPushButton*>("forwardButton");
  auto* contents = viewer->findChild<QPushButton*>("contentsButton");
  QVERIFY(back && forward && contents);
  // The first page shown has nothing before it in the history.
  QVERIFY(!back->isEnabled());

  // Keywords match regardless of case.
  QVERIFY(viewer->showKeyword(m_sample, "far topic"));
  // The fragment has the spelling filed in the document, not the one asked for: "far topic"
  // becomes "Far Topic".
  QCOMPARE(browser->source().fragment(), QString("Far Topic"));
  QVERIFY(browser->verticalScrollBar()->value() > top + 1000);
  QVERIFY(browser->toPlainText().contains(QString::fromUtf8("été")));  // read as UTF-8

  QVERIFY(back->isEnabled());
  back->click();
  QCOMPARE(browser->source().fragment(), QString("table of contents"));
  QVERIFY(forward->isEnabled());
  forward->click();
  QCOMPARE(browser->source().fragment(), QString("Far Topic"));
  contents->click();
  QCOMPARE(browser->source().fragment(), QString("table of contents"));
  QCOMPARE(browser->verticalScrollBar()->value(), top);
}

void TestHelp::failuresAreReportedInTheWindow_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("keyword");
  QTest::addColumn<QString>("report");
  // True when the file itself is good and only the topic is missing, so the Contents button still
  // has somewhere to go. It also selects which name the report must show: the keyword when true,
  // the path when false.
  QTest::addColumn<bool>("contentsOffered");
  QTest::newRow("missing file") << m_dir.filePath("absent/velmora.hlp") << "table of contents"
                                << "Help file not found" << false;
  // The folder exists, so a check for mere existence would let this row through.
  QTest::newRow("a folder, not a file") << m_dir.path() << "table of contents" << "Help file not found"
                                        << false;
  QTest::newRow("unknown keyword") << m_sample << "no such topic" << "Topic not found" << true;
  // The report must show the keyword literally. Were it inserted as markup, the plain text would
  // hold "x" in place of "<b>x</b>" and the test would fail.
  QTest::newRow("keyword with markup") << m_sample << "<b>x</b>" << "Topic not found" << true;
}

void TestHelp::failuresAreReportedInTheWindow() {
  QFETCH(QString, path);
  QFETCH(QString, keyword);
  QFETCH(QString, report);
  QFETCH(bool, contentsOffered);

  // A good page first: the report must replace it, with nothing to go back to.
  HelpViewer* viewer = HelpViewer::open(nullptr, m_sample, "far");
  QVERIFY(viewer != nullptr);
  QVERIFY(!viewer->showKeyword(path, keyword));

  const QString shown = browserOf(viewer)->toPlainText();
  QVERIFY2(shown.contains(report), qPrintable(shown));
  QVERIFY2(shown.contains(contentsOffered ? keyword : path), qPrintable(shown));
  QVERIFY(viewer->isVisible());
  QVERIFY(noMessageBox());
  QVERIFY(!viewer->findChild<QPushButton*>("backButton")->isEnabled());
  auto* contents = viewer->findChild<QPushButton*>("contentsButton");
  QCOMPARE(contents->isEnabled(), contentsOffered);
  if (contentsOffered) {
    contents->click();
    QCOMPARE(browserOf(viewer)->source().fragment(), QString("table of contents"));
    // The report must not linger once a real page is loaded.
    QVERIFY(!browserOf(viewer)->toPlainText().contains(report));
  }
}

void TestHelp::helpAskedFromADialogBelongsToIt() {
  QWidget mainWindow;
  mainWindow.show();
  HelpViewer* viewer = HelpViewer::open(&mainWindow, m_sample, "table of contents");
  QCOMPARE(viewer->parentWidget(), &mainWindow);

  {
    // A modal dialog blocks every window but its own: the help it asks for must be its own.
    QDialog dialog(&mainWindow);
    // Shown with show() instead of exec(), the dialog is modal yet the test goes on running.
    dialog.setModal(true);
    dialog.show();
    auto* button = new QPushButton("Help", &dialog);
    // The caller is a button, not a window: the viewer must attach to the window that holds it.
    // The same viewer is expected back, moved from the main window to the dialog.
    QCOMPARE(HelpViewer::open(button, m_sample, "far"), viewer);
    QCOMPARE(viewer->parentWidget(), &dialog);
    // Giving a widget a new parent in Qt can turn it into an embedded child and hides it, so both
    // the window state and the visibility are checked after the move.
    QVERIFY(viewer->isWindow());
    QVERIFY(viewer->isVisible());
    QCOMPARE(browserOf(viewer)->source().fragment(), QString("far"));
  }
  // The dialog took its help window with it; the next request builds a new one.
  QCOMPARE(helpWindow(), nullptr);
  QVERIFY(HelpViewer::open(&mainWindow, m_sample, "far") != nullptr);
}

void TestHelp::everyKeywordTheProgramOpensIsFiled() {
  const QString html = readText(sourceHelpFile);
  QVERIFY2(!html.isEmpty(), "help/velmora.hlp can be read");
  // The list is searched with exact case below, which is stricter than the viewer's own lookup.
  const QStringList keywords = HelpViewer::keywordsIn(html);
  for (const char* keyword : velmora::ui::openedKeywords)
    QVERIFY2(keywords.contains(QString(keyword)), keyword);

  // The copy the build puts beside the program is the same file.
  const QString installed = QStringLiteral(VELMORA_BIN_DIR "/") + velmora::ui::helpFileName;
  // Without a copy in the build folder this comparison is skipped, not failed.
  if (QFile::exists(installed)) QCOMPARE(readText(installed), html);
}

void TestHelp::everyLinkOfTheHelpFileLeadsToATopic() {
  const QString html = readText(sourceHelpFile);
  QVERIFY(!html.isEmpty());
  QStringList keywords = HelpViewer::keywordsIn(html);
  // removeDuplicates returns how many entries it removed, so 0 means that no name is filed twice.
  QCOMPARE(keywords.removeDuplicates(), 0);  // each keyword files one topic

  // Matches only links within the file, those whose target starts with "#", and captures the name
  // after it.
  const QRegularExpression link("href=\"#([^\"]+)\"");
  int links = 0;
  for (const QRegularExpressionMatch& match : link.globalMatch(html)) {
    ++links;
    QVERIFY2(keywords.contains(match.captured(1)), qPrintable("#" + match.captured(1)));
  }
  // Guards against an empty pass: if the pattern matched nothing, the loop would check nothing.
  QVERIFY(links > 0);
}

void TestHelp::everyPictureOfTheHelpFileStandsBesideIt() {
  // The build copies the help file and its pictures beside the program, where it opens them.
  const QString builtHelpFile = QStringLiteral(VELMORA_BIN_DIR "/") + velmora::ui::helpFileName;
  // Both copies must be readable here, so this test needs the build's copy to be in place.
  for (const QString& helpFile : {sourceHelpFile, builtHelpFile}) {
    const QString html = readText(helpFile);
    QVERIFY2(!html.isEmpty(), qPrintable(helpFile));
    // Finds only images whose src attribute comes directly after "img"; one written with another
    // attribute first would go unchecked.
    const QRegularExpression picture("<img src=\"([^\"]+)\"");
    int pictures = 0;
    for (const QRegularExpressionMatch& match : picture.globalMatch(html)) {
      ++pictures;
      // Picture paths are resolved against the folder of the help file being read, so each copy
      // needs its own pictures.
      const QString path = QFileInfo(helpFile).dir().filePath(match.captured(1));
      // QImage is null both for a missing file and for one it cannot decode.
      QVERIFY2(!QImage(path).isNull(), qPrintable(path + " does not open as a picture"));
    }
    QVERIFY(pictures > 0);
  }
}

void TestHelp::placement_data() {
  QTest::addColumn<QRect>("caller");  // the frame of the window asking
  QTest::addColumn<QSize>("size");
  QTest::addColumn<QRect>("area");
  QTest::addColumn<QRect>("placed");
  // The help window's frame, title bar and borders included.
  const QSize help(770, 630);
  const QRect xga(0, 0, 1024, 768), sxga(0, 0, 1280, 1024);
  // The main window (555 x 341) and the dialog (430 x 286) centred on 1024 x 768, as they open.
  QTest::newRow("main window on 1024 x 768: centred over it") << QRect(234, 213, 555, 341) << help << xga
                                                           << QRect(127, 69, 770, 630);
  // Neither side has room for 770 pixels, so the window is centred over the caller: 297 + (430 -
  // 770) / 2 = 127 across and 241 + (286 - 630) / 2 = 69 down.
  QTest::newRow("dialog on 1024 x 768: centred over it") << QRect(297, 241, 430, 286) << help << xga
                                                      << QRect(127, 69, 770, 630);
  // The expected left edge leaves a gap of 8 pixels: 10 + 400 + 8 = 418. The right edge, 418 + 770
  // = 1188, still fits within 1280, and the top lines up with the caller's.
  QTest::newRow("room on the right") << QRect(10, 100, 400, 300) << help << sxga << QRect(418, 100, 770, 630);
  // To the right the window would end at 860 + 400 + 8 + 770 = 2038, past 1280. To the left it
  // starts at 860 - 8 - 770 = 82.
  QTest::newRow("room on the left only") << QRect(860, 100, 400, 300) << help << sxga << QRect(82, 100, 770, 630);
  // Level with the caller the window would end at 700 + 630 = 1330, so its top moves up to 1024 -
  // 630 = 394.
  QTest::newRow("beside, but kept above the screen's bottom") << QRect(10, 700, 400, 300) << help << sxga
                                                             << QRect(418, 394, 770, 630);
  // Beside the caller it would start at -300 + 555 + 8 = 263 and end at 1033, 9 pixels too far.
  // Centred over the caller it would start left of and above the screen, so both coordinates are
  // held at 0.
  QTest::newRow("a caller partly off the screen") << QRect(-300, -50, 555, 341) << help << xga
                                                 << QRect(0, 0, 770, 630);
  // The size gives way here: the window shrinks to the whole area.
  QTest::newRow("a screen smaller than the window") << QRect(0, 0, 300, 200) << help << QRect(0, 0, 640, 480)
                                                   << QRect(0, 0, 640, 480);
  // The area does not start at 0, so limits must be taken from its own edges. Across, 1290 + 400 +
  // 8 = 1698; down, the caller's top of 10 lies above the area and becomes 24.
  QTest::newRow("a second screen to the right, less its panel") << QRect(1290, 10, 400, 300) << help
                                                               << QRect(1280, 24, 1280, 1000)
                                                               << QRect(1698, 24, 770, 630);
  // An empty rectangle means no caller: (1024 - 770) / 2 = 127 and (768 - 630) / 2 = 69.
  QTest::newRow("no caller: the screen's middle") << QRect() << help << xga << QRect(127, 69, 770, 630);
}

void TestHelp::placement() {
  QFETCH(QRect, caller);
  QFETCH(QSize, size);
  QFETCH(QRect, area);
  QFETCH(QRect, placed);
  const QRect given = HelpViewer::placement(caller, size, area);
  QCOMPARE(given, placed);
  // Holds for each row, so a wrong expected rectangle that leaves the area fails as well.
  QVERIFY(area.contains(given));
}

void TestHelp::theWindowOpensBesideItsCallerOnTheScreen() {
  QWidget caller;
  caller.resize(300, 200);
  caller.move(20, 20);
  caller.show();
  // Frame geometry includes the window manager's decoration, which may be known only once the
  // window is on the screen.
  QVERIFY(QTest::qWaitForWindowExposed(&caller));
  HelpViewer* viewer = HelpViewer::open(&caller, m_sample, "table of contents");
  QVERIFY(viewer != nullptr);
  QVERIFY(QTest::qWaitForWindowExposed(viewer));
  const QRect area = caller.screen()->availableGeometry();
  QVERIFY2(area.contains(viewer->frameGeometry()), "the help window lies within the screen");
  // The window opens with 760 x 600 of content. The difference between frame and content size adds
  // the decoration, because placement works on whole frames.
  QCOMPARE(viewer->frameGeometry(),
           HelpViewer::placement(caller.frameGeometry(), QSize(760, 600) + (viewer->frameGeometry().size() - viewer->size()), area));

  // Moved by the user and asked again by the same window, it stays where it was put.
  viewer->move(viewer->pos() + QPoint(-5, -5));
  // The position is read back after the move, so the check holds even if the window system
  // adjusted it.
  const QPoint moved = viewer->pos();
  HelpViewer::open(&caller, m_sample, "far");
  QCOMPARE(viewer->pos(), moved);
}

void TestHelp::noPageScrollsSideways_data() {
  QTest::addColumn<int>("width");
  QTest::newRow("as it opens on a small screen") << 760;
  QTest::newRow("narrow") << 420;
}

void TestHelp::noPageScrollsSideways() {
  QFETCH(int, width);
  const QString html = readText(sourceHelpFile);
  QVERIFY(!html.isEmpty());
  HelpViewer* viewer = HelpViewer::open(nullptr, sourceHelpFile, "table of contents");
  QVERIFY(viewer != nullptr);
  // The width under test is set after opening, since the window picks its own size first.
  viewer->resize(width, 500);
  QVERIFY(QTest::qWaitForWindowExposed(viewer));
  QTextBrowser* browser = browserOf(viewer);
  // Every topic, the one with velmora-amova's usage line among them.
  const QStringList keywords = HelpViewer::keywordsIn(html);
  // Makes sure the page with the long usage line, the likeliest to overflow, is really among those
  // visited.
  QVERIFY(keywords.contains("velmora-amova"));
  for (const QString& keyword : keywords) {
    QVERIFY(viewer->showKeyword(sourceHelpFile, keyword));
    // Lets pending layout and resize events run before the widths are measured.
    QCoreApplication::processEvents();
    // One pixel of tolerance allows for the document's width being fractional while the viewport's
    // is whole.
    QVERIFY2(browser->document()->size().width() <= browser->viewport()->width() + 1,
             qPrintable(QString("%1: %2 wide in %3").arg(keyword).arg(browser->document()->size().width())
                            .arg(browser->viewport()->width())));
    QCOMPARE(browser->horizontalScrollBar()->maximum(), 0);
  }
}

void TestHelp::findSearchesThePage() {
  HelpViewer* viewer = HelpViewer::open(nullptr, m_sample, "table of contents");
  QVERIFY(viewer != nullptr);
  // Focus checks need an active window: QApplication::focusWidget returns nothing while no window
  // of the program is active.
  QApplication::setActiveWindow(viewer);
  QVERIFY(QTest::qWaitForWindowActive(viewer));
  QTextBrowser* browser = browserOf(viewer);
  auto* bar = child<QWidget>(viewer, "findBar");
  auto* field = child<QLineEdit>(viewer, "findField");
  auto* status = child<QLabel>(viewer, "findStatus");
  QVERIFY(!bar->isVisible());

  // The key goes to the browser, so the shortcut must work while the page has the focus.
  QTest::keyClick(browser, Qt::Key_F, Qt::ControlModifier);
  QVERIFY(bar->isVisible());
  QCOMPARE(QApplication::focusWidget(), field);

  // Found as it is typed, regardless of case: "Far" is the link in the contents.
  QTest::keyClicks(field, "far");
  QCOMPARE(browser->textCursor().selectedText(), "Far");
  // The start positions of the two matches identify them in the checks that follow, since the
  // selected text alone differs only in case.
  const int first = browser->textCursor().selectionStart();
  QTest::keyClick(field, Qt::Key_Return);
  QCOMPARE(browser->textCursor().selectedText().toLower(), "far");
  const int second = browser->textCursor().selectionStart();
  QVERIFY(second > first);
  QVERIFY(browser->verticalScrollBar()->value() > 1000);  // scrolled to the far topic
  // Shift with Return searches backwards, from the heading to the link.
  QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
  QCOMPARE(browser->textCursor().selectionStart(), first);
  // Past the last place the search goes on from the top.
  QTest::keyClick(field, Qt::Key_Return);
  // From the link, the first Return reaches the heading and this one passes the end and comes back
  // to the link.
  QTest::keyClick(field, Qt::Key_Return);
  QCOMPARE(browser->textCursor().selectionStart(), first);
  QCOMPARE(status->text(), "Continued from the top");

  // Typed after the text already in the field, which makes "farzzz".
  QTest::keyClicks(field, "zzz");
  QCOMPARE(status->text(), "\"farzzz\" is not on this page");
  QCOMPARE(browser->textCursor().selectionStart(), first);  // the last place found stays selected

  QTest::keyClick(field, Qt::Key_Escape);
  QVERIFY(!bar->isVisible());
  QCOMPARE(QApplication::focusWidget(), browser);
  // The Find button opens it again, the text ready to be typed over.
  child<QPushButton>(viewer, "findButton")->click();
  QVERIFY(bar->isVisible());
  // The whole text is selected, so the next key typed replaces it.
  QCOMPARE(field->selectedText(), "farzzz");
}

// Supplies a main function that creates the QApplication the widgets need and runs the slots. The
// moc file is included after it because the class with Q_OBJECT is defined in this source file,
// not in a header.
QTEST_MAIN(TestHelp)
#include "test_help.moc"
