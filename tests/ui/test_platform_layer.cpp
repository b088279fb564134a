// The platform layer's own promises, which every window relies on: a message
// box in test mode answers with its default button unless told otherwise, the
// file dialogs read the filter list as the program writes it, and the busy
// pointer never stacks.

#include <QtTest>

#include "ui/file_dialog.h"
#include "ui/message_box.h"
#include "ui/pointer.h"

using velmora::ui::FileDialog;
using velmora::ui::MessageBox;
using velmora::ui::Pointer;

class TestPlatformLayer : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void messageBoxAnswers_data();
  void messageBoxAnswers();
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
  const int ok = int(MessageBox::Buttons::ok);
  const int yesNo = int(MessageBox::Buttons::yesNo);
  QTest::newRow("OK, nothing queued") << ok << QList<int>{} << int(A::ok);
  QTest::newRow("Yes/No, nothing queued: No is the default") << yesNo << QList<int>{} << int(A::no);
  QTest::newRow("Yes/No, Yes queued") << yesNo << QList<int>{int(A::yes)} << int(A::yes);
  QTest::newRow("Yes/No, OK queued: not offered, default") << yesNo << QList<int>{int(A::ok)}
                                                           << int(A::no);
  QTest::newRow("OK, Yes queued: not offered, default") << ok << QList<int>{int(A::yes)} << int(A::ok);
}

void TestPlatformLayer::messageBoxAnswers() {
  QFETCH(int, buttons);
  QFETCH(QList<int>, queued);
  QFETCH(int, answer);
  MessageBox::clearTestState();
  for (int q : queued) MessageBox::queueAnswer(MessageBox::Answer(q));
  const auto given = MessageBox::show(nullptr, "Overwrite existing file?", "VELMORA",
                                      MessageBox::Buttons(buttons), MessageBox::Icon::exclamation);
  QCOMPARE(int(given), answer);
  QCOMPARE(MessageBox::shown().size(), 1);
  const MessageBox::Shown box = MessageBox::shown().constFirst();
  QCOMPARE(box.text, "Overwrite existing file?");
  QCOMPARE(box.title, "VELMORA");
  QCOMPARE(int(box.buttons), buttons);
  QCOMPARE(box.icon, MessageBox::Icon::exclamation);
}

void TestPlatformLayer::filterPatterns_data() {
  QTest::addColumn<QString>("filter");
  QTest::addColumn<int>("index");
  QTest::addColumn<QStringList>("patterns");
  QTest::addColumn<QStringList>("qtFilters");
  const QString data = "All Files (*.*)|*.*|Text Files (*.txt)|*.txt|Data Files (*.dat)|*.dat";
  const QStringList dataFilters = {"All Files (*.*) (*)", "Text Files (*.txt) (*.txt)",
                                   "Data Files (*.dat) (*.dat)"};
  QTest::newRow("every file") << data << 1 << QStringList{"*"} << dataFilters;
  QTest::newRow("data files") << data << 3 << QStringList{"*.dat"} << dataFilters;
  QTest::newRow("index past the end") << data << 4 << QStringList{} << dataFilters;
  QTest::newRow("index 0") << data << 0 << QStringList{} << dataFilters;
  QTest::newRow("several patterns") << "Data (*.dat;*.txt)|*.dat;*.txt" << 1
                                    << QStringList{"*.dat", "*.txt"}
                                    << QStringList{"Data (*.dat;*.txt) (*.dat *.txt)"};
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
  dialog.setObjectName("outputFilesDialog");
  Pointer::setBusy(&dialog, true);
  Pointer::setBusy(&dialog, true);
  QVERIFY(Pointer::isBusy());
  QVERIFY(QGuiApplication::overrideCursor() != nullptr);
  QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  Pointer::setBusy(&dialog, false);
  QVERIFY(!Pointer::isBusy());
  QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
  Pointer::setBusy(nullptr, false);
  QCOMPARE(QGuiApplication::overrideCursor(), nullptr);

  const QList<Pointer::Change> changes = Pointer::changes();
  QCOMPARE(changes.size(), 4);
  QCOMPARE(changes[0].over, "outputFilesDialog");
  QVERIFY(changes[0].busy && changes[1].busy && !changes[2].busy && !changes[3].busy);
  QCOMPARE(changes[3].over, QString());
}

QTEST_MAIN(TestPlatformLayer)
#include "test_platform_layer.moc"
