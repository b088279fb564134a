// SPDX-License-Identifier: GPL-3.0-or-later
// File > Import Data Set..., Make files > Export Arlequin Project... and
// Make files > Individuals File... through the main window, the file dialogs and message boxes answered by the
// test seam: each format into the editor as a new, unsaved document whose
// text and names equal velmora-convert's, the formats' errors as
// velmora-convert words them, the import too large for the editor, the labels
// file that follows the data file through saves and loads, and the Arlequin
// project of the last run, which must equal velmora-convert's for the same
// files, and the last run's individuals file, which must equal velmora-prep's.

#include <QAction>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QtTest>

#include "prep/messages.h"
#include "ui/platform/file_paths.h"
#include "ui/main/data_set_editor.h"
#include "ui/platform/file_dialog.h"
#include "ui/main/import_export_commands.h"
#include "ui/main/main_window.h"
#include "ui/platform/message_box.h"
#include "ui/platform/pointer.h"
#include "ui/platform/program_exit.h"
#include "ui/main/shared_settings.h"
#include "analysis_test_support.h"
#include "dialog_steps.h"
#include "main_window_fixture.h"
#include "widget_lookup.h"

using velmora::testing::child;
using velmora::testing::messageTexts;
using velmora::testing::readBytes;
using velmora::testing::runProgram;
using velmora::testing::trigger;
using velmora::testing::writeBytes;
using velmora::ui::DataSetEditor;
using velmora::ui::FileDialog;
using velmora::ui::ImportExportCommands;
using velmora::ui::MainWindow;
using velmora::ui::MessageBox;

namespace {

const QString formatsData = QStringLiteral(VELMORA_SOURCE_DIR "/tests/data/");
// 24 oaks in 5 populations of 2 regions, no state missing.
const QString genalexFile = formatsData + "formats/oaks_genalex.csv";
// 14 samples of 3 sites in 2 regions, missing as ?, NA, -1 and empty cells.
const QString tsvFile = formatsData + "formats/sites_missing.tsv";
// The same samples as a STRUCTURE file (no regions), missing as -9.
const QString structureFile = formatsData + "expected/formats/sites.str";

QString formatName(int filter, const QString& file) {
  if (filter == 1 || (filter == 4 && file.endsWith(".csv"))) return "genalex";
  if (filter == 2 || (filter == 4 && file.endsWith(".tsv"))) return "csv";
  return "structure";
}

// What velmora-convert makes of an import.
struct Converted {
  QByteArray dataSet;
  QByteArray labels;
  QString summary;  // its report after "OUTPUT.dat: "
  QString error;    // its message after "velmora-convert: ", when it failed
};

Converted convert(const QString& format, const QString& input, const QString& missingCode = {}) {
  QTemporaryDir out;
  QStringList arguments{"--from", format, "--labels", out.filePath("x.labels.csv")};
  if (!missingCode.isEmpty()) arguments << "--missing-code" << missingCode;
  arguments << input << out.filePath("x.dat");
  const velmora::testing::ProgramRun result = runProgram("velmora-convert", arguments);
  Converted converted;
  if (result.status != 0) {
    converted.error = QString::fromUtf8(result.err).trimmed().remove(QRegularExpression("^velmora-convert: "));
    return converted;
  }
  converted.dataSet = readBytes(out.filePath("x.dat"));
  converted.labels = readBytes(out.filePath("x.labels.csv"));
  converted.summary = QString::fromUtf8(result.out).section('\n', 0, 0).section(": ", 1);
  return converted;
}

// Returns the editor's text as saving writes it.
QByteArray asSaved(const QString& text) { return (QString(text).replace("\n", "\r\n") + "\r\n").toUtf8(); }

}  // namespace

class TestImportExport : public QObject, protected velmora::testing::MainWindowFixture {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void importsEachFormatIntoTheEditor_data();
  void importsEachFormatIntoTheEditor();
  void theImportDialogOffersEachFormat();
  void theRealDialogTellsTheFileTypeChosen();
  void importErrorsNameFileRowAndColumn_data();
  void importErrorsNameFileRowAndColumn();
  void unsavedChangesAreAskedAboutFirst();
  void anImportTooLargeForTheEditorGoesToAFile();
  void anImportTooLargeNeverReplacesAFileUnasked_data();
  void anImportTooLargeNeverReplacesAFileUnasked();
  void anImportTooLargeKeepsAForeignFileBesideIt();
  void theLabelsFollowTheDataFile();
  void exportOfTheLastRun();
  void exportRefusesTheRunsOwnFiles_data();
  void exportRefusesTheRunsOwnFiles();
  void individualsFileOfTheLastRun_data();
  void individualsFileOfTheLastRun();
  void individualsFileKeepsTheRunsTable();

 private:
  QString path(const QString& name) const { return m_dir + "/" + name; }
  // Imports `file` through the menu item under filter `filter` (1 GenAlEx,
  // 2 CSV/TSV, 3 STRUCTURE, 4 All Files).
  void importFile(const QString& file, int filter);
  DataSetEditor* editor() const { return child<DataSetEditor>(m_window.get(), "dataSetEditor"); }

  QString m_dir;
};

void TestImportExport::initTestCase() {
  answerThePlatform();
}

void TestImportExport::init() {
  startTest();
  m_dir = QFileInfo(m_directory->path()).canonicalFilePath();
  m_settings.programDirectory = m_dir;
  QVERIFY(openMainWindow());
}

void TestImportExport::cleanup() {
  closeEverything();
}

void TestImportExport::importFile(const QString& file, int filter) {
  FileDialog::queuePath(file, filter);
  trigger(m_window.get(), "importAction");
}

void TestImportExport::importsEachFormatIntoTheEditor_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<int>("filter");
  QTest::addColumn<QString>("description");
  QTest::addColumn<QString>("choiceCode");  // the missing-data choice's code before; empty: none
  QTest::newRow("GenAlEx") << genalexFile << 1 << "a GenAlEx sheet" << "";
  QTest::newRow("GenAlEx under All Files") << genalexFile << 4 << "a GenAlEx sheet" << "";
  QTest::newRow("TSV") << tsvFile << 2 << "a CSV or TSV table" << "";
  QTest::newRow("TSV under All Files") << tsvFile << 4 << "a CSV or TSV table" << "";
  QTest::newRow("STRUCTURE") << structureFile << 3 << "a STRUCTURE file" << "";
  QTest::newRow("STRUCTURE under All Files") << structureFile << 4 << "a STRUCTURE file" << "";
  // Missing states are written with the choice's code when it has one an import can write.
  QTest::newRow("TSV, the choice's code 9") << tsvFile << 2 << "a CSV or TSV table" << "9";
  QTest::newRow("TSV, a choice's code of 0 is no import code") << tsvFile << 2 << "a CSV or TSV table" << "0";
  QTest::newRow("GenAlEx, no state missing: the choice stays") << genalexFile << 1 << "a GenAlEx sheet" << "9";
}

// A new document that belongs to no file yet: the converted text, marked
// unsaved, the caption naming its source; saving asks for a name and writes
// velmora-convert's bytes, the names beside them.
void TestImportExport::importsEachFormatIntoTheEditor() {
  QFETCH(QString, file);
  QFETCH(int, filter);
  QFETCH(QString, description);
  QFETCH(QString, choiceCode);
  if (!choiceCode.isEmpty()) m_settings.missingData.code = choiceCode.toInt();
  const QString importCode = choiceCode == "9" ? "9" : "";
  const Converted expected = convert(formatName(filter, file), file, importCode);
  QVERIFY2(expected.error.isEmpty(), qPrintable(expected.error));
  const bool missing = expected.summary.contains("missing states of");

  importFile(file, filter);

  const QString name = QFileInfo(file).fileName();
  QCOMPARE(m_window->windowTitle(), "VELMORA: Untitled (imported from " + name + ") *");
  QCOMPARE(asSaved(editor()->toPlainText()), expected.dataSet);
  QCOMPARE(m_settings.dataFilePath, "Untitled");
  QCOMPARE(m_settings.dataFileTooLarge, 0);
  QCOMPARE(m_settings.labelsFilePath, "");
  QCOMPARE(MessageBox::shown().size(), 1);
  const MessageBox::Shown box = MessageBox::shown().constFirst();
  QCOMPARE(box.text, "Imported " + name + " as " + description + ": " + expected.summary);
  QCOMPARE(box.title, "VELMORA");
  QCOMPARE(box.informativeText.contains("missing-data choice now has the code"), missing);
  QVERIFY(box.informativeText.contains(expected.summary.contains("three-level") ? "Make files > 3-Level"
                                                                               : "Make files > 2-Level"));
  const std::optional<int32_t> code =
      missing ? std::optional<int32_t>(importCode.isEmpty() ? -1 : 9)
              : (choiceCode.isEmpty() ? std::nullopt : std::optional<int32_t>(choiceCode.toInt()));
  QCOMPARE(m_settings.missingData.code, code);

  // Saving asks for a name; the file and its names are velmora-convert's.
  MessageBox::clearTestState();
  FileDialog::queuePath(path("saved.dat"));
  trigger(m_window.get(), "saveAsAction");
  QCOMPARE(m_window->windowTitle(), "VELMORA: " + path("saved.dat"));
  QCOMPARE(readBytes(path("saved.dat")), expected.dataSet);
  QCOMPARE(readBytes(path("saved.labels.csv")), expected.labels);
  QCOMPARE(m_settings.labelsFilePath, path("saved.labels.csv"));
  QCOMPARE(m_settings.dataFilePath, path("saved.dat"));
  QCOMPARE(messageTexts(), QStringList());
}

void TestImportExport::theImportDialogOffersEachFormat() {
  FileDialog::queueCancel();
  trigger(m_window.get(), "importAction");
  importFile(structureFile, 3);
  MessageBox::queueAnswer(MessageBox::Answer::no);  // Save changes to Untitled? No
  trigger(m_window.get(), "newAction");
  FileDialog::queueCancel();
  trigger(m_window.get(), "importAction");
  const QList<FileDialog::Request> requests = FileDialog::requests();
  QCOMPARE(requests.size(), 3);
  for (const FileDialog::Request& request : requests) {
    QCOMPARE(request.kind, FileDialog::Kind::open);
    QCOMPARE(request.filter, ImportExportCommands::importFilter);
    QCOMPARE(request.title, "Import Data Set");
  }
  // It starts at the first format, then at the one chosen last.
  QCOMPARE(requests[0].filterIndex, 1);
  QCOMPARE(requests[2].filterIndex, 3);
  QCOMPARE(requests[2].fileName, structureFile);
  const QStringList labels = FileDialog::qtNameFilters(ImportExportCommands::importFilter);
  QCOMPARE(labels, QStringList({"GenAlEx CSV (*.csv) (*.csv)", "CSV/TSV (*.csv;*.tsv;*.txt) (*.csv *.tsv *.txt)",
                                "STRUCTURE (*.str;*.stru;*.txt) (*.str *.stru *.txt)", "All Files (*.*) (*)"}));
  // A cancelled import changes nothing.
  QCOMPARE(m_window->windowTitle(), "VELMORA: Untitled");
}

// The dialog the user sees, not the seam: the file type chosen in it is the
// format, and its caption names the command.
void TestImportExport::theRealDialogTellsTheFileTypeChosen() {
  QVERIFY(QFile::copy(structureFile, path("sites.txt")));
  FileDialog fileDialog;
  fileDialog.setTitle("Import Data Set");
  fileDialog.setFilter(ImportExportCommands::importFilter);
  QString title;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    title = dialog->windowTitle();
    dialog->selectNameFilter(dialog->nameFilters().at(2));
    dialog->selectFile(path("sites.txt"));
    QMetaObject::invokeMethod(dialog, "accept");
  });
  FileDialog::setTestMode(false);
  const std::optional<QString> chosen = fileDialog.showOpen(nullptr);
  FileDialog::setTestMode(true);
  QCOMPARE(chosen, std::optional<QString>(path("sites.txt")));
  QCOMPARE(title, "Import Data Set");
  QCOMPARE(fileDialog.selectedFilterIndex(), 3);
  QCOMPARE(ImportExportCommands::formatOfFilter(3), std::optional(velmora::formats::InputFormat::structure));
  QCOMPARE(ImportExportCommands::formatOfFilter(4), std::nullopt);
}

void TestImportExport::importErrorsNameFileRowAndColumn_data() {
  QTest::addColumn<QByteArray>("content");
  QTest::addColumn<int>("filter");
  QTest::addColumn<QString>("description");
  QByteArray genalex = readBytes(genalexFile);
  QTest::newRow("GenAlEx: a count of row 1 that the rows do not have")
      << QByteArray(genalex).replace("10,24,5,", "10,25,5,") << 1 << "a GenAlEx sheet";
  QTest::newRow("GenAlEx: a state that is none")
      << QByteArray(genalex).replace("Q4,Oak Hollow,1,1,0", "Q4,Oak Hollow,1,2,0") << 1 << "a GenAlEx sheet";
  QTest::newRow("CSV: a state that is none") << QByteArray("ind,pop,m1,m2\nA,P,1,0\nB,P,0,x\n") << 2
                                             << "a CSV or TSV table";
  QTest::newRow("CSV: a row one cell short") << QByteArray("ind,pop,m1,m2\nA,P,1,0\nB,P,0\n") << 2
                                             << "a CSV or TSV table";
  QTest::newRow("STRUCTURE: a second row that neither repeats nor is -9")
      << QByteArray("0 0 0\na 1 1 0 1\na 1 1 1 1\n") << 3 << "a STRUCTURE file";
  QTest::newRow("STRUCTURE: an empty file") << QByteArray() << 3 << "a STRUCTURE file";
  QTest::newRow("All Files: none of the formats") << QByteArray("hello\nworld\n") << 4 << "";
}

// The import's message names the file, the row and the column with
// velmora-convert's words; the editor and its document stay as they were.
void TestImportExport::importErrorsNameFileRowAndColumn() {
  QFETCH(QByteArray, content);
  QFETCH(int, filter);
  QFETCH(QString, description);
  const QString input = path("input.txt");
  QVERIFY(writeBytes(input, content));
  FileDialog::queuePath(path("kept.dat"));
  QVERIFY(writeBytes(path("kept.dat"), "2 1\r\n1 0\r\n1 1\r\n1 0\r\n"));
  trigger(m_window.get(), "openAction");
  const QString caption = m_window->windowTitle();
  const velmora::ui::SharedSettings before = m_settings;
  MessageBox::clearTestState();

  importFile(input, filter);

  QCOMPARE(MessageBox::shown().size(), 1);
  const MessageBox::Shown box = MessageBox::shown().constFirst();
  QCOMPARE(box.title, "VELMORA");
  QCOMPARE(box.icon, MessageBox::Icon::exclamation);
  if (filter != 4) {
    QCOMPARE(box.text, "input.txt could not be imported as " + description + ".");
    const Converted expected = convert(formatName(filter, input), input);
    QVERIFY(!expected.error.isEmpty());
    QVERIFY2(expected.error.contains(input), qPrintable(expected.error));
    QCOMPARE(box.informativeText, expected.error);
  } else {
    QVERIFY(box.text.startsWith("input.txt is not a GenAlEx sheet, a STRUCTURE file or a CSV or TSV table"));
    QCOMPARE(box.informativeText, QStringList({"As a GenAlEx sheet: " + convert("genalex", input).error,
                                               "As a STRUCTURE file: " + convert("structure", input).error,
                                               "As a CSV or TSV table: " + convert("csv", input).error})
                                      .join('\n'));
  }
  QCOMPARE(m_window->windowTitle(), caption);
  QCOMPARE(editor()->toPlainText(), "2 1\n1 0\n1 1\n1 0\n");
  QCOMPARE(m_settings.dataFilePath, before.dataFilePath);
  QCOMPARE(m_settings.missingData.code, before.missingData.code);
  QCOMPARE(velmora::ui::Pointer::isBusy(), false);
}

void TestImportExport::unsavedChangesAreAskedAboutFirst() {
  editor()->setPlainText("1 1");
  editor()->document()->setModified(true);
  MessageBox::queueAnswer(MessageBox::Answer::cancel);
  importFile(genalexFile, 1);  // queued, but no dialog comes
  QCOMPARE(messageTexts(), QStringList{"Save changes to Untitled?"});
  QCOMPARE(FileDialog::requests().size(), 0);
  QCOMPARE(editor()->toPlainText(), "1 1");

  FileDialog::clearTestState();
  MessageBox::clearTestState();
  MessageBox::queueAnswer(MessageBox::Answer::no);
  importFile(genalexFile, 1);
  QCOMPARE(messageTexts().constFirst(), "Save changes to Untitled?");
  QCOMPARE(messageTexts().size(), 2);  // then the import's message
  QCOMPARE(m_window->windowTitle(), "VELMORA: Untitled (imported from oaks_genalex.csv) *");
}

// Larger than the editor takes: the user names the data file, the data set
// and its names are written there, and the file is loaded as any file too
// large for the editor (a run reads it from disk).
void TestImportExport::anImportTooLargeForTheEditorGoesToAFile() {
  editor()->setCapacity(64);
  const Converted expected = convert("genalex", genalexFile);
  FileDialog::queuePath(genalexFile, 1);
  FileDialog::queuePath(path("oaks.dat"));
  trigger(m_window.get(), "importAction");

  const QList<FileDialog::Request> requests = FileDialog::requests();
  QCOMPARE(requests.size(), 2);
  QCOMPARE(requests[1].kind, FileDialog::Kind::saveAs);
  QCOMPARE(requests[1].filter, "All Files (*.*)|*.*|Text Files (*.txt)|*.txt|Data Files (*.dat)|*.dat");
  QCOMPARE(readBytes(path("oaks.dat")), expected.dataSet);
  QCOMPARE(readBytes(path("oaks.labels.csv")), expected.labels);
  QCOMPARE(messageTexts(),
           QStringList({"Imported oaks_genalex.csv as a GenAlEx sheet: " + expected.summary,
                        "This data file is too large to display within VELMORA'S text editor.  It can, however, "
                        "still be analyzed with this program."}));
  QVERIFY(MessageBox::shown().constFirst().informativeText.startsWith("It is too large to display"));
  QCOMPARE(m_settings.dataFilePath, path("oaks.dat"));
  QCOMPARE(m_settings.outputDirectory, m_dir + "/");
  QCOMPARE(m_settings.dataFileTooLarge, 1);
  QCOMPARE(m_settings.labelsFilePath, path("oaks.labels.csv"));
  QCOMPARE(editor()->toPlainText(), "");
  QCOMPARE(m_window->windowTitle(), "VELMORA: Untitled");

  // The run reads the file; its record knows the names.
  MessageBox::clearTestState();
  QVERIFY(velmora::testing::runThroughDialog(m_window.get(), 3));
  QCOMPARE(velmora::ui::displayPath(m_settings.lastRunFiles.labels), path("oaks.labels.csv"));
  QCOMPARE(velmora::ui::displayPath(m_settings.lastRunFiles.distance), path("dist.dis"));
}

void TestImportExport::anImportTooLargeNeverReplacesAFileUnasked_data() {
  QTest::addColumn<QString>("target");  // empty: the Save As dialog is cancelled
  QTest::addColumn<bool>("answerNo");   // to the overwrite question
  QTest::addColumn<QString>("message");  // the last message; empty: only the import's
  QTest::newRow("cancelled") << "" << false << "";
  QTest::newRow("onto the imported file") << "oaks.csv" << false << "This would write over the imported file";
  QTest::newRow("its names onto the imported file") << "oaks.labels" << false
                                                    << "This would write over the imported file";
  QTest::newRow("onto a file, No") << "taken.dat" << true << "Overwrite existing file?";
}

void TestImportExport::anImportTooLargeNeverReplacesAFileUnasked() {
  QFETCH(QString, target);
  QFETCH(bool, answerNo);
  QFETCH(QString, message);
  editor()->setCapacity(64);
  // The imported file is named as the labels of "oaks.labels" would be.
  const QString source = path(target == "oaks.labels" ? "oaks.labels.csv" : "oaks.csv");
  QVERIFY(QFile::copy(genalexFile, source));
  const QByteArray original = readBytes(source);
  QVERIFY(writeBytes(path("taken.dat"), "keep\r\n"));
  FileDialog::queuePath(source, 1);
  if (target.isEmpty()) FileDialog::queueCancel();
  else FileDialog::queuePath(path(target));
  if (answerNo) {
    MessageBox::queueAnswer(MessageBox::Answer::ok);  // the import's message
    MessageBox::queueAnswer(MessageBox::Answer::no);
  }
  trigger(m_window.get(), "importAction");
  const QStringList texts = messageTexts();
  QCOMPARE(texts.size(), message.isEmpty() ? 1 : 2);
  if (!message.isEmpty()) QVERIFY2(texts.last().startsWith(message), qPrintable(texts.last()));
  QCOMPARE(readBytes(source), original);
  QCOMPARE(readBytes(path("taken.dat")), QByteArray("keep\r\n"));
  QCOMPARE(velmora::testing::filesIn(m_dir).size(), 2);
  QCOMPARE(m_settings.dataFileTooLarge, 0);
  QCOMPARE(m_settings.dataFilePath, "");
}

// A file beside the data file that is not a labels file is never written over.
void TestImportExport::anImportTooLargeKeepsAForeignFileBesideIt() {
  editor()->setCapacity(64);
  QVERIFY(writeBytes(path("notes.labels.csv"), "my notes\r\n"));
  FileDialog::queuePath(genalexFile, 1);
  FileDialog::queuePath(path("notes.dat"));
  trigger(m_window.get(), "importAction");
  QCOMPARE(readBytes(path("notes.labels.csv")), QByteArray("my notes\r\n"));
  QCOMPARE(readBytes(path("notes.dat")), convert("genalex", genalexFile).dataSet);
  QVERIFY(messageTexts().contains("The data file is saved, but the names of its records could not be written "
                                  "beside it."));
  QCOMPARE(m_settings.labelsFilePath, "");
  QCOMPARE(m_settings.dataFileTooLarge, 1);
}

// The names go wherever the data set is saved, come back with a load, and
// leave with New; a file that is not a labels file is never taken for one.
void TestImportExport::theLabelsFollowTheDataFile() {
  const Converted expected = convert("csv", tsvFile);
  importFile(tsvFile, 2);
  MessageBox::clearTestState();
  auto saveAs = [&](const QString& name) {
    FileDialog::queuePath(path(name));
    trigger(m_window.get(), "saveAsAction");
  };
  saveAs("a.dat");
  saveAs("b.data.dat");
  QCOMPARE(readBytes(path("a.labels.csv")), expected.labels);
  QCOMPARE(readBytes(path("b.data.labels.csv")), expected.labels);
  QCOMPARE(m_settings.labelsFilePath, path("b.data.labels.csv"));

  trigger(m_window.get(), "newAction");
  QCOMPARE(m_settings.labelsFilePath, "");
  saveAs("plain.dat");  // an empty document of no import has no names
  QCOMPARE(readBytes(path("plain.labels.csv")), QByteArray("<missing>"));

  FileDialog::queuePath(path("a.dat"));
  trigger(m_window.get(), "openAction");
  QCOMPARE(m_settings.labelsFilePath, path("a.labels.csv"));
  saveAs("c");  // no extension
  QCOMPARE(readBytes(path("c.labels.csv")), expected.labels);

  // Close saves the names once more, then the document has none.
  MessageBox::queueAnswer(MessageBox::Answer::yes);
  trigger(m_window.get(), "closeAction");
  QCOMPARE(readBytes(path("c.labels.csv")), expected.labels);
  QCOMPARE(m_settings.labelsFilePath, "");

  QVERIFY(writeBytes(path("d.labels.csv"), "notes\r\n"));
  QVERIFY(writeBytes(path("d.dat"), "1 1\r\n1 0\r\n1 1\r\n"));
  FileDialog::queuePath(path("d.dat"));
  trigger(m_window.get(), "openAction");
  QCOMPARE(m_settings.labelsFilePath, "");
  QCOMPARE(messageTexts(), QStringList{"Overwrite existing file?"});
}

// After a run the export is offered; its project is velmora-convert's for
// the same files, the names taken from the labels beside the run's data file.
void TestImportExport::exportOfTheLastRun() {
  QVERIFY(!child<QAction>(m_window.get(), "exportArlequinAction")->isEnabled());
  QVERIFY(m_settings.lastRunFiles.distance.empty());

  // An import run at once: Start asks to save it first, through Save As.
  importFile(genalexFile, 1);
  MessageBox::clearTestState();
  MessageBox::queueAnswer(MessageBox::Answer::yes);
  FileDialog::queuePath(path("oaks.dat"));
  QVERIFY(velmora::testing::runThroughDialog(m_window.get(), 3));
  QCOMPARE(velmora::ui::displayPath(m_settings.lastRunFiles.distance), path("dist.dis"));
  QCOMPARE(velmora::ui::displayPath(m_settings.lastRunFiles.group), path("group.grp"));
  QCOMPARE(velmora::ui::displayPath(m_settings.lastRunFiles.populationBase), path("pop"));
  QCOMPARE(velmora::ui::displayPath(m_settings.lastRunFiles.labels), path("oaks.labels.csv"));
  QVERIFY(QFileInfo::exists(path("pop5.pop")));
  QVERIFY(child<QAction>(m_window.get(), "exportArlequinAction")->isEnabled());

  auto exportTo = [&](const QString& name) {
    MessageBox::clearTestState();
    FileDialog::clearTestState();
    FileDialog::queuePath(path(name));
    trigger(m_window.get(), "exportArlequinAction");
  };
  auto convertTo = [&](const QString& name, bool labels) {
    QStringList arguments{"--to", "arlequin", "--distance-file", path("dist.dis"), "--group-file",
                          path("group.grp"), "--population-base", path("pop")};
    if (labels) arguments << "--labels" << path("oaks.labels.csv");
    return runProgram("velmora-convert", arguments << path(name));
  };

  exportTo("oaks.arp");
  const QList<FileDialog::Request> requests = FileDialog::requests();
  QCOMPARE(requests.size(), 1);
  QCOMPARE(requests[0].kind, FileDialog::Kind::saveAs);
  QCOMPARE(requests[0].fileName, path("dist.arp"));
  QCOMPARE(requests[0].filter, ImportExportCommands::projectFilter);
  QCOMPARE(requests[0].title, "Export Arlequin Project");
  QCOMPARE(messageTexts(), QStringList{"Arlequin project written: " + path("oaks.arp")});
  const QByteArray project = readBytes(path("oaks.arp"));
  QVERIFY(project.contains("SampleName=\"Ridge\""));
  const velmora::testing::ProgramRun expected = convertTo("oaks.arp", true);
  QCOMPARE(expected.status, 0);
  QCOMPARE(project, readBytes(path("oaks.arp")));

  // A data file without names beside it: pop1, pop2, ... as velmora-convert writes them.
  QVERIFY(writeBytes(path("two.dat"), readBytes(VELMORA_SOURCE_DIR "/examples/two_level.dat")));
  FileDialog::queuePath(path("two.dat"));
  trigger(m_window.get(), "openAction");
  MessageBox::clearTestState();
  QVERIFY(velmora::testing::runThroughDialog(m_window.get(), 2));
  QCOMPARE(velmora::ui::displayPath(m_settings.lastRunFiles.labels), "");
  exportTo("two.arp");
  const QByteArray plain = readBytes(path("two.arp"));
  QVERIFY(plain.contains("SampleName=\"pop1\""));
  QCOMPARE(convertTo("two.arp", false).status, 0);
  QCOMPARE(plain, readBytes(path("two.arp")));

  // A project onto an existing file asks; No leaves it.
  QVERIFY(writeBytes(path("taken.arp"), "keep"));
  MessageBox::clearTestState();
  FileDialog::queuePath(path("taken.arp"));
  MessageBox::queueAnswer(MessageBox::Answer::no);
  trigger(m_window.get(), "exportArlequinAction");
  QCOMPARE(messageTexts(), QStringList{"Overwrite existing file?"});
  QCOMPARE(readBytes(path("taken.arp")), QByteArray("keep"));

  // A run file gone since: the message names it, nothing is written.
  QVERIFY(QFile::remove(path("group.grp")));
  exportTo("gone.arp");
  QCOMPARE(messageTexts(), QStringList{"The Arlequin project could not be written."});
  QVERIFY2(MessageBox::shown().constFirst().informativeText.contains(path("group.grp")),
           qPrintable(MessageBox::shown().constFirst().informativeText));
  QVERIFY(!QFileInfo::exists(path("gone.arp")));
}

void TestImportExport::exportRefusesTheRunsOwnFiles_data() {
  QTest::addColumn<QString>("name");
  QTest::newRow("the distance file") << "dist.dis";
  QTest::newRow("the group file") << "group.grp";
  QTest::newRow("a population file") << "pop2.pop";
  QTest::newRow("a name of the population files") << "pop12.pop";
  QTest::newRow("the labels file") << "two.labels.csv";
}

void TestImportExport::exportRefusesTheRunsOwnFiles() {
  QFETCH(QString, name);
  QVERIFY(writeBytes(path("two.dat"), readBytes(VELMORA_SOURCE_DIR "/examples/two_level.dat")));
  QVERIFY(writeBytes(path("two.labels.csv"), "record,individual,population_name,population,region_name,region\r\n"));
  FileDialog::queuePath(path("two.dat"));
  trigger(m_window.get(), "openAction");
  QVERIFY(velmora::testing::runThroughDialog(m_window.get(), 2));
  QCOMPARE(velmora::ui::displayPath(m_settings.lastRunFiles.labels), path("two.labels.csv"));
  const QMap<QString, QByteArray> before = velmora::testing::filesIn(m_dir);
  MessageBox::clearTestState();
  FileDialog::queuePath(path(name));
  MessageBox::queueAnswer(MessageBox::Answer::yes);  // were an overwrite question asked
  trigger(m_window.get(), "exportArlequinAction");
  QCOMPARE(messageTexts(),
           QStringList{path(name) + " is a file of the run the project is made from; choose another name."});
  QCOMPARE(velmora::testing::filesIn(m_dir), before);
}

void TestImportExport::individualsFileOfTheLastRun_data() {
  QTest::addColumn<QString>("source");    // an import (GenAlEx), else a data file copied
  QTest::addColumn<QByteArray>("data");   // the data file's bytes when not imported
  QTest::addColumn<int>("levels");
  QTest::addColumn<QString>("missingCode");
  QTest::addColumn<QString>("individualShare");
  // Six records; record 5 misses two states of five (40 %), the others one at most.
  const QByteArray missing = "6 5\r\n1 0\r\n"
                             "1 1 1 0 -1 1\r\n1 1 0 0 1 1\r\n1 0 1 1 1 -1\r\n"
                             "2 1 1 1 0 0\r\n2 0 -1 0 1 -1\r\n2 1 1 -1 1 0\r\n";
  QTest::newRow("three levels, named by the import") << genalexFile << QByteArray() << 3 << "" << "";
  QTest::newRow("two levels, no names") << "" << readBytes(VELMORA_SOURCE_DIR "/examples/two_level.dat") << 2 << ""
                                         << "";
  QTest::newRow("a record left out by the missing-data filter") << "" << missing << 2 << "-1" << "30";
}

// The table of the run, through a Save As dialog: velmora-prep
// --individuals-file's bytes for the same data file and names.
void TestImportExport::individualsFileOfTheLastRun() {
  QFETCH(QString, source);
  QFETCH(QByteArray, data);
  QFETCH(int, levels);
  QFETCH(QString, missingCode);
  QFETCH(QString, individualShare);
  QVERIFY(!child<QAction>(m_window.get(), "individualsAction")->isEnabled());
  if (!source.isEmpty()) {
    importFile(source, 1);
    FileDialog::queuePath(path("data.dat"));
    trigger(m_window.get(), "saveAsAction");
  } else {
    QVERIFY(writeBytes(path("data.dat"), data));
    FileDialog::queuePath(path("data.dat"));
    trigger(m_window.get(), "openAction");
  }
  QStringList prepOptions;
  if (!missingCode.isEmpty()) {
    m_settings.missingData.code = missingCode.toInt();
    m_settings.missingData.maxMissingPerMarker = 40;
    m_settings.missingData.maxMissingPerIndividual = individualShare.toDouble();
    prepOptions << "--missing-code" << missingCode << "--max-missing" << "40" << "--max-missing-individual"
                << individualShare;
  }
  MessageBox::clearTestState();
  QVERIFY(velmora::testing::runThroughDialog(m_window.get(), levels));
  QVERIFY(child<QAction>(m_window.get(), "individualsAction")->isEnabled());

  FileDialog::clearTestState();
  MessageBox::clearTestState();
  FileDialog::queuePath(path("who"));  // ".csv" is added
  trigger(m_window.get(), "individualsAction");
  const QList<FileDialog::Request> requests = FileDialog::requests();
  QCOMPARE(requests.size(), 1);
  QCOMPARE(requests[0].kind, FileDialog::Kind::saveAs);
  QCOMPARE(requests[0].title, "Individuals File");
  QCOMPARE(requests[0].fileName, path("dist_individuals.csv"));
  QCOMPARE(requests[0].filter, ImportExportCommands::individualsFilter);
  QCOMPARE(messageTexts(), QStringList());

  QTemporaryDir expected;
  QStringList arguments{"--levels", QString::number(levels), "--distance-file", "dist.dis", "--group-file",
                        "group.grp", "--population-name", "pop", "--output-dir", expected.path(), "--quiet",
                        "--individuals-file", expected.filePath("who.csv")};
  arguments << prepOptions << path("data.dat");
  const velmora::testing::ProgramRun prep = runProgram("velmora-prep", arguments);
  QVERIFY2(prep.status == 0, prep.err.constData());
  const QByteArray table = readBytes(path("who.csv"));
  QCOMPARE(table, readBytes(expected.filePath("who.csv")));
  QVERIFY(table.startsWith("record,individual,population,population_name,region,region_name,fingerprint\r\n"));
  if (!source.isEmpty()) QVERIFY(table.contains(",Ridge,"));
  if (!missingCode.isEmpty()) QVERIFY2(table.contains("\r\n5,,2,,,,\r\n"), table.constData());
}

// The table is the run's: edits to the data and the names after it change nothing in it,
// an existing file is replaced only after Yes, and the run's own files never.
void TestImportExport::individualsFileKeepsTheRunsTable() {
  importFile(genalexFile, 1);
  FileDialog::queuePath(path("oaks.dat"));
  trigger(m_window.get(), "saveAsAction");
  QVERIFY(velmora::testing::runThroughDialog(m_window.get(), 3));
  FileDialog::queuePath(path("first.csv"));
  trigger(m_window.get(), "individualsAction");
  const QByteArray first = readBytes(path("first.csv"));
  QVERIFY(first.contains(",Ridge,"));

  // The names and the data change; the table stays the run's.
  auto* editor = child<DataSetEditor>(m_window.get(), "dataSetEditor");
  QString text = editor->toPlainText();
  editor->setPlainText(text.left(text.lastIndexOf('\n')));
  QVERIFY(writeBytes(path("oaks.labels.csv"), "record,individual,population_name,population,region_name,region\r\n"));
  MessageBox::clearTestState();
  FileDialog::queuePath(path("second.csv"));
  trigger(m_window.get(), "individualsAction");
  QCOMPARE(readBytes(path("second.csv")), first);

  QVERIFY(writeBytes(path("taken.csv"), "keep"));
  FileDialog::queuePath(path("taken.csv"));
  MessageBox::queueAnswer(MessageBox::Answer::no);
  trigger(m_window.get(), "individualsAction");
  QCOMPARE(messageTexts(), QStringList{"Overwrite existing file?"});
  QCOMPARE(readBytes(path("taken.csv")), QByteArray("keep"));

  for (const QString& name : {QStringLiteral("dist.dis"), QStringLiteral("pop2.pop"), QStringLiteral("oaks.labels.csv")}) {
    const QByteArray before = readBytes(path(name));
    MessageBox::clearTestState();
    FileDialog::queuePath(path(name));
    MessageBox::queueAnswer(MessageBox::Answer::yes);  // were an overwrite question asked
    trigger(m_window.get(), "individualsAction");
    QCOMPARE(messageTexts(), QStringList{path(name) + " is a file of the run; choose another name."});
    QCOMPARE(readBytes(path(name)), before);
  }
}

QTEST_MAIN(TestImportExport)
#include "test_import_export.moc"
