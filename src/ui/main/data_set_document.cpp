// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's document: loading, saving, the caption and the questions.
#include "ui/main/data_set_document.h"

#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include "base/file_error.h"
#include "formats/output_files.h"
#include "ui/main/data_set_editor.h"
#include "ui/main/data_set_file.h"
#include "ui/main/import_export_commands.h"
#include "ui/main/shared_settings.h"
#include "ui/platform/message_box.h"

namespace velmora::ui {

namespace {

const QString programTitle = QStringLiteral("VELMORA");
const QString captionPrefix = QStringLiteral("VELMORA: ");
const QString untitled = QStringLiteral("Untitled");
const QString dataFileFilter =
    QStringLiteral("All Files (*.*)|*.*|Text Files (*.txt)|*.txt|Data Files (*.dat)|*.dat");
constexpr int dataFileFilterIndex = 3;

void showOpenFailure(QWidget* parent) {
  MessageBox::show(parent, QStringLiteral("Error encountered while trying to open file, please retry."),
                   QStringLiteral("Text Editor"), MessageBox::Buttons::ok, MessageBox::Icon::exclamation);
}

void showSaveFailure(QWidget* parent) {
  MessageBox::show(parent, QStringLiteral("Error occurred trying to close file, please retry."), programTitle,
                   MessageBox::Buttons::ok, MessageBox::Icon::exclamation);
}

void showLabelsFailure(QWidget* parent, const QString& failure) {
  MessageBox::show(parent, QStringLiteral("The data file is saved, but the names of its records could not be "
                                          "written beside it."),
                   programTitle, MessageBox::Buttons::ok, MessageBox::Icon::exclamation, failure);
}

// Returns `over`, or `fallback` when it is null.
QWidget* windowOver(QWidget* over, QWidget* fallback) { return over != nullptr ? over : fallback; }

}  // namespace

DataSetDocument::DataSetDocument(DataSetEditor* editor, SharedSettings& settings, QWidget* window)
    : QObject(window), m_editor(editor), m_settings(settings), m_window(window), m_captionPath(untitled) {
  // Typing, the Edit commands and undoing back to the saved text all tell.
  connect(m_editor->document(), &QTextDocument::modificationChanged, this, &DataSetDocument::updateCaption);
}

QString DataSetDocument::caption() const {
  QString caption = captionPrefix + m_captionPath;
  if (isModified()) caption += QStringLiteral(" *");
  return caption;
}

bool DataSetDocument::isModified() const { return m_editor->document()->isModified(); }

void DataSetDocument::setCurrentFile(const QString& path) {
  m_currentFile = path;
  m_captionPath = path.isEmpty() ? untitled : path;
  m_editor->document()->setModified(false);
  // Replacing the text (a load, New) says the document changed and then, without
  // a word, that nothing is left to save: the caption is drawn here, not from that.
  updateCaption();
}

void DataSetDocument::updateCaption() { emit captionChanged(caption()); }

void DataSetDocument::setDataFile(const QString& path) {
  m_settings.dataFilePath = path;
  m_settings.outputDirectory = directoryWithSeparator(QFileInfo(path).absolutePath());
}

void DataSetDocument::prepareFileDialog() {
  m_fileDialog.setFilter(dataFileFilter);
  m_fileDialog.setFilterIndex(dataFileFilterIndex);
}

OpenOutcome DataSetDocument::load(const QString& path) {
  try {
    const DataSetText read = readDataSetFile(path, m_editor->capacity());
    if (read.status == DataSetText::Status::failed) {
      showOpenFailure(m_window);
      return OpenOutcome::Failed;
    }
    if (read.status == DataSetText::Status::tooLarge) {
      m_editor->clear();
      // The empty editor holds nothing to save, least of all over the file, and
      // what is typed into it next belongs to no file yet (the caption keeps
      // naming the file last loaded).
      m_editor->document()->setModified(false);
      m_currentFile.clear();
      m_tooLargeFilePath = path;
      takeLabelsBeside(path, false);
      // Clearing tells of the change but not that nothing is left to save.
      updateCaption();
      return OpenOutcome::TooLarge;
    }
    m_editor->setPlainText(read.text);
    emit loaded(path);
    setCurrentFile(path);
    takeLabelsBeside(path, true);
    return OpenOutcome::Loaded;
  } catch (...) {
    showOpenFailure(m_window);
    return OpenOutcome::Failed;
  }
}

void DataSetDocument::open(const QString& path) {
  m_settings.dataFileTooLarge = 0;
  // Whatever the outcome, dataFilePath names the chosen file and
  // outputDirectory its folder.
  setDataFile(path);
  const OpenOutcome outcome = load(path);
  m_editor->setFocus();
  if (outcome == OpenOutcome::TooLarge) {
    m_settings.dataFileTooLarge = 1;
    MessageBox::show(m_window,
                     QStringLiteral("This data file is too large to display within VELMORA'S text "
                                    "editor.  It can, however, still be analyzed with this program."),
                     QStringLiteral("VELMORA"), MessageBox::Buttons::ok, MessageBox::Icon::none);
  }
}

void DataSetDocument::openFromDialog() {
  // Even a cancelled Open forgets the file found too large for the editor.
  m_settings.dataFileTooLarge = 0;
  prepareFileDialog();
  const std::optional<QString> path = m_fileDialog.showOpen(m_window);
  if (!path) return;
  open(*path);
}

void DataSetDocument::takeLabelsBeside(const QString& path, bool loaded) {
  // The empty editor of a file too large for it holds no records to name.
  if (loaded) m_labels.readBeside(path);
  else m_labels.clear();
  m_settings.labelsFilePath = DocumentLabels::existingBeside(path);
}

bool DataSetDocument::saveTo(const QString& path) { return writeEditorTo(path, true); }

bool DataSetDocument::writeEditorTo(const QString& path, bool askOverwrite) {
  try {
    if (m_settings.dataFileTooLarge == 1 && isSameFile(path, m_tooLargeFilePath)) {
      MessageBox::show(m_window,
                       QStringLiteral("This data file is too large to display within VELMORA'S text editor, so "
                                      "the editor's text has not been saved over it."),
                       programTitle, MessageBox::Buttons::ok, MessageBox::Icon::exclamation);
      return false;
    }
    if (askOverwrite && !MessageBox::mayOverwrite(m_window, path, programTitle)) return false;
    if (!writeDataSetFile(path, m_editor->toPlainText())) {
      showSaveFailure(m_window);
      return false;
    }
    setCurrentFile(path);
    // The data set is saved whatever becomes of its names.
    if (const QString failure = m_labels.writeBeside(path); !failure.isEmpty()) showLabelsFailure(m_window, failure);
    m_settings.labelsFilePath = DocumentLabels::existingBeside(path);
    return true;
  } catch (...) {
    showSaveFailure(m_window);
    return false;
  }
}

bool DataSetDocument::saveAs(QWidget* over) {
  prepareFileDialog();
  const std::optional<QString> path = m_fileDialog.showSaveAs(windowOver(over, m_window));
  if (!path) return false;
  setDataFile(*path);
  const bool written = writeEditorTo(m_settings.dataFilePath, true);
  m_editor->setFocus();
  return written;
}

bool DataSetDocument::saveDocument(QWidget* over) {
  // The user has just said where the text goes: no second question about
  // replacing that file.
  if (m_currentFile.isEmpty()) return saveAs(over);
  const QString path = m_currentFile;
  if (!writeEditorTo(path, false)) return false;
  setDataFile(path);
  return true;
}

bool DataSetDocument::maybeSave(QWidget* over) {
  if (!isModified()) return true;
  const QString name = m_currentFile.isEmpty() ? untitled : m_currentFile;
  const MessageBox::Answer answer =
      MessageBox::show(windowOver(over, m_window), QStringLiteral("Save changes to %1?").arg(name), programTitle,
                       MessageBox::Buttons::yesNoCancel, MessageBox::Icon::exclamation);
  if (answer == MessageBox::Answer::no) return true;
  if (answer != MessageBox::Answer::yes) return false;
  return saveDocument(over);
}

bool DataSetDocument::confirmRunOnSavedFile(QWidget* over) {
  if (!isModified()) return true;
  const QString name = m_settings.dataFilePath.isEmpty() ? untitled : m_settings.dataFilePath;
  const MessageBox::Answer answer = MessageBox::show(
      windowOver(over, m_window),
      QStringLiteral("The editor holds changes that are not saved. The run reads the data file %1 on disk. "
                     "Save the changes first?")
          .arg(name),
      programTitle, MessageBox::Buttons::yesNoCancel, MessageBox::Icon::none);
  if (answer == MessageBox::Answer::no) return true;
  if (answer != MessageBox::Answer::yes) return false;
  return saveDocument(over);
}

bool DataSetDocument::readyForAnalysis(QWidget* over) {
  if (m_settings.dataFileTooLarge == 0 && m_currentFile.isEmpty() && !m_editor->document()->isEmpty()) {
    // "Untitled" names no file the analysis could read: the text must go somewhere first.
    m_fileDialog.setTitle(QStringLiteral("Save the Data Set for the Analysis"));
    const bool saved = saveAs(over);
    m_fileDialog.setTitle(QString());
    return saved;
  }
  return confirmRunOnSavedFile(over);
}

void DataSetDocument::startNew() {
  m_editor->clear();
  // "Untitled" is a name in the working directory, where a run would look for it.
  setDataFile(untitled);
  setCurrentFile(QString());
  m_labels.clear();
  m_settings.labelsFilePath.clear();
  m_editor->setFocus();
}

void DataSetDocument::close() {
  saveTo(m_settings.dataFilePath);
  m_editor->clear();
  setCurrentFile(QString());
  m_labels.clear();
  m_settings.labelsFilePath.clear();
  m_editor->setFocus();
}

void DataSetDocument::takeImport(const ImportedDocument& imported) {
  if (imported.fitsIn(m_editor->capacity())) takeFittingImport(imported);
  else importTooLarge(imported);
}

void DataSetDocument::takeFittingImport(const ImportedDocument& imported) {
  m_settings.dataFileTooLarge = 0;
  m_editor->setPlainText(imported.editorText());
  // A new document of no file yet: saving it asks for a name.
  setDataFile(untitled);
  setCurrentFile(QString());
  m_captionPath = QStringLiteral("%1 (imported from %2)").arg(untitled, QFileInfo(imported.sourcePath).fileName());
  m_editor->document()->setModified(true);
  updateCaption();
  m_labels.set(QByteArray::fromStdString(imported.data.labels));
  m_settings.labelsFilePath.clear();
  takeImportedMissingCode(imported);
  MessageBox::show(m_window, imported.summary(), programTitle, MessageBox::Buttons::ok, MessageBox::Icon::none,
                   imported.details());
}

void DataSetDocument::importTooLarge(const ImportedDocument& imported) {
  MessageBox::show(m_window, imported.summary(), programTitle, MessageBox::Buttons::ok, MessageBox::Icon::none,
                   QStringLiteral("It is too large to display within VELMORA'S text editor: choose the data file "
                                  "to write it to. It can still be analyzed with this program.\n") +
                       imported.details());
  prepareFileDialog();
  const std::optional<QString> path = m_fileDialog.showSaveAs(m_window);
  if (!path) return;
  if (isSameFile(*path, imported.sourcePath) || isSameFile(DocumentLabels::pathBeside(*path), imported.sourcePath)) {
    MessageBox::show(m_window, QStringLiteral("This would write over the imported file %1; choose another name.")
                                   .arg(imported.sourcePath),
                     programTitle, MessageBox::Buttons::ok, MessageBox::Icon::exclamation);
    return;
  }
  if (!MessageBox::mayOverwrite(m_window, *path, programTitle)) return;
  try {
    formats::writeTextFile(QFile::encodeName(*path).toStdString(), imported.data.dataSet);
  } catch (const velmora::FileError& error) {
    MessageBox::show(m_window, QStringLiteral("Error occurred trying to close file, please retry."), programTitle,
                     MessageBox::Buttons::ok, MessageBox::Icon::exclamation,
                     QFile::decodeName(QByteArray(error.what())));
    return;
  }
  DocumentLabels labels;
  labels.set(QByteArray::fromStdString(imported.data.labels));
  if (const QString failure = labels.writeBeside(*path); !failure.isEmpty()) showLabelsFailure(m_window, failure);
  takeImportedMissingCode(imported);
  open(*path);
}

void DataSetDocument::takeImportedMissingCode(const ImportedDocument& imported) {
  if (imported.data.missingCount > 0) m_settings.missingData.code = imported.data.missingCode;
}

}  // namespace velmora::ui
