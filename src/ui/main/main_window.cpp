#include "ui/main/main_window.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QTextCursor>
#include <QWindow>

#include "ui/help/about_box.h"
#include "ui/analysis/analysis_dialog.h"
#include "ui/main/data_set_editor.h"
#include "ui/main/data_set_file.h"
#include "ui/platform/font_dialog.h"
#include "ui/help/help_viewer.h"
#include "base/format_error.h"
#include "formats/output_files.h"
#include "ui/platform/message_box.h"
#include "ui/prep/missing_data_dialog.h"
#include "ui/platform/program_exit.h"
#include "ui/help/program_icon.h"
#include "ui/main/shared_settings.h"
#include "ui/platform/termination_watch.h"
#include "ui/platform/twips.h"

namespace velmora::ui {

namespace {

const QString programTitle = QStringLiteral("VELMORA");
const QString captionPrefix = QStringLiteral("VELMORA: ");
const QString untitled = QStringLiteral("Untitled");
const QString dataFileFilter =
    QStringLiteral("All Files (*.*)|*.*|Text Files (*.txt)|*.txt|Data Files (*.dat)|*.dat");
constexpr int dataFileFilterIndex = 3;

// Every command of the menus ends silently at a failure of its own steps.
template <typename Steps>
void trapped(Steps steps) {
  try {
    steps();
  } catch (...) {
  }
}

void showOpenFailure(QWidget* parent) {
  MessageBox::show(parent, QStringLiteral("Error encountered while trying to open file, please retry."),
                   QStringLiteral("Text Editor"), MessageBox::Buttons::ok, MessageBox::Icon::exclamation);
}

void showSaveFailure(QWidget* parent) {
  MessageBox::show(parent, QStringLiteral("Error occurred trying to close file, please retry."), programTitle,
                   MessageBox::Buttons::ok, MessageBox::Icon::exclamation);
}

// Returns `over`, or `fallback` when it is null.
QWidget* windowOver(QWidget* over, QWidget* fallback) { return over != nullptr ? over : fallback; }

}  // namespace

MainWindow::MainWindow(SharedSettings& settings, QWidget* parent) : QMainWindow(parent), m_settings(settings) {
  setObjectName(QStringLiteral("mainWindow"));
  setWindowTitle(captionPrefix + untitled);
  setWindowIcon(programIcon());

  m_editor = new DataSetEditor(this);
  setCentralWidget(m_editor);
  m_editor->setFocus();
  connect(m_editor, &DataSetEditor::clipboardKeyPressed, this, &MainWindow::onClipboardKey);
  // Typing, the Edit commands and undoing back to the saved text all tell.
  connect(m_editor->document(), &QTextDocument::modificationChanged, this, &MainWindow::updateCaption);

  createActions();
  createMenus();
}

MainWindow::~MainWindow() = default;

void MainWindow::createActions() {
  auto makeAction = [this](const QString& text, const char* name) {
    auto* action = new QAction(text, this);
    action->setObjectName(QLatin1String(name));
    return action;
  };

  m_newAction = makeAction(QStringLiteral("&New"), "newAction");
  connect(m_newAction, &QAction::triggered, this, &MainWindow::newFile);
  m_openAction = makeAction(QStringLiteral("&Open Data File"), "openAction");
  connect(m_openAction, &QAction::triggered, this, &MainWindow::openDataFile);
  m_importAction = makeAction(QStringLiteral("&Import Data Set..."), "importAction");
  connect(m_importAction, &QAction::triggered, this, &MainWindow::importDataSet);
  m_saveAsAction = makeAction(QStringLiteral("Save &As..."), "saveAsAction");
  connect(m_saveAsAction, &QAction::triggered, this, &MainWindow::saveAs);
  m_closeAction = makeAction(QStringLiteral("&Close"), "closeAction");
  m_closeAction->setEnabled(false);
  connect(m_closeAction, &QAction::triggered, this, &MainWindow::closeDataFile);
  m_exitAction = makeAction(QStringLiteral("E&xit"), "exitAction");
  connect(m_exitAction, &QAction::triggered, this, &MainWindow::exitProgram);

  // Ctrl+X, Ctrl+C and Ctrl+V first, then the platform's other clipboard keys.
  m_cutAction = makeAction(QStringLiteral("Cu&t"), "cutAction");
  m_cutAction->setShortcuts(QKeySequence::Cut);
  connect(m_cutAction, &QAction::triggered, this, &MainWindow::cut);
  m_copyAction = makeAction(QStringLiteral("C&opy"), "copyAction");
  m_copyAction->setShortcuts(QKeySequence::Copy);
  connect(m_copyAction, &QAction::triggered, this, &MainWindow::copy);
  m_pasteAction = makeAction(QStringLiteral("&Paste"), "pasteAction");
  m_pasteAction->setShortcuts(QKeySequence::Paste);
  connect(m_pasteAction, &QAction::triggered, this, &MainWindow::paste);
  m_fontsAction = makeAction(QStringLiteral("Fonts"), "fontsAction");
  connect(m_fontsAction, &QAction::triggered, this, &MainWindow::fonts);

  m_twoLevelAction = makeAction(QStringLiteral("2-Level"), "twoLevelAction");
  connect(m_twoLevelAction, &QAction::triggered, this, [this] { makeFiles(0); });
  m_threeLevelAction = makeAction(QStringLiteral("3-Level"), "threeLevelAction");
  connect(m_threeLevelAction, &QAction::triggered, this, [this] { makeFiles(1); });
  m_missingDataAction = makeAction(QStringLiteral("&Missing Data..."), "missingDataAction");
  connect(m_missingDataAction, &QAction::triggered, this, &MainWindow::missingData);
  m_exportArlequinAction = makeAction(QStringLiteral("&Export Arlequin Project..."), "exportArlequinAction");
  // Enabled once a run has made the files the project is made from.
  m_exportArlequinAction->setEnabled(!m_settings.lastRunFiles.distance.empty());
  connect(m_exportArlequinAction, &QAction::triggered, this, &MainWindow::exportArlequinProject);

  m_amovaAction = makeAction(QStringLiteral("&AMOVA..."), "amovaAction");
  connect(m_amovaAction, &QAction::triggered, this, [this] { analysis(AnalysisKind::amova); });
  m_pairwiseAction = makeAction(QStringLiteral("&Pairwise Phi_PT..."), "pairwiseAction");
  connect(m_pairwiseAction, &QAction::triggered, this, [this] { analysis(AnalysisKind::pairwise); });
  m_pcoaAction = makeAction(QStringLiteral("P&CoA..."), "pcoaAction");
  connect(m_pcoaAction, &QAction::triggered, this, [this] { analysis(AnalysisKind::pcoa); });

  m_viewHelpAction = makeAction(QStringLiteral("View Help File"), "viewHelpAction");
  m_viewHelpAction->setShortcut(QKeySequence::HelpContents);
  connect(m_viewHelpAction, &QAction::triggered, this, &MainWindow::viewHelpFile);
  m_aboutAction = makeAction(QStringLiteral("About"), "aboutAction");
  connect(m_aboutAction, &QAction::triggered, this, &MainWindow::about);
}

void MainWindow::createMenus() {
  auto addSeparator = [](QMenu* menu, const char* name) {
    QAction* separator = menu->addSeparator();
    separator->setObjectName(QLatin1String(name));
    return separator;
  };

  m_fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
  m_fileMenu->setObjectName(QStringLiteral("fileMenu"));
  m_fileMenu->addAction(m_newAction);
  m_fileMenu->addAction(m_openAction);
  m_fileMenu->addAction(m_importAction);
  m_fileMenu->addAction(m_saveAsAction);
  m_fileMenu->addAction(m_closeAction);
  m_fileSeparator = addSeparator(m_fileMenu, "fileSeparator");
  m_fileMenu->addAction(m_exitAction);
  m_recentSeparator = addSeparator(m_fileMenu, "recentSeparator");
  m_recentSeparator->setVisible(false);

  m_editMenu = menuBar()->addMenu(QStringLiteral("&Edit"));
  m_editMenu->setObjectName(QStringLiteral("editMenu"));
  connect(m_editMenu, &QMenu::aboutToShow, this, &MainWindow::editMenuOpening);
  m_editMenu->addAction(m_cutAction);
  m_editMenu->addAction(m_copyAction);
  m_editMenu->addAction(m_pasteAction);
  m_editSeparator = addSeparator(m_editMenu, "editSeparator");
  m_editMenu->addAction(m_fontsAction);

  m_makeFilesMenu = menuBar()->addMenu(QStringLiteral("&Make files"));
  m_makeFilesMenu->setObjectName(QStringLiteral("makeFilesMenu"));
  m_makeFilesMenu->addAction(m_twoLevelAction);
  m_makeFilesMenu->addAction(m_threeLevelAction);
  m_makeFilesSeparator = addSeparator(m_makeFilesMenu, "makeFilesSeparator");
  m_makeFilesMenu->addAction(m_missingDataAction);
  m_makeFilesMenu->addAction(m_exportArlequinAction);

  m_analysisMenu = menuBar()->addMenu(QStringLiteral("&Analysis"));
  m_analysisMenu->setObjectName(QStringLiteral("analysisMenu"));
  m_analysisMenu->addAction(m_amovaAction);
  m_analysisMenu->addAction(m_pairwiseAction);
  m_analysisMenu->addAction(m_pcoaAction);

  m_helpMenu = menuBar()->addMenu(QStringLiteral("&Help"));
  m_helpMenu->setObjectName(QStringLiteral("helpMenu"));
  m_helpMenu->addAction(m_viewHelpAction);
  m_helpSeparator = addSeparator(m_helpMenu, "helpSeparator");
  m_helpMenu->addAction(m_aboutAction);

  menuBar()->setObjectName(QStringLiteral("menuBar"));
  // The window, not only the menus, carries the items, so their shortcuts work
  // while no menu is open.
  addActions({m_cutAction, m_copyAction, m_pasteAction, m_viewHelpAction});
}

void MainWindow::load() {
  if (m_loaded) return;
  m_loaded = true;

  // Relative names such as "Untitled" and the first file dialog start here.
  QString programDirectory = m_settings.programDirectory;
  if (programDirectory.isEmpty()) programDirectory = QCoreApplication::applicationDirPath();
  QDir::setCurrent(programDirectory);

  // The editor is the central widget: it sits at the client area's top-left
  // corner and the layout keeps it as large as the client area.
  placeWindow();
}

void MainWindow::placeWindow() {
  QScreen* screen = this->screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const qreal dpiX = screen->logicalDotsPerInchX();
  const qreal dpiY = screen->logicalDotsPerInchY();

  // The twips give the outer size. Before the window is first mapped the window
  // system has not told the frame yet; the window is then placed once more
  // when it has (event()).
  const QMargins frame = windowHandle() != nullptr ? windowHandle()->frameMargins() : QMargins();
  m_frameUnknown = frame.isNull();
  const int outerWidth = twipsToPixels(widthTwips, dpiX);
  const int outerHeight = twipsToPixels(heightTwips, dpiY);
  resize(outerWidth - frame.left() - frame.right(), outerHeight - frame.top() - frame.bottom());

  // Centred in twips: top first, then left.
  const QRect area = screen->geometry();
  const int screenWidthTwips = pixelsToTwips(area.width(), dpiX);
  const int screenHeightTwips = pixelsToTwips(area.height(), dpiY);
  const int topTwips = (screenHeightTwips - heightTwips) / 2;
  const int leftTwips = (screenWidthTwips - widthTwips) / 2;
  move(area.x() + twipsToPixels(leftTwips, dpiX), area.y() + twipsToPixels(topTwips, dpiY));
}

bool MainWindow::event(QEvent* event) {
  const bool handled = QMainWindow::event(event);
  // The first event after the window system has told the frame places the
  // window again, now at its true outer size.
  if (m_frameUnknown && windowHandle() != nullptr && !windowHandle()->frameMargins().isNull())
    placeWindow();
  return handled;
}

void MainWindow::showEvent(QShowEvent* event) {
  load();
  QMainWindow::showEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  const CloseReason reason = closeReasonOf(event);
  if (!mayClose(reason)) {
    event->ignore();
    return;
  }
  exitOnUserClose(reason);
  event->accept();
}

bool MainWindow::mayClose(CloseReason reason, QWidget* over) {
  // SIGTERM and the session's end keep ending the program at once; the
  // program's own closes come after the question was asked, or need none.
  if (reason != CloseReason::closedByUser) return true;
  return maybeSave(over);
}

void MainWindow::exitOnUserClose(CloseReason reason) {
  ui::exitOnUserClose(reason, {standingAboutBox(), this,
                               findChild<OutputFilesDialog*>(QString(), Qt::FindDirectChildrenOnly)});
}

AboutBox* MainWindow::standingAboutBox() const {
  for (AboutBox* box : findChildren<AboutBox*>(QString(), Qt::FindDirectChildrenOnly))
    if (box->isVisible()) return box;
  return nullptr;
}

void MainWindow::setCurrentFile(const QString& path) {
  m_currentFile = path;
  m_captionPath = path.isEmpty() ? untitled : path;
  m_editor->document()->setModified(false);
  // Replacing the text (a load, New) says the document changed and then, without
  // a word, that nothing is left to save: the caption is drawn here, not from that.
  updateCaption();
}

void MainWindow::updateCaption() {
  QString caption = captionPrefix + m_captionPath;
  if (isModified()) caption += QStringLiteral(" *");
  setWindowTitle(caption);
}

bool MainWindow::isModified() const { return m_editor->document()->isModified(); }

void MainWindow::setDataFile(const QString& path) {
  m_settings.dataFilePath = path;
  m_settings.outputDirectory = directoryWithSeparator(QFileInfo(path).absolutePath());
}

bool MainWindow::maybeSave(QWidget* over) {
  if (!isModified()) return true;
  const QString name = m_currentFile.isEmpty() ? untitled : m_currentFile;
  const MessageBox::Answer answer =
      MessageBox::show(windowOver(over, this), QStringLiteral("Save changes to %1?").arg(name), programTitle,
                       MessageBox::Buttons::yesNoCancel, MessageBox::Icon::exclamation);
  if (answer == MessageBox::Answer::no) return true;
  if (answer != MessageBox::Answer::yes) return false;
  return saveDocument(over);
}

bool MainWindow::saveDocument(QWidget* over) {
  // The user has just said where the text goes: no second question about
  // replacing that file.
  if (m_currentFile.isEmpty()) return saveAsSteps(over);
  const QString path = m_currentFile;
  if (!writeEditorTo(path, false)) return false;
  setDataFile(path);
  return true;
}

bool MainWindow::saveAsSteps(QWidget* over) {
  prepareFileDialog();
  const std::optional<QString> path = m_fileDialog.showSaveAs(windowOver(over, this));
  if (!path) return false;
  setDataFile(*path);
  const bool written = writeEditorTo(m_settings.dataFilePath, true);
  m_editor->setFocus();
  return written;
}

bool MainWindow::confirmRunOnSavedFile(QWidget* over) {
  if (!isModified()) return true;
  const QString name = m_settings.dataFilePath.isEmpty() ? untitled : m_settings.dataFilePath;
  const MessageBox::Answer answer = MessageBox::show(
      windowOver(over, this),
      QStringLiteral("The editor holds changes that are not saved. The run reads the data file %1 on disk. "
                     "Save the changes first?")
          .arg(name),
      programTitle, MessageBox::Buttons::yesNoCancel, MessageBox::Icon::none);
  if (answer == MessageBox::Answer::no) return true;
  if (answer != MessageBox::Answer::yes) return false;
  return saveDocument(over);
}

OpenOutcome MainWindow::openDataSet(const QString& path) {
  try {
    const DataSetText read = readDataSetFile(path, m_editor->capacity());
    if (read.status == DataSetText::Status::failed) {
      showOpenFailure(this);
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
    m_closeAction->setEnabled(true);
    addRecentFile(path);
    setCurrentFile(path);
    takeLabelsBeside(path, true);
    return OpenOutcome::Loaded;
  } catch (...) {
    showOpenFailure(this);
    return OpenOutcome::Failed;
  }
}

void MainWindow::saveDataSet(const QString& path) { writeEditorTo(path, true); }

bool MainWindow::writeEditorTo(const QString& path, bool askOverwrite) {
  try {
    if (m_settings.dataFileTooLarge == 1 && isSameFile(path, m_tooLargeFilePath)) {
      MessageBox::show(this,
                       QStringLiteral("This data file is too large to display within VELMORA'S text editor, so "
                                      "the editor's text has not been saved over it."),
                       programTitle, MessageBox::Buttons::ok, MessageBox::Icon::exclamation);
      return false;
    }
    // A dot file is "hidden" here only by convention and is as precious as any
    // other file, so every existing file that is not a directory is asked about.
    const QFileInfo info(path);
    if (askOverwrite && info.exists() && !info.isDir()) {
      const auto answer = MessageBox::show(this, QStringLiteral("Overwrite existing file?"), programTitle,
                                           MessageBox::Buttons::yesNo, MessageBox::Icon::none);
      if (answer != MessageBox::Answer::yes) return false;
    }
    if (!writeDataSetFile(path, m_editor->toPlainText())) {
      showSaveFailure(this);
      return false;
    }
    setCurrentFile(path);
    // The data set is saved whatever becomes of its names.
    if (const QString failure = m_labels.writeBeside(path); !failure.isEmpty()) {
      MessageBox::show(this, QStringLiteral("The data file is saved, but the names of its records could not be "
                                            "written beside it."),
                       programTitle, MessageBox::Buttons::ok, MessageBox::Icon::exclamation, failure);
    }
    m_settings.labelsFilePath = DocumentLabels::existingBeside(path);
    return true;
  } catch (...) {
    showSaveFailure(this);
    return false;
  }
}

void MainWindow::addRecentFile(const QString& path) {
  m_recentSeparator->setVisible(true);
  for (const QAction* action : m_recentActions)
    if (action->data().toString() == path) return;
  // The caption is the path; "&" would otherwise turn into an access key.
  QString text = path;
  text.replace(QLatin1Char('&'), QLatin1String("&&"));
  auto* action = new QAction(text, this);
  const int index = static_cast<int>(m_recentActions.size()) + 1;
  action->setObjectName(QStringLiteral("recentFileAction%1").arg(index));
  action->setData(path);
  connect(action, &QAction::triggered, this, [this, index] { openRecentFile(index); });
  m_recentActions.append(action);
  m_fileMenu->addAction(action);
}

void MainWindow::prepareFileDialog() {
  m_fileDialog.setFilter(dataFileFilter);
  m_fileDialog.setFilterIndex(dataFileFilterIndex);
}

void MainWindow::newFile() {
  trapped([this] {
    if (!maybeSave()) return;
    m_editor->clear();
    // "Untitled" is a name in the working directory, where a run would look for it.
    setDataFile(untitled);
    setCurrentFile(QString());
    m_labels.clear();
    m_settings.labelsFilePath.clear();
    m_editor->setFocus();
  });
}

void MainWindow::openDataFile() {
  trapped([this] {
    if (!maybeSave()) return;
    m_settings.dataFileTooLarge = 0;
    prepareFileDialog();
    const std::optional<QString> path = m_fileDialog.showOpen(this);
    if (!path) return;
    setDataFile(*path);
    runLoadSteps();
  });
}

void MainWindow::openDataFileAt(const QString& path) {
  trapped([this, path] {
    if (!maybeSave()) return;
    m_settings.dataFileTooLarge = 0;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // As a file chosen in the Open dialog: the next dialog starts in its folder.
    QDir::setCurrent(QFileInfo(absolute).absolutePath());
    setDataFile(absolute);
    runLoadSteps();
  });
}

void MainWindow::openRecentFile(int index) {
  trapped([this, index] {
    if (index < 1 || index > m_recentActions.size()) return;
    if (!maybeSave()) return;
    m_settings.dataFileTooLarge = 0;
    setDataFile(m_recentActions.at(index - 1)->data().toString());
    runLoadSteps();
  });
}

void MainWindow::takeLabelsBeside(const QString& path, bool loaded) {
  // The empty editor of a file too large for it holds no records to name.
  if (loaded) m_labels.readBeside(path);
  else m_labels.clear();
  m_settings.labelsFilePath = DocumentLabels::existingBeside(path);
}

void MainWindow::importDataSet() {
  trapped([this] {
    if (!maybeSave()) return;
    const std::optional<int32_t> code = m_settings.missingData.code;
    const int32_t missingCode = code && formats::validMissingCode(*code) ? *code : formats::ImportOptions{}.missingCode;
    const std::optional<ImportedDocument> imported = m_formatCommands.importDataSet(this, missingCode);
    m_editor->setFocus();
    if (!imported) return;
    if (imported->fitsIn(m_editor->capacity())) takeImport(*imported);
    else importTooLarge(*imported);
  });
}

void MainWindow::takeImport(const ImportedDocument& imported) {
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
  MessageBox::show(this, imported.summary(), programTitle, MessageBox::Buttons::ok, MessageBox::Icon::none,
                   imported.details());
}

void MainWindow::importTooLarge(const ImportedDocument& imported) {
  MessageBox::show(this, imported.summary(), programTitle, MessageBox::Buttons::ok, MessageBox::Icon::none,
                   QStringLiteral("It is too large to display within VELMORA'S text editor: choose the data file "
                                  "to write it to. It can still be analyzed with this program.\n") +
                       imported.details());
  prepareFileDialog();
  const std::optional<QString> path = m_fileDialog.showSaveAs(this);
  if (!path) return;
  if (isSameFile(*path, imported.sourcePath) || isSameFile(DocumentLabels::pathBeside(*path), imported.sourcePath)) {
    MessageBox::show(this, QStringLiteral("This would write over the imported file %1; choose another name.")
                               .arg(imported.sourcePath),
                     programTitle, MessageBox::Buttons::ok, MessageBox::Icon::exclamation);
    return;
  }
  const QFileInfo info(*path);
  if (info.exists() && !info.isDir() &&
      MessageBox::show(this, QStringLiteral("Overwrite existing file?"), programTitle, MessageBox::Buttons::yesNo,
                       MessageBox::Icon::none) != MessageBox::Answer::yes)
    return;
  try {
    formats::writeTextFile(QFile::encodeName(*path).toStdString(), imported.data.dataSet);
  } catch (const velmora::FormatError& error) {
    MessageBox::show(this, QStringLiteral("Error occurred trying to close file, please retry."), programTitle,
                     MessageBox::Buttons::ok, MessageBox::Icon::exclamation,
                     QFile::decodeName(QByteArray(error.what())));
    return;
  }
  DocumentLabels labels;
  labels.set(QByteArray::fromStdString(imported.data.labels));
  if (const QString failure = labels.writeBeside(*path); !failure.isEmpty()) {
    MessageBox::show(this, QStringLiteral("The data file is saved, but the names of its records could not be "
                                          "written beside it."),
                     programTitle, MessageBox::Buttons::ok, MessageBox::Icon::exclamation, failure);
  }
  takeImportedMissingCode(imported);
  setDataFile(*path);
  m_settings.dataFileTooLarge = 0;
  runLoadSteps();
}

void MainWindow::takeImportedMissingCode(const ImportedDocument& imported) {
  if (imported.data.missingCount > 0) m_settings.missingData.code = imported.data.missingCode;
}

void MainWindow::runLoadSteps() {
  // Whatever the outcome, dataFilePath names the chosen file and
  // outputDirectory its folder (setDataFile).
  const OpenOutcome outcome = openDataSet(m_settings.dataFilePath);
  m_editor->setFocus();
  if (outcome == OpenOutcome::TooLarge) {
    m_settings.dataFileTooLarge = 1;
    MessageBox::show(this,
                     QStringLiteral("This data file is too large to display within VELMORA'S text "
                                    "editor.  It can, however, still be analyzed with this program."),
                     QStringLiteral("VELMORA"), MessageBox::Buttons::ok, MessageBox::Icon::none);
  }
}

void MainWindow::saveAs() {
  trapped([this] { saveAsSteps(this); });
}

void MainWindow::closeDataFile() {
  trapped([this] {
    saveDataSet(m_settings.dataFilePath);
    m_editor->clear();
    setCurrentFile(QString());
    m_labels.clear();
    m_settings.labelsFilePath.clear();
    m_closeAction->setEnabled(false);
    m_editor->setFocus();
  });
}

void MainWindow::exitProgram() {
  if (!maybeSave()) return;
  endProgram();
}

void MainWindow::editMenuOpening() {
  const bool hasSelection = m_editor->textCursor().hasSelection();
  m_cutAction->setEnabled(hasSelection);
  m_copyAction->setEnabled(hasSelection);
}

QString MainWindow::selectedText() const {
  QString text = m_editor->textCursor().selectedText();
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  text.replace(QChar::LineSeparator, QLatin1Char('\n'));
  return text;
}

void MainWindow::onClipboardKey(int index) {
  QAction* action = index == 0 ? m_cutAction : index == 1 ? m_copyAction : m_pasteAction;
  // A disabled item's key does nothing, as the item itself would.
  if (action->isEnabled()) action->trigger();
}

void MainWindow::cut() {
  trapped([this] {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString text = selectedText();
    clipboard->clear();
    clipboard->setText(text);
    QTextCursor cursor = m_editor->textCursor();
    cursor.removeSelectedText();
    m_editor->setTextCursor(cursor);
  });
}

void MainWindow::copy() {
  trapped([this] {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString text = selectedText();
    clipboard->clear();
    clipboard->setText(text);
  });
}

void MainWindow::paste() {
  trapped([this] {
    // No text on the clipboard reads as an empty text, which deletes the selection.
    const QString text = QGuiApplication::clipboard()->text();
    QTextCursor cursor = m_editor->textCursor();
    cursor.insertText(text);
    m_editor->setTextCursor(cursor);
  });
}

void MainWindow::fonts() {
  trapped([this] {
    if (const std::optional<QFont> font = FontDialog::getFont(this, m_editor->font()))
      m_editor->setFont(*font);
  });
}

void MainWindow::makeFiles(int index) {
  trapped([this, index] {
    m_settings.twoLevelAnalysis = index == 0;
    OutputFilesDialog dialog(outputFilesDialogContext(), this);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.exec();
  });
}

void MainWindow::analysis(AnalysisKind kind) {
  trapped([this, kind] {
    AnalysisDialog::Context context;
    context.files = m_settings.lastRunFiles;
    // The names of the run's own data file, else those of the document in the editor.
    context.labelsFilePath = m_settings.lastRunFiles.labels.empty() ? m_settings.labelsFilePath
                                                                    : displayPath(m_settings.lastRunFiles.labels);
    context.programDirectory = m_settings.programDirectory;
    auto* dialog = new AnalysisDialog(kind, context, this);
    dialog->show();
  });
}

OutputFilesDialog::Context MainWindow::outputFilesDialogContext() {
  OutputFilesDialog::Context context;
  // Both are read when Start is pressed, as they stand then.
  context.runSettings = [this] { return runSettingsOf(m_settings); };
  context.editorIsEmpty = [this] { return m_editor->document()->isEmpty(); };
  context.confirmRunOnSavedFile = [this](QWidget* over) { return confirmRunOnSavedFile(over); };
  // The record the Arlequin export and the analyses read.
  context.runCompleted = [this](const RunSettings& settings, const RunInputs& inputs) {
    RunFiles files = runFilesOf(settings, inputs);
    const QString dataFile = QFile::decodeName(QByteArray::fromStdString(settings.dataFilePath));
    files.labels = filePath(DocumentLabels::existingBeside(QFileInfo(dataFile).absoluteFilePath()));
    m_settings.lastRunFiles = files;
    m_exportArlequinAction->setEnabled(true);
  };
  // The run holds the event loop until it ends, so SIGTERM stops it through this flag.
  context.stop = &terminationStopFlag();
  context.programDirectory = m_settings.programDirectory;
  return context;
}

void MainWindow::missingData() {
  trapped([this] {
    MissingDataDialog dialog(m_settings.missingData, m_settings.programDirectory, this);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() == QDialog::Accepted) m_settings.missingData = dialog.choice();
  });
}

void MainWindow::exportArlequinProject() {
  trapped([this] { m_formatCommands.exportArlequinProject(this, m_settings.lastRunFiles); });
}

void MainWindow::viewHelpFile() { showHelpContents(this, m_settings.programDirectory); }

void MainWindow::about() {
  m_settings.aboutFromMenu = 1;
  // The start-up display is already shown and cannot become modal: it stays
  // open, now without its timed closing, until it is clicked.
  if (AboutBox* standing = standingAboutBox()) {
    standing->stopTimedClosing();
    standing->raise();
    standing->activateWindow();
    return;
  }

  QPointer<AboutBox> box = new AboutBox(m_settings, this);
  box->setCloseGuard([this, box](CloseReason reason) { return mayClose(reason, box); });
  connect(box, &AboutBox::closing, this, &MainWindow::exitOnUserClose);
  box->setWindowModality(Qt::ApplicationModal);
  QEventLoop loop;
  connect(box, &AboutBox::closed, &loop, &QEventLoop::quit);
  connect(box, &QObject::destroyed, &loop, &QEventLoop::quit);
  box->show();
  loop.exec(QEventLoop::DialogExec);
}

}  // namespace velmora::ui
