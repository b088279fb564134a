// SPDX-License-Identifier: GPL-3.0-or-later
// The platform layer's own promises, which every window relies on: a message
// box in test mode answers with its default button unless told otherwise, the
// real box offers what it says (its default and Escape answers, an
// informative text read as plain text), the file dialogs read the filter list
// as the program writes it, the busy pointer never stacks, the font dialog
// starts on a font it lists, and a minimised dialog comes back with the
// windows behind it.

#include <QDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "ui/main/data_set_editor.h"
#include "ui/platform/file_dialog.h"
#include "ui/platform/font_dialog.h"
#include "ui/platform/message_box.h"
#include "ui/platform/modal_window_keeper.h"
#include "ui/platform/pointer.h"

using velmora::ui::FileDialog;
using velmora::ui::FontDialog;
using velmora::ui::MessageBox;
using velmora::ui::Pointer;

// Drives the wrappers for message boxes, file and font dialogs, the busy pointer and minimised
// windows, with data functions that feed rows to the test of the same name. The message box and
// pointer wrappers keep static records, so a test that counts them clears them first. Where the
// real dialog matters, test mode goes off for a single call, and a zero timer armed beforehand
// inspects and closes the dialog from inside its nested event loop. Test mode has to come back on
// straight after, or a later call would open a real dialog that nobody answers.
class TestPlatformLayer : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void messageBoxAnswers_data();
  void messageBoxAnswers();
  void realMessageBox_data();
  void realMessageBox();
  void fontDialogStartsOnTheDrawnFont();
  void aMinimisedDialogComesBackWithItsWindows_data();
  void aMinimisedDialogComesBackWithItsWindows();
  void filterPatterns_data();
  void filterPatterns();
  void busyPointerDoesNotStack();
};

void TestPlatformLayer::initTestCase() {
  MessageBox::setTestMode(true);
  Pointer::setTestMode(true);
}

void TestPlatformLayer::messageBoxAnswers_data() {
  QTest::addColumn<int>("buttons");
  QTest::addColumn<QList<int>>("queued");
  QTest::addColumn<int>("answer");
  using A = MessageBox::Answer;
  // The columns are plain ints, so the enums are cast here and cast back in the test, and need no
  // metatype of their own.
  const int ok = int(MessageBox::Buttons::ok);
  const int yesNo = int(MessageBox::Buttons::yesNo);
  QTest::newRow("OK, nothing queued") << ok << QList<int>{} << int(A::ok);
  QTest::newRow("Yes/No, nothing queued: No is the default") << yesNo << QList<int>{} << int(A::no);
  QTest::newRow("Yes/No, Yes queued") << yesNo << QList<int>{int(A::yes)} << int(A::yes);
  // A queued answer counts only if the box has that button: OK on a Yes/No box is passed over and
  // the default, No, comes back.
  QTest::newRow("Yes/No, OK queued: not offered, default") << yesNo << QList<int>{int(A::ok)}
                                                           << int(A::no);
  QTest::newRow("OK, Yes queued: not offered, default") << ok << QList<int>{int(A::yes)} << int(A::ok);
  const int yesNoCancel = int(MessageBox::Buttons::yesNoCancel);
  QTest::newRow("Yes/No/Cancel, nothing queued: Yes is the default") << yesNoCancel << QList<int>{} << int(A::yes);
  QTest::newRow("Yes/No/Cancel, Cancel queued") << yesNoCancel << QList<int>{int(A::cancel)} << int(A::cancel);
  QTest::newRow("Yes/No/Cancel, No queued") << yesNoCancel << QList<int>{int(A::no)} << int(A::no);
  QTest::newRow("Yes/No, Cancel queued: not offered, default") << yesNo << QList<int>{int(A::cancel)} << int(A::no);
}

void TestPlatformLayer::messageBoxAnswers() {
  QFETCH(int, buttons);
  QFETCH(QList<int>, queued);
  QFETCH(int, answer);
  // The record of shown boxes is static and outlives a data row; without the clearing, the size
  // check below would also count the boxes of earlier rows.
  MessageBox::clearTestState();
  // Answers are queued before the box is shown, because in test mode show() returns at once with
  // the queued answer or the default.
  for (int q : queued) MessageBox::queueAnswer(MessageBox::Answer(q));
  const auto given = MessageBox::show(nullptr, "Overwrite existing file?", "VELMORA",
                                      MessageBox::Buttons(buttons), MessageBox::Icon::exclamation, "where");
  QCOMPARE(int(given), answer);
  QCOMPARE(MessageBox::shown().size(), 1);
  const MessageBox::Shown box = MessageBox::shown().constFirst();
  QCOMPARE(box.text, "Overwrite existing file?");
  QCOMPARE(box.title, "VELMORA");
  QCOMPARE(int(box.buttons), buttons);
  QCOMPARE(box.icon, MessageBox::Icon::exclamation);
  QCOMPARE(box.informativeText, "where");
}

// The box the user sees, not the seam: its buttons, the default one, what
// Escape answers, and an informative text that shows as typed.
void TestPlatformLayer::realMessageBox_data() {
  QTest::addColumn<int>("buttons");
  QTest::addColumn<QStringList>("offered");
  QTest::addColumn<QString>("defaultButton");
  QTest::addColumn<int>("escapeAnswer");
  using A = MessageBox::Answer;
  QTest::newRow("OK") << int(MessageBox::Buttons::ok) << QStringList{"OK"} << "OK" << int(A::ok);
  // The texts carry the ampersand that marks the keyboard mnemonic, since QAbstractButton::text()
  // returns it unstripped.
  QTest::newRow("Yes/No") << int(MessageBox::Buttons::yesNo) << QStringList{"&Yes", "&No"} << "&No" << int(A::no);
  QTest::newRow("Yes/No/Cancel") << int(MessageBox::Buttons::yesNoCancel) << QStringList{"&Yes", "&No", "Cancel"}
                                 << "&Yes" << int(A::cancel);
}

void TestPlatformLayer::realMessageBox() {
  QFETCH(int, buttons);
  QFETCH(QStringList, offered);
  QFETCH(QString, defaultButton);
  QFETCH(int, escapeAnswer);
  // Markup and a path: the informative text must show them as they are.
  const QString where = R"(line 3: "<b>x</b>" is not a number in /tmp/a&b.dat)";
  QStringList seen;
  QString informative, defaultSeen;
  bool keeperThere = false;
  // Armed before show(), which blocks until the box closes; the timer then fires in the box's own
  // event loop, when it is the active modal widget.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    for (QAbstractButton* button : box->buttons()) seen.append(button->text());
    if (box->defaultButton() != nullptr) defaultSeen = box->defaultButton()->text();
    // QMessageBox has no accessor for this label, so it is looked up by the object name Qt gives
    // it.
    informative = box->findChild<QLabel*>("qt_msgbox_informativelabel")->text();
    const auto* label = box->findChild<QLabel*>("qt_msgbox_informativelabel");
    // A check macro in here would leave only the lambda, so the wrong format is appended to the
    // text and makes the comparison after show() fail with a readable reason.
    if (label->textFormat() != Qt::PlainText) informative += " (not plain)";
    keeperThere = box->findChild<velmora::ui::ModalWindowKeeper*>() != nullptr;
    // Comes last, since Escape ends the box: show() then returns the answer under test, and the
    // widgets read above may be gone.
    QTest::keyClick(box, Qt::Key_Escape);
  });
  MessageBox::setTestMode(false);
  const MessageBox::Answer answer =
      MessageBox::show(nullptr, "Save changes to Untitled?", "VELMORA", MessageBox::Buttons(buttons),
                       MessageBox::Icon::exclamation, where);
  MessageBox::setTestMode(true);
  // The order of the buttons depends on the platform's layout, so both lists are sorted and only
  // the set of buttons is compared.
  seen.sort();
  offered.sort();
  QCOMPARE(seen, offered);
  QCOMPARE(defaultSeen, defaultButton);
  QCOMPARE(int(answer), escapeAnswer);
  QCOMPARE(informative, where);
  QVERIFY(keeperThere);
}

// The editor's font is asked for as "Courier New", which this machine may not
// have: the dialog must start on the family that is drawn, one it lists.
void TestPlatformLayer::fontDialogStartsOnTheDrawnFont() {
  const QFont editorFont = velmora::ui::DataSetEditor::defaultFont();
  const QFont drawn = FontDialog::drawnFont(editorFont);
  // QFontInfo reports the font that was matched, while QFont::family() would merely repeat the
  // family asked for.
  QCOMPARE(drawn.family(), QFontInfo(editorFont).family());
  QVERIFY(QFontDatabase::families().contains(drawn.family()));
  // Only the family may be replaced; the size asked for, with its fraction, has to survive.
  QCOMPARE(drawn.pointSizeF(), 9.75);

  QString startFamily;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    startFamily = dialog->currentFont().family();
    // Rejecting ends getFont() without a font, which the empty optional below confirms; it also
    // lets the blocked call return.
    dialog->reject();
  });
  FontDialog::setTestMode(false);
  const std::optional<QFont> chosen = FontDialog::getFont(nullptr, editorFont);
  FontDialog::setTestMode(true);
  QVERIFY(!chosen.has_value());
  QCOMPARE(startFamily, drawn.family());
}

void TestPlatformLayer::aMinimisedDialogComesBackWithItsWindows_data() {
  QTest::addColumn<bool>("dialogMinimised");
  QTest::addColumn<bool>("mainMinimised");
  QTest::newRow("the dialog") << true << false;
  QTest::newRow("the window behind it") << false << true;
  QTest::newRow("both, as a window manager minimises a dialog's group") << true << true;
}

// Minimises the chosen windows behind a modal dialog and waits for both to return, then hides the
// dialog and checks that the keeper no longer interferes.
void TestPlatformLayer::aMinimisedDialogComesBackWithItsWindows() {
  QFETCH(bool, dialogMinimised);
  QFETCH(bool, mainMinimised);
  QMainWindow mainWindow;
  mainWindow.show();
  QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
  // Created on the heap as a child of mainWindow, which deletes it when the test returns, also
  // after a failed check.
  auto* dialog = new QDialog(&mainWindow);
  new velmora::ui::ModalWindowKeeper(dialog);
  dialog->setWindowModality(Qt::ApplicationModal);
  dialog->show();
  QVERIFY(QTest::qWaitForWindowExposed(dialog));
  if (mainMinimised) mainWindow.setWindowState(Qt::WindowMinimized);
  if (dialogMinimised) dialog->setWindowState(Qt::WindowMinimized);
  // State changes arrive through the event loop, so the condition is polled until it holds or the
  // macro's time runs out.
  QTRY_VERIFY(!mainWindow.isMinimized() && !dialog->isMinimized());
  QVERIFY(dialog->isVisible());
  QVERIFY(mainWindow.isVisible());

  // Once the dialog is gone, minimising the main window is the user's choice.
  dialog->hide();
  mainWindow.setWindowState(Qt::WindowMinimized);
  // Leaves time for a wrong restore to happen; checked at once, the window would still be
  // minimised even if something were about to bring it back.
  QTest::qWait(50);
  QVERIFY(mainWindow.isMinimized());
}

void TestPlatformLayer::filterPatterns_data() {
  QTest::addColumn<QString>("filter");
  QTest::addColumn<int>("index");
  QTest::addColumn<QStringList>("patterns");
  QTest::addColumn<QStringList>("qtFilters");
  // The program's filter list alternates labels and patterns, separated by bars, so this string
  // holds three pairs.
  const QString data = "All Files (*.*)|*.*|Text Files (*.txt)|*.txt|Data Files (*.dat)|*.dat";
  // The pattern *.* turns into * for Qt, as a wildcard with a dot would miss names that have none.
  // The label keeps its own brackets, and the patterns follow in a second pair.
  const QStringList dataFilters = {"All Files (*.*) (*)", "Text Files (*.txt) (*.txt)",
                                   "Data Files (*.dat) (*.dat)"};
  QTest::newRow("every file") << data << 1 << QStringList{"*"} << dataFilters;
  // The index counts pairs from 1: 3 picks the third pair, Data Files, and so *.dat. Both 0 and 4
  // fall outside the three pairs and give an empty list, while the Qt filters do not depend on the
  // index.
  QTest::newRow("data files") << data << 3 << QStringList{"*.dat"} << dataFilters;
  QTest::newRow("index past the end") << data << 4 << QStringList{} << dataFilters;
  QTest::newRow("index 0") << data << 0 << QStringList{} << dataFilters;
  // Semicolons separate the patterns of one entry; Qt wants spaces between them instead.
  QTest::newRow("several patterns") << "Data (*.dat;*.txt)|*.dat;*.txt" << 1
                                    << QStringList{"*.dat", "*.txt"}
                                    << QStringList{"Data (*.dat;*.txt) (*.dat *.txt)"};
  // A label with no bar after it forms no pair, so neither function returns anything for it.
  QTest::newRow("label without pattern") << "Lonely" << 1 << QStringList{} << QStringList{};
}

void TestPlatformLayer::filterPatterns() {
  QFETCH(QString, filter);
  QFETCH(int, index);
  QFETCH(QStringList, patterns);
  QFETCH(QStringList, qtFilters);
  QCOMPARE(FileDialog::patternsOf(filter, index), patterns);
  QCOMPARE(FileDialog::qtNameFilters(filter), qtFilters);
}

void TestPlatformLayer::busyPointerDoesNotStack() {
  Pointer::clearTestState();
  QWidget dialog;
  // The record of pointer changes identifies a widget by its object name, which is compared
  // further down.
  dialog.setObjectName("outputFilesDialog");
  Pointer::setBusy(&dialog, true);
  // Qt keeps override cursors on a stack, where two pushes need two pops. The second call must
  // therefore push nothing, or the single setBusy(false) below would leave the wait cursor
  // standing.
  Pointer::setBusy(&dialog, true);
  QVERIFY(Pointer::isBusy());
  QVERIFY(QGuiApplication::overrideCursor() != nullptr);
  QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  Pointer::setBusy(&dialog, false);
  QVERIFY(!Pointer::isBusy());
  QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
  // One release too many, and without a widget: it has to be harmless and leave no cursor set.
  Pointer::setBusy(nullptr, false);
  QCOMPARE(QGuiApplication::overrideCursor(), nullptr);

  const QList<Pointer::Change> changes = Pointer::changes();
  // All four calls are recorded, including the two that changed nothing on the screen; the record
  // is of requests, not of cursor changes.
  QCOMPARE(changes.size(), 4);
  QCOMPARE(changes[0].over, "outputFilesDialog");
  QVERIFY(changes[0].busy && changes[1].busy && !changes[2].busy && !changes[3].busy);
  // A call without a widget is recorded under an empty name.
  QCOMPARE(changes[3].over, QString());
}

QTEST_MAIN(TestPlatformLayer)
#include "test_platform_layer.moc"
