// SPDX-License-Identifier: GPL-3.0-or-later
// The Edit menu: Cut and Copy take their enabled state when the menu opens,
// the clipboard keys obey that state until the next opening, Paste replaces
// the selection with the clipboard's text (nothing when it holds none), and
// Fonts sets the editor's font.

#include <QAction>
#include <QClipboard>
#include <QMenu>
#include <QTextCursor>
#include <QtTest>

#include "ui/main/data_set_editor.h"
#include "ui/platform/font_dialog.h"
#include "ui/main/main_window.h"
#include "ui/platform/program_exit.h"
#include "ui/main/shared_settings.h"
#include "widget_lookup.h"

using velmora::ui::DataSetEditor;
using velmora::ui::FontDialog;
using velmora::ui::MainWindow;

namespace {

// Offsets used by the rows below: "alpha" spans 0 to 5, "beta" 6 to 10, the line break sits at 10
// and "gamma" spans 11 to 16. Changing this text shifts the positions and the expected results in
// the data tables.
const QString editorText = "alpha beta\ngamma";

// Selects characters [from, to) of the editor; from == to leaves only a caret.
void select(DataSetEditor* editor, int from, int to) {
  // textCursor() returns a copy, so the editor's selection moves only when setTextCursor() hands
  // the copy back.
  QTextCursor cursor = editor->textCursor();
  cursor.setPosition(from);
  // The anchor stays at from, so a to that is smaller than from gives a selection made backwards.
  cursor.setPosition(to, QTextCursor::KeepAnchor);
  editor->setTextCursor(cursor);
}

// popup() returns at once, where exec() would wait for a choice. Showing the menu is what
// refreshes Cut and Copy; hiding it again leaves the state just set in force.
void openEditMenu(MainWindow& window) {
  auto* menu = window.findChild<QMenu*>("editMenu");
  QVERIFY(menu != nullptr);
  menu->popup(QPoint(0, 0));
  menu->hide();
}

QAction* action(MainWindow& window, const char* name) { return velmora::testing::child<QAction>(&window, name); }

DataSetEditor* editorOf(MainWindow& window) { return velmora::testing::child<DataSetEditor>(&window, "dataSetEditor"); }

}  // namespace

// Every test function, and every data row of one, runs on a window built by init() and deleted by
// cleanup(), so enabled states left by one menu opening cannot reach the next row. The fonts are
// answered through FontDialog's test queue, and the clipboard is the real one of the application.
class TestEditMenu : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void atStartUpEverythingIsEnabled();
  void menuOpeningFollowsTheSelection_data();
  void menuOpeningFollowsTheSelection();
  void clipboardKeysObeyTheLastOpening_data();
  void clipboardKeysObeyTheLastOpening();
  void paste_data();
  void paste();
  void fonts();

 private:
  velmora::ui::SharedSettings m_settings;
  // Owned by the fixture: created in init(), deleted and set back to null in cleanup().
  MainWindow* m_window = nullptr;
};

void TestEditMenu::initTestCase() {
  FontDialog::setTestMode(true);
  // QFAIL returns from the handler only, so a test that ends the program is marked as failed but
  // still runs on.
  velmora::ui::setEndProgramHandler([] { QFAIL("no Edit command may end the program"); });
  QVERIFY(QGuiApplication::clipboard() != nullptr);
}

void TestEditMenu::init() {
  m_settings = {};
  FontDialog::clearTestState();
  m_window = new MainWindow(m_settings);
  m_window->show();
  QVERIFY(QTest::qWaitForWindowExposed(m_window));
  editorOf(*m_window)->setPlainText(editorText);
  // A marker: rows in which a key must do nothing expect to find "before" still on the clipboard.
  QGuiApplication::clipboard()->setText("before");
}

void TestEditMenu::cleanup() {
  // A handler that does nothing is in place while the window is deleted, so ending the program
  // during that deletion is not a failure. The failing handler returns for the next test.
  velmora::ui::setEndProgramHandler([] {});
  delete m_window;
  m_window = nullptr;
  velmora::ui::setEndProgramHandler([] { QFAIL("no Edit command may end the program"); });
}

void TestEditMenu::atStartUpEverythingIsEnabled() {
  // The editor has only a caret here, which would disable Cut and Copy at a menu opening; they are
  // enabled because the menu has not opened yet.
  for (const char* name : {"cutAction", "copyAction", "pasteAction", "fontsAction"})
    QVERIFY2(action(*m_window, name)->isEnabled(), name);
  QCOMPARE(action(*m_window, "cutAction")->shortcut(), QKeySequence("Ctrl+X"));
  QCOMPARE(action(*m_window, "copyAction")->shortcut(), QKeySequence("Ctrl+C"));
  QCOMPARE(action(*m_window, "pasteAction")->shortcut(), QKeySequence("Ctrl+V"));
}

void TestEditMenu::menuOpeningFollowsTheSelection_data() {
  QTest::addColumn<int>("from");
  QTest::addColumn<int>("to");
  QTest::addColumn<bool>("cutCopyEnabled");
  QTest::newRow("caret only") << 3 << 3 << false;
  QTest::newRow("one character") << 3 << 4 << true;
  QTest::newRow("selected backwards") << 8 << 2 << true;
  // Positions 6 to 13 cover "beta", the line break and "ga".
  QTest::newRow("across lines") << 6 << 13 << true;
}

void TestEditMenu::menuOpeningFollowsTheSelection() {
  QFETCH(int, from);
  QFETCH(int, to);
  QFETCH(bool, cutCopyEnabled);
  // Open once with the opposite state first, so the opening really sets it.
  select(editorOf(*m_window), 0, cutCopyEnabled ? 0 : 1);
  // For "caret only" this opening sees one selected character and enables Cut and Copy, and the
  // second must disable them; for the other rows it is the reverse.
  openEditMenu(*m_window);
  select(editorOf(*m_window), from, to);
  openEditMenu(*m_window);
  QCOMPARE(action(*m_window, "cutAction")->isEnabled(), cutCopyEnabled);
  QCOMPARE(action(*m_window, "copyAction")->isEnabled(), cutCopyEnabled);
  QVERIFY(action(*m_window, "pasteAction")->isEnabled());
  QVERIFY(action(*m_window, "fontsAction")->isEnabled());
}

void TestEditMenu::clipboardKeysObeyTheLastOpening_data() {
  QTest::addColumn<bool>("openMenu");          // open the menu before the key at all
  QTest::addColumn<bool>("selectedAtOpening");
  QTest::addColumn<bool>("selectedAtKey");     // "alpha" selected when the key is pressed
  QTest::addColumn<int>("key");
  QTest::addColumn<QString>("clipboard");
  QTest::addColumn<QString>("text");

  const QString rest = " beta\ngamma";
  QTest::newRow("Ctrl+X after opening with a selection")
      << true << true << true << int(Qt::Key_X) << "alpha" << rest;
  QTest::newRow("Ctrl+C after opening with a selection")
      << true << true << true << int(Qt::Key_C) << "alpha" << editorText;
  // "alpha" is selected when the key arrives, yet nothing is cut: the state from the opening
  // decides, and the editor must not handle the key on its own either.
  QTest::newRow("Ctrl+X after opening without one does nothing")
      << true << false << true << int(Qt::Key_X) << "before" << editorText;
  QTest::newRow("Ctrl+C after opening without one does nothing")
      << true << false << true << int(Qt::Key_C) << "before" << editorText;
  // An enabled Cut without a selection still writes to the clipboard, so the marker from init() is
  // lost.
  QTest::newRow("Ctrl+X still enabled, nothing selected: clipboard emptied")
      << true << true << false << int(Qt::Key_X) << "" << editorText;
  // With openMenu false, selectedAtOpening is not used.
  QTest::newRow("Ctrl+C at start-up, nothing selected: clipboard emptied")
      << false << false << false << int(Qt::Key_C) << "" << editorText;
  QTest::newRow("Ctrl+X at start-up cuts")
      << false << false << true << int(Qt::Key_X) << "alpha" << rest;
}

void TestEditMenu::clipboardKeysObeyTheLastOpening() {
  QFETCH(bool, openMenu);
  QFETCH(bool, selectedAtOpening);
  QFETCH(bool, selectedAtKey);
  QFETCH(int, key);
  QFETCH(QString, clipboard);
  QFETCH(QString, text);

  DataSetEditor* editor = editorOf(*m_window);
  if (openMenu) {
    select(editor, 0, selectedAtOpening ? 5 : 0);
    openEditMenu(*m_window);
  }
  // Changes the selection without opening the menu, so the enabled state may now disagree with it.
  select(editor, 0, selectedAtKey ? 5 : 0);
  QTest::keyClick(editor, Qt::Key(key), Qt::ControlModifier);
  QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
  QCOMPARE(editor->toPlainText(), text);
}

void TestEditMenu::paste_data() {
  QTest::addColumn<bool>("clipboardHasText");
  QTest::addColumn<int>("from");
  QTest::addColumn<int>("to");
  QTest::addColumn<bool>("byKey");
  QTest::addColumn<QString>("text");

  QTest::newRow("replaces the selection") << true << 0 << 5 << false << "1 0 beta\ngamma";
  QTest::newRow("inserts at the caret") << true << 5 << 5 << false << "alpha1 0 beta\ngamma";
  QTest::newRow("Ctrl+V replaces the selection") << true << 6 << 10 << true << "alpha 1 0\ngamma";
  // Positions 0 to 6 are "alpha " with its space, which leaves "beta" at the start.
  QTest::newRow("empty clipboard deletes the selection") << false << 0 << 6 << false << "beta\ngamma";
  QTest::newRow("empty clipboard, caret only") << false << 3 << 3 << true << editorText;
}

void TestEditMenu::paste() {
  QFETCH(bool, clipboardHasText);
  QFETCH(int, from);
  QFETCH(int, to);
  QFETCH(bool, byKey);
  QFETCH(QString, text);

  // init() has put "before" on the clipboard, so the rows without text must clear it.
  if (clipboardHasText)
    QGuiApplication::clipboard()->setText("1 0");
  else
    QGuiApplication::clipboard()->clear();
  select(editorOf(*m_window), from, to);
  if (byKey)
    QTest::keyClick(editorOf(*m_window), Qt::Key_V, Qt::ControlModifier);
  else
    action(*m_window, "pasteAction")->trigger();
  QCOMPARE(editorOf(*m_window)->toPlainText(), text);
}

void TestEditMenu::fonts() {
  const QFont before = editorOf(*m_window)->font();
  QVERIFY(QFontInfo(before).fixedPitch());
  QCOMPARE(before.pointSizeF(), 9.75);

  // The cancelled dialog comes first, while the font is still the original one to compare with.
  FontDialog::queueCancel();
  action(*m_window, "fontsAction")->trigger();
  QCOMPARE(editorOf(*m_window)->font(), before);

  QFont chosen = before;
  // Only the size differs from the old font, so the size alone shows that the choice was applied.
  chosen.setPointSizeF(14);
  FontDialog::queueFont(chosen);
  action(*m_window, "fontsAction")->trigger();
  QCOMPARE(editorOf(*m_window)->font().pointSizeF(), 14.0);
  // The cancelled dialog counts as a request too; it is the first one, whose starting font is
  // checked below.
  QCOMPARE(FontDialog::requests().size(), 2);
  // The dialog starts on the editor's font as drawn, the family it lists.
  QCOMPARE(FontDialog::requests().constFirst().family(), QFontInfo(before).family());
  QCOMPARE(FontDialog::requests().constFirst().pointSizeF(), 9.75);
  // A font changes how the text looks, not the text: nothing to save.
  QVERIFY(!m_window->windowTitle().endsWith(" *"));
}

// Supplies main() with the application object. The moc file is included after it because the
// Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TestEditMenu)
#include "test_edit_menu.moc"
