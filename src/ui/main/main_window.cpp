// SPDX-License-Identifier: GPL-3.0-or-later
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

#include "runfiles/labels.h"
#include "runfiles/run_files.h"
#include "ui/help/about_box.h"
#include "ui/analysis/analysis_dialog.h"
#include "ui/main/data_set_document.h"
#include "ui/main/data_set_editor.h"
#include "ui/platform/font_dialog.h"
#include "ui/help/help_viewer.h"
#include "ui/prep/missing_data_dialog.h"
#include "ui/platform/program_exit.h"
#include "ui/help/program_icon.h"
#include "ui/main/shared_settings.h"
#include "ui/platform/termination_watch.h"
#include "ui/platform/twips.h"

namespace velmora::ui {

namespace {

// Returns the labels file beside the data file `dataFilePath` (the file
// system's encoding) when it can be read, else "": the desktop program's
// rule is no names rather than a failed run.
std::string usableLabelsBeside(const std::string& dataFilePath) {
  if (dataFilePath.empty()) return {};
  const std::string path = existingLabelsBeside(dataFilePath);
  if (path.empty()) return {};
  try {
    // The file is read only as a test and the result is dropped; the caller gets the path. A file
    // that makes the read throw counts as no labels.
    Labels::read(path);
  } catch (const std::exception&) {
    return {};
  }
  return path;
}

// Every command of the menus ends silently at a failure of its own steps.
template <typename Steps>
void trapped(Steps steps) {
  // Nothing is undone when a step throws: the steps before it keep their effect and the later ones
  // are skipped, so the order inside each command matters.
  try {
    steps();
  } catch (...) {
  }
}

}  // namespace

// The order of construction counts: the document needs the editor, and createMenus() puts the
// actions that createActions() made into the menus.
MainWindow::MainWindow(SharedSettings& settings, QWidget* parent) : QMainWindow(parent), m_settings(settings) {
  setObjectName(QStringLiteral("mainWindow"));
  setWindowIcon(programIcon());

  m_editor = new DataSetEditor(this);
  setCentralWidget(m_editor);
  m_editor->setFocus();
  connect(m_editor, &DataSetEditor::clipboardKeyPressed, this, &MainWindow::onClipboardKey);

  m_document = new DataSetDocument(m_editor, m_settings, this);
  // The caption is set once by hand, because the connection below is made after the document was
  // built and brings only later changes.
  setWindowTitle(m_document->caption());
  connect(m_document, &DataSetDocument::captionChanged, this, &QWidget::setWindowTitle);

  createActions();
  createMenus();
  // The document's loaded signal is the one place where Close is enabled and the recent list
  // grows, whichever command led to the load.
  connect(m_document, &DataSetDocument::loaded, this, [this](const QString& path) {
    m_closeAction->setEnabled(true);
    addRecentFile(path);
  });
}

MainWindow::~MainWindow() = default;

void MainWindow::createActions() {
  // The window is the actions' parent and deletes them with itself; the object name lets
  // findChild() reach an action without relying on its visible text.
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
  // Close starts disabled, is enabled by the document's loaded signal and is disabled again by
  // closeDataFile().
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
  // The argument carries the choice of levels: makeFiles() stores two-level for 0 and three-level
  // for 1.
  connect(m_twoLevelAction, &QAction::triggered, this, [this] { makeFiles(0); });
  m_threeLevelAction = makeAction(QStringLiteral("3-Level"), "threeLevelAction");
  connect(m_threeLevelAction, &QAction::triggered, this, [this] { makeFiles(1); });
  m_missingDataAction = makeAction(QStringLiteral("&Missing Data..."), "missingDataAction");
  connect(m_missingDataAction, &QAction::triggered, this, &MainWindow::missingData);
  m_exportArlequinAction = makeAction(QStringLiteral("&Export Arlequin Project..."), "exportArlequinAction");
  // Enabled once a run has made the files the project is made from.
  m_exportArlequinAction->setEnabled(!m_settings.lastRunFiles.distance.empty());
  connect(m_exportArlequinAction, &QAction::triggered, this, &MainWindow::exportArlequinProject);
  m_individualsAction = makeAction(QStringLiteral("&Individuals File..."), "individualsAction");
  // Judged apart from the Arlequin item, since a run can complete without an individuals table;
  // this item then stays disabled although the run's other files exist.
  m_individualsAction->setEnabled(!m_settings.lastRunIndividuals.empty());
  connect(m_individualsAction, &QAction::triggered, this, &MainWindow::exportIndividualsFile);

  m_diversityAction = makeAction(QStringLiteral("&Diversity..."), "diversityAction");
  connect(m_diversityAction, &QAction::triggered, this, [this] { analysis(AnalysisKind::diversity); });
  m_amovaAction = makeAction(QStringLiteral("&AMOVA..."), "amovaAction");
  connect(m_amovaAction, &QAction::triggered, this, [this] { analysis(AnalysisKind::amova); });
  m_pairwiseAction = makeAction(QStringLiteral("&Pairwise Phi_PT..."), "pairwiseAction");
  connect(m_pairwiseAction, &QAction::triggered, this, [this] { analysis(AnalysisKind::pairwise); });
  m_pcoaAction = makeAction(QStringLiteral("P&CoA..."), "pcoaAction");
  connect(m_pcoaAction, &QAction::triggered, this, [this] { analysis(AnalysisKind::pcoa); });
  m_treeAction = makeAction(QStringLiteral("&Tree..."), "treeAction");
  connect(m_treeAction, &QAction::triggered, this, [this] { analysis(AnalysisKind::tree); });
  m_mantelAction = makeAction(QStringLiteral("&Mantel Test..."), "mantelAction");
  connect(m_mantelAction, &QAction::triggered, this, [this] { analysis(AnalysisKind::mantel); });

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
  // Hidden until addRecentFile() has something to put below it. Recent files are appended to the
  // end of the menu, so an item added after this separator would stand above them as if it were
  // one.
  m_recentSeparator->setVisible(false);

  m_editMenu = menuBar()->addMenu(QStringLiteral("&Edit"));
  m_editMenu->setObjectName(QStringLiteral("editMenu"));
  // Cut and Copy are set to match the selection each time the menu is about to open.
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
  m_makeFilesMenu->addAction(m_individualsAction);

  m_analysisMenu = menuBar()->addMenu(QStringLiteral("&Analysis"));
  m_analysisMenu->setObjectName(QStringLiteral("analysisMenu"));
  m_analysisMenu->addAction(m_diversityAction);
  m_analysisMenu->addAction(m_amovaAction);
  m_analysisMenu->addAction(m_pairwiseAction);
  m_analysisMenu->addAction(m_pcoaAction);
  m_analysisMenu->addAction(m_treeAction);
  m_analysisMenu->addAction(m_mantelAction);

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
  // A window gets a show event each time it is shown again after being hidden. The flag keeps
  // later ones from resetting the current directory and moving a window the user has placed.
  if (m_loaded) return;
  m_loaded = true;

  // Relative names such as "Untitled" and the first file dialog start here.
  QString programDirectory = m_settings.programDirectory;
  if (programDirectory.isEmpty()) programDirectory = QCoreApplication::applicationDirPath();
  // This changes the directory of the whole process, and openDataFileAt() changes it again later;
  // a path that must stay valid across that has to be absolute.
  QDir::setCurrent(programDirectory);

  // The editor is the central widget: it sits at the client area's top-left
  // corner and the layout keeps it as large as the client area.
  placeWindow();
}

void MainWindow::placeWindow() {
  QScreen* screen = this->screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  // Without any screen there is no resolution to convert twips with, so the window keeps the size
  // and place it has.
  if (screen == nullptr) return;
  const qreal dpiX = screen->logicalDotsPerInchX();
  const qreal dpiY = screen->logicalDotsPerInchY();

  // The twips give the outer size. Before the window is first mapped the window
  // system has not told the frame yet; the window is then placed once more
  // when it has (event()).
  const QMargins frame = windowHandle() != nullptr ? windowHandle()->frameMargins() : QMargins();
  // Null margins are taken as "not told yet". The flag is updated before resize() and move(), so
  // events these cause find it already cleared once the frame is known, and event() does not call
  // back into here. A window that has no frame keeps the flag set, but event() then finds null
  // margins each time and leaves the window alone.
  m_frameUnknown = frame.isNull();
  const int outerWidth = twipsToPixels(widthTwips, dpiX);
  const int outerHeight = twipsToPixels(heightTwips, dpiY);
  // resize() takes the size without the frame: an outer width of 800 pixels with side borders of 8
  // each leaves 784.
  resize(outerWidth - frame.left() - frame.right(), outerHeight - frame.top() - frame.bottom());

  // Centred in twips: top first, then left.
  const QRect area = screen->geometry();
  const int screenWidthTwips = pixelsToTwips(area.width(), dpiX);
  const int screenHeightTwips = pixelsToTwips(area.height(), dpiY);
  // For example, a screen 1920 pixels wide at 96 dpi measures 28800 twips (15 to a pixel); a
  // window of 12000 twips then starts at (28800 - 12000) / 2 = 8400 twips, or 560 pixels. A window
  // larger than the screen gets a negative start and overlaps both edges.
  const int topTwips = (screenHeightTwips - heightTwips) / 2;
  const int leftTwips = (screenWidthTwips - widthTwips) / 2;
  // The screen's own origin is added because positions are counted over the whole desktop: on a
  // second screen that begins at x = 1920, the 560 pixels become 2480. move() places the frame's
  // corner, which is why the outer size was centred.
  move(area.x() + twipsToPixels(leftTwips, dpiX), area.y() + twipsToPixels(topTwips, dpiY));
}

bool MainWindow::event(QEvent* event) {
  // The base class handles the event first, so the frame is looked at in the state the event
  // leaves behind.
  const bool handled = QMainWindow::event(event);
  // The first event after the window system has told the frame places the
  // window again, now at its true outer size.
  if (m_frameUnknown && windowHandle() != nullptr && !windowHandle()->frameMargins().isNull())
    placeWindow();
  return handled;
}

void MainWindow::showEvent(QShowEvent* event) {
  // Setting up here rather than in the constructor means that the window's screen is asked for
  // when it is about to appear; load() itself sees to it that this happens once.
  load();
  QMainWindow::showEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  const CloseReason reason = closeReasonOf(event);
  // An ignored close event leaves the window open, with nothing of the exit begun.
  if (!mayClose(reason)) {
    event->ignore();
    return;
  }
  // The reason is passed on, since the way the program ends depends on who asked for the close;
  // this point is reached only after mayClose() has agreed.
  exitOnUserClose(reason);
  event->accept();
}

bool MainWindow::mayClose(CloseReason reason, QWidget* over) {
  // SIGTERM and the session's end keep ending the program at once; the
  // program's own closes come after the question was asked, or need none.
  if (reason != CloseReason::closedByUser) return true;
  // The question is shown over the given widget. The About box passes itself, because it is modal
  // and a question over the window behind it would be in the wrong place.
  return m_document->maybeSave(over);
}

void MainWindow::exitOnUserClose(CloseReason reason) {
  // Two of the three entries can be null: there may be no visible About box, and findChild()
  // returns null when no output files dialog is open. Only direct children are searched, so both
  // kinds of dialog must be created with this window as their parent.
  ui::exitOnUserClose(reason, {standingAboutBox(), this,
                               findChild<OutputFilesDialog*>(QString(), Qt::FindDirectChildrenOnly)});
}

AboutBox* MainWindow::standingAboutBox() const {
  // A box can still exist as a child while hidden, so being visible is what counts as standing.
  for (AboutBox* box : findChildren<AboutBox*>(QString(), Qt::FindDirectChildrenOnly))
    if (box->isVisible()) return box;
  return nullptr;
}

// Unlike the menu commands, this neither calls maybeSave() first nor catches exceptions: the
// caller gets the outcome of the load and anything it throws.
OpenOutcome MainWindow::openDataSet(const QString& path) { return m_document->load(path); }

void MainWindow::saveDataSet(const QString& path) { m_document->saveTo(path); }

void MainWindow::addRecentFile(const QString& path) {
  m_recentSeparator->setVisible(true);
  // Paths are compared as plain text, so a file opened again gets no second item, but two
  // spellings of one path get an item each.
  for (const QAction* action : m_recentActions)
    if (action->data().toString() == path) return;
  // The caption is the path; "&" would otherwise turn into an access key.
  QString text = path;
  text.replace(QLatin1Char('&'), QLatin1String("&&"));
  auto* action = new QAction(text, this);
  // Numbers start at 1 and follow the order of opening. The number is captured by the item's
  // handler and stays right because items are only appended to the list.
  const int index = static_cast<int>(m_recentActions.size()) + 1;
  action->setObjectName(QStringLiteral("recentFileAction%1").arg(index));
  // The path is kept apart from the caption, in which "&" is doubled: for a&b.dat the caption
  // reads a&&b.dat, and opening by the caption would look for the wrong file.
  action->setData(path);
  connect(action, &QAction::triggered, this, [this, index] { openRecentFile(index); });
  m_recentActions.append(action);
  m_fileMenu->addAction(action);
}

void MainWindow::newFile() {
  trapped([this] {
    // The commands that replace the document ask about unsaved changes first; when maybeSave()
    // returns false, the document stays as it is.
    if (!m_document->maybeSave()) return;
    m_document->startNew();
  });
}

void MainWindow::openDataFile() {
  trapped([this] {
    if (!m_document->maybeSave()) return;
    m_document->openFromDialog();
  });
}

void MainWindow::openDataFileAt(const QString& path) {
  trapped([this, path] {
    if (!m_document->maybeSave()) return;
    // The path must be made absolute before the current directory changes below; a relative one
    // would otherwise be resolved against its own folder, data/oaks.dat becoming
    // data/data/oaks.dat.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // As a file chosen in the Open dialog: the next dialog starts in its folder.
    QDir::setCurrent(QFileInfo(absolute).absolutePath());
    m_document->open(absolute);
  });
}

void MainWindow::openRecentFile(int index) {
  trapped([this, index] {
    // The index counts from 1, as in addRecentFile(), so item 1 is entry 0 of the list; a number
    // outside the list is ignored before any question is asked.
    if (index < 1 || index > m_recentActions.size()) return;
    if (!m_document->maybeSave()) return;
    m_document->open(m_recentActions.at(index - 1)->data().toString());
  });
}

void MainWindow::importDataSet() {
  trapped([this] {
    // Asked before the import dialog opens, because takeImport() at the end replaces the document.
    if (!m_document->maybeSave()) return;
    const std::optional<int32_t> code = m_settings.missingData.code;
    // The user's missing-data code is used only when there is one and an import accepts it;
    // otherwise the import's own default stands in, so that importDataSet() is given a valid code.
    const int32_t missingCode = code && formats::validMissingCode(*code) ? *code : formats::ImportOptions{}.missingCode;
    const std::optional<ImportedDocument> imported = m_formatCommands.importDataSet(this, missingCode);
    // The editor gets the focus back after a cancel or a failure too, and before the document
    // takes the import.
    m_editor->setFocus();
    if (imported) m_document->takeImport(*imported);
  });
}

void MainWindow::saveAs() {
  trapped([this] { m_document->saveAs(this); });
}

void MainWindow::closeDataFile() {
  trapped([this] {
    m_document->close();
    // Comes after close(), so that an exception there leaves the item enabled for another try.
    m_closeAction->setEnabled(false);
  });
}

void MainWindow::exitProgram() {
  // The question has to be asked here: mayClose() asks only when the user closes the window and
  // lets the program's own closes through. Nothing ends when the answer is to stay.
  if (!m_document->maybeSave()) return;
  endProgram();
}

void MainWindow::editMenuOpening() {
  // Paste is not touched, because it works with or without a selection.
  const bool hasSelection = m_editor->textCursor().hasSelection();
  m_cutAction->setEnabled(hasSelection);
  m_copyAction->setEnabled(hasSelection);
}

QString MainWindow::selectedText() const {
  // QTextCursor separates paragraphs with U+2029 and lines within one with U+2028. Both become
  // "\n" here; otherwise other programs would receive these characters in place of line ends.
  QString text = m_editor->textCursor().selectedText();
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  text.replace(QChar::LineSeparator, QLatin1Char('\n'));
  return text;
}

void MainWindow::onClipboardKey(int index) {
  // The editor's signal numbers the keys 0 for Cut and 1 for Copy; any other number counts as
  // Paste.
  QAction* action = index == 0 ? m_cutAction : index == 1 ? m_copyAction : m_pasteAction;
  // A disabled item's key does nothing, as the item itself would.
  if (action->isEnabled()) action->trigger();
}

void MainWindow::cut() {
  trapped([this] {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The text is taken before anything is changed, and the selection is removed only after the
    // clipboard has been given it; an exception on the way thus leaves the editor's text in place.
    const QString text = selectedText();
    clipboard->clear();
    clipboard->setText(text);
    QTextCursor cursor = m_editor->textCursor();
    cursor.removeSelectedText();
    // textCursor() returns a copy. The removal changes the document through it, but the editor's
    // own cursor takes the copy's place and empty selection only when it is set back.
    m_editor->setTextCursor(cursor);
  });
}

void MainWindow::copy() {
  trapped([this] {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Goes through selectedText(), as cut() does, so both put the same line ends on the clipboard.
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
    // insertText() replaces the selection, if there is one, so nothing has to be deleted first.
    cursor.insertText(text);
    m_editor->setTextCursor(cursor);
  });
}

void MainWindow::fonts() {
  trapped([this] {
    // The dialog starts from the editor's present font, and a cancel returns nothing, which leaves
    // that font in use.
    if (const std::optional<QFont> font = FontDialog::getFont(this, m_editor->font()))
      m_editor->setFont(*font);
  });
}

void MainWindow::makeFiles(int index) {
  trapped([this, index] {
    // Stored before the dialog opens, because the dialog's runSettings callback builds the run
    // from m_settings.
    m_settings.twoLevelAnalysis = index == 0;
    // The dialog can live on the stack because exec() returns only when it is closed. As a direct
    // child of the window it is found by exitOnUserClose() while it is open.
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
    context.individualsTable = m_settings.lastRunIndividuals;
    // The dialogs of the data set itself: the document as it stands when they ask.
    // The levels of this session's last run, else two.
    context.twoLevelAnalysis = m_settings.lastRunFiles.distance.empty() || m_settings.twoLevelAnalysis;
    // This callback runs after analysis() has returned, so it captures the window alone and no
    // local variable; each call builds a fresh picture of the document.
    context.dataSet = [this] {
      AnalysisForm::DocumentDataSet dataSet;
      dataSet.dataFilePath = m_settings.dataFilePath;
      dataSet.belongsToFile = m_document->belongsToFile();
      dataSet.tooLarge = m_settings.dataFileTooLarge == 1;
      dataSet.editorEmpty = m_editor->document()->isEmpty();
      dataSet.modified = m_document->isModified();
      dataSet.missingData = m_settings.missingData;
      dataSet.labelsFilePath = m_settings.labelsFilePath;
      return dataSet;
    };
    // The question whether the data file is ready goes to the document, with the asking dialog as
    // the widget to show any message over.
    context.readyDataFile = [this](QWidget* over) { return m_document->readyForAnalysis(over); };
    // Made with new and shown without waiting, so the user can go on working in the window and
    // open further analyses; the window as parent sets the limit of its life.
    auto* dialog = new AnalysisDialog(kind, context, this);
    dialog->show();
  });
}

OutputFilesDialog::Context MainWindow::outputFilesDialogContext() {
  // The context is made of callbacks into this window, so the dialog needs no access of its own to
  // the settings or the document, and the window must outlive the dialog.
  OutputFilesDialog::Context context;
  // Both are read when Start is pressed, as they stand then.
  context.runSettings = [this] { return runSettingsOf(m_settings); };
  context.editorIsEmpty = [this] { return m_editor->document()->isEmpty(); };
  context.confirmRunOnSavedFile = [this](QWidget* over) { return m_document->confirmRunOnSavedFile(over); };
  context.runOptions = [this](const RunSettings& settings) {
    RunOptions options;
    // Looked up for each run from the data file actually used. A labels file that cannot be read
    // gives an empty path, and the run goes on without names.
    options.labelsPath = usableLabelsBeside(settings.dataFilePath);
    options.missingReportPath = missingReportPathOf(m_settings.missingReportPath, settings);
    return options;
  };
  // The record the Arlequin export, the individuals file and the analyses read.
  context.runCompleted = [this](const RunSettings& settings, const RunInputs& inputs, const std::string& individuals) {
    // The record is put together in a local copy and stored only when its labels are known, so a
    // throw on the way leaves the previous run's record whole.
    RunFiles files = runFilesOf(settings, inputs);
    const QString dataFile = QFile::decodeName(QByteArray::fromStdString(settings.dataFilePath));
    // The data file's path is made absolute because this record is used long after the run, when
    // openDataFileAt() may have changed the current directory. The test made here is for the
    // labels header alone; usableLabelsBeside() above reads the whole file.
    files.labels = filePath(DocumentLabels::existingBeside(QFileInfo(dataFile).absoluteFilePath()));
    m_settings.lastRunFiles = files;
    // The table is kept in memory together with the file record, so that both describe the same
    // run.
    m_settings.lastRunIndividuals = individuals;
    m_exportArlequinAction->setEnabled(true);
    // Goes by the latest run: one that brings no table disables the item again, even if an earlier
    // run had enabled it.
    m_individualsAction->setEnabled(!individuals.empty());
  };
  // The run holds the event loop until it ends, so SIGTERM stops it through this flag.
  context.stop = &terminationStopFlag();
  context.programDirectory = m_settings.programDirectory;
  return context;
}

void MainWindow::missingData() {
  trapped([this] {
    MissingDataDialog dialog(m_settings.missingData, m_settings.missingReportPath, m_settings.programDirectory, this);
    dialog.setWindowModality(Qt::ApplicationModal);
    // The choice and the report path are taken over together and only after the dialog was
    // accepted; a cancel leaves both settings as they were.
    if (dialog.exec() == QDialog::Accepted) {
      m_settings.missingData = dialog.choice();
      m_settings.missingReportPath = dialog.reportPath();
    }
  });
}

void MainWindow::exportArlequinProject() {
  trapped([this] { m_formatCommands.exportArlequinProject(this, m_settings.lastRunFiles); });
}

void MainWindow::exportIndividualsFile() {
  trapped([this] {
    // Written from the table that runCompleted stored, with the same run's files giving the
    // suggested name and the names that must not be replaced.
    m_formatCommands.exportIndividualsFile(this, m_settings.lastRunFiles, m_settings.lastRunIndividuals);
  });
}

void MainWindow::viewHelpFile() { showHelpContents(this, m_settings.programDirectory); }

void MainWindow::about() {
  // Set before a box is created below, since the new box is handed these settings.
  m_settings.aboutFromMenu = 1;
  // The start-up display is already shown and cannot become modal: it stays
  // open, now without its timed closing, until it is clicked.
  if (AboutBox* standing = standingAboutBox()) {
    standing->stopTimedClosing();
    standing->raise();
    standing->activateWindow();
    return;
  }

  // A QPointer, because the box may be deleted while the loop below still runs; the pointer then
  // becomes null instead of dangling, also in the copy the close guard holds.
  QPointer<AboutBox> box = new AboutBox(m_settings, this);
  // Closing from the box can end the program, so the unsaved-changes question is asked first and
  // stands over the box.
  box->setCloseGuard([this, box](CloseReason reason) { return mayClose(reason, box); });
  connect(box, &AboutBox::closing, this, &MainWindow::exitOnUserClose);
  box->setWindowModality(Qt::ApplicationModal);
  // The local loop makes this call wait for the box, as a dialog's exec() would, while the window
  // goes on receiving events.
  QEventLoop loop;
  connect(box, &AboutBox::closed, &loop, &QEventLoop::quit);
  // The second way out of the loop: if the box is destroyed without having sent closed, the loop
  // would otherwise never end and about() would not return. Both connections are made before the
  // box is shown, so that neither signal can be missed.
  connect(box, &QObject::destroyed, &loop, &QEventLoop::quit);
  box->show();
  loop.exec(QEventLoop::DialogExec);
}

}  // namespace velmora::ui
