/*
 * Runs the main window: the editor, the menus and the commands that link them to the shared
 * settings and the app routines. The constructor builds the parts, and the first show sets the
 * working directory and places the window. Commands that choose a data file store its path in the
 * shared settings before the app routines work on this window, and both ways of opening end in
 * runLoadSteps(). The editor's clipboard keys come back through onClipboardKey() to the same
 * actions the Edit menu uses, so key and menu item act alike.
 */
#include "ui/main_window.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTextCursor>
#include <QWindow>

#include "app/about_access.h"
#include "app/help_access.h"
#include "app/program_routines.h"
#include "app/shared_settings.h"
#include "app/window_registry.h"
#include "ui/close_reason.h"
#include "ui/data_set_editor.h"
#include "ui/font_dialog.h"
#include "ui/message_box.h"
#include "ui/output_files_dialog.h"
#include "ui/program_icon.h"
#include "ui/termination_watch.h"
#include "ui/twips.h"

namespace velmora::ui {

namespace {

const QString captionPrefix = QStringLiteral("VELMORA: ");
const QString untitled = QStringLiteral("Untitled");
const QString dataFileFilter =
    QStringLiteral("All Files (*.*)|*.*|Text Files (*.txt)|*.txt|Data Files (*.dat)|*.dat");
constexpr int dataFileFilterIndex = 3;

// Every command of the menus ends silently at a failure of its own steps.
template <typename Steps>
void trapped(Steps steps) {
  // Nothing is rolled back: steps finished before the exception stay in effect, and the rest are
  // skipped. The catch also keeps exceptions from passing through Qt's signal delivery.
  try {
    steps();
  } catch (...) {
  }
}

// The default when no opener has been set. exec() returns once the dialog is closed, and only then
// is the local dialog destroyed.
void openOutputFilesDialogModally(QWidget* owner) {
  OutputFilesDialog dialog(owner);
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.exec();
}

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("mainWindow"));
  setWindowTitle(captionPrefix + untitled);
  setWindowIcon(programIcon());

  m_editor = new DataSetEditor(this);
  setCentralWidget(m_editor);
  m_editor->setFocus();
  connect(m_editor, &DataSetEditor::clipboardKeyPressed, this, &MainWindow::onClipboardKey);

  // The actions must exist before createMenus(), which adds these same pointers to the menus.
  createActions();
  createMenus();
  app::windowRegistry().mainWindow = this;
  installTerminationWatch();
}

MainWindow::~MainWindow() = default;

void MainWindow::createActions() {
  // The window owns the actions. Tests find them by object name and end the test program if one is
  // missing, so a renamed action needs its tests changed too.
  auto makeAction = [this](const QString& text, const char* name) {
    auto* action = new QAction(text, this);
    action->setObjectName(QLatin1String(name));
    return action;
  };

  m_newAction = makeAction(QStringLiteral("&New"), "newAction");
  connect(m_newAction, &QAction::triggered, this, &MainWindow::newFile);
  m_openAction = makeAction(QStringLiteral("&Open Data File"), "openAction");
  connect(m_openAction, &QAction::triggered, this, &MainWindow::openDataFile);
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
  // The index is 0 for two levels and 1 for three; makeFiles() turns it into the twoLevelAnalysis
  // flag.
  connect(m_twoLevelAction, &QAction::triggered, this, [this] { makeFiles(0); });
  m_threeLevelAction = makeAction(QStringLiteral("3-Level"), "threeLevelAction");
  connect(m_threeLevelAction, &QAction::triggered, this, [this] { makeFiles(1); });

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
  m_fileMenu->addAction(m_saveAsAction);
  m_fileMenu->addAction(m_closeAction);
  m_fileSeparator = addSeparator(m_fileMenu, "fileSeparator");
  m_fileMenu->addAction(m_exitAction);
  // This separator closes the fixed part of the menu. Recent files are appended after it, below
  // Exit, and it stays hidden until setRecentSeparatorVisible() shows it.
  m_recentSeparator = addSeparator(m_fileMenu, "recentSeparator");
  m_recentSeparator->setVisible(false);

  m_editMenu = menuBar()->addMenu(QStringLiteral("&Edit"));
  m_editMenu->setObjectName(QStringLiteral("editMenu"));
  // Cut and Copy are brought in line with the selection just before the menu appears.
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

// Runs its steps once, although showEvent() calls it at each show; otherwise showing the window
// again would move it back to the centre and reset the working directory.
void MainWindow::load() {
  if (m_loaded) return;
  m_loaded = true;

  // Relative names such as "Untitled" and the first file dialog start here.
  QString programDirectory = app::sharedSettings().programDirectory;
  if (programDirectory.isEmpty()) programDirectory = QCoreApplication::applicationDirPath();
  QDir::setCurrent(programDirectory);

  // The editor is the central widget: it sits at the client area's top-left
  // corner and the layout keeps it as large as the client area.
  placeWindow();
}

// Sizes and centres the window on its screen in twips, 1440 to the inch, so its physical size
// follows the screen's logical resolution. On a screen 1920 pixels wide at 96 dpi, which is 28800
// twips, a window 12000 twips wide would get a left edge of (28800 - 12000) / 2 = 8400 twips, or
// 560 pixels. Without any screen it leaves the window alone.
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
  // Margins that are all zero count as not told yet, so event() keeps checking. The flag is set
  // before resize() and move(), because their events come back through event() and must find it up
  // to date.
  m_frameUnknown = frame.isNull();
  const int outerWidth = twipsToPixels(widthTwips, dpiX);
  const int outerHeight = twipsToPixels(heightTwips, dpiY);
  // resize() takes the size without the frame, so the frame is subtracted: an outer width of 800
  // pixels with 8 on either side leaves 784.
  resize(outerWidth - frame.left() - frame.right(), outerHeight - frame.top() - frame.bottom());

  // Centred in twips: top first, then left.
  const QRect area = screen->geometry();
  const int screenWidthTwips = pixelsToTwips(area.width(), dpiX);
  const int screenHeightTwips = pixelsToTwips(area.height(), dpiY);
  const int topTwips = (screenHeightTwips - heightTwips) / 2;
  const int leftTwips = (screenWidthTwips - widthTwips) / 2;
  // move() places the outer frame's corner, which is why the outer size is used for centring.
  // Adding the area's origin keeps the window on its own screen when that screen does not start at
  // 0, 0.
  move(area.x() + twipsToPixels(leftTwips, dpiX), area.y() + twipsToPixels(topTwips, dpiY));
}

// The base class handles the event first, so the margins are read after its effects. Once they are
// known, placeWindow() clears m_frameUnknown and the second placement does not repeat.
bool MainWindow::event(QEvent* event) {
  const bool handled = QMainWindow::event(event);
  // The first event after the window system has told the frame places the
  // window again, now at its true outer size.
  if (m_frameUnknown && windowHandle() != nullptr && !windowHandle()->frameMargins().isNull())
    placeWindow();
  return handled;
}

// Loading comes before the base class's handling, so size and position are set while the window is
// being shown.
void MainWindow::showEvent(QShowEvent* event) {
  load();
  QMainWindow::showEvent(event);
}

// closeReasonOf() tells a close by the window system from one by the program, and the close
// routine decides what follows. If it returns, the close is accepted; nothing here refuses it.
void MainWindow::closeEvent(QCloseEvent* event) {
  app::exitOnUserClose(closeReasonOf(event));
  event->accept();
}

void MainWindow::setCaptionPath(const QString& path) { setWindowTitle(captionPrefix + path); }

// Reads the paths from the actions' data, because their texts have every "&" doubled.
QStringList MainWindow::recentFiles() const {
  QStringList paths;
  for (const QAction* action : m_recentActions) paths.append(action->data().toString());
  return paths;
}

// Entries are numbered from 1 in the order they are added: the third is "recentFileAction3" and
// opens m_recentActions.at(2). The number is captured when the entry is made, so removing or
// reordering entries would make the remaining ones open the wrong path.
void MainWindow::appendRecentFile(const QString& path) {
  // The caption is the path; "&" would otherwise turn into an access key.
  QString text = path;
  text.replace(QLatin1Char('&'), QLatin1String("&&"));
  auto* action = new QAction(text, this);
  const int index = static_cast<int>(m_recentActions.size()) + 1;
  action->setObjectName(QStringLiteral("recentFileAction%1").arg(index));
  // The data holds the unchanged path: "R&D.txt" is stored as it is, while the text becomes
  // "R&&D.txt" and shows one "&".
  action->setData(path);
  connect(action, &QAction::triggered, this, [this, index] { openRecentFile(index); });
  m_recentActions.append(action);
  m_fileMenu->addAction(action);
}

void MainWindow::setRecentSeparatorVisible(bool visible) { m_recentSeparator->setVisible(visible); }

// The opener takes the place of the modal dialog in makeFiles(); an empty function brings the
// dialog back.
void MainWindow::setOutputFilesDialogOpener(std::function<void(QWidget*)> opener) {
  m_openOutputFilesDialog = std::move(opener);
}

// The Open and Save As dialogs share one object, so each command sets the filter again before
// showing it.
void MainWindow::prepareFileDialog() {
  m_fileDialog.setFilter(dataFileFilter);
  m_fileDialog.setFilterIndex(dataFileFilterIndex);
}

void MainWindow::newFile() {
  trapped([this] {
    m_editor->clear();
    app::sharedSettings().dataFilePath = untitled;
    setCaptionPath(app::sharedSettings().dataFilePath);
    m_editor->setFocus();
  });
}

void MainWindow::openDataFile() {
  trapped([this] {
    app::sharedSettings().dataFileTooLarge = 0;
    prepareFileDialog();
    const std::optional<QString> path = m_fileDialog.showOpen(this);
    // A cancelled dialog leaves dataFilePath and outputDirectory as they were.
    if (!path) return;
    app::sharedSettings().dataFilePath = *path;
    runLoadSteps(true);
  });
}

void MainWindow::openRecentFile(int index) {
  trapped([this, index] {
    // The index counts from 1, so 0 and anything above the list's size are ignored before at() is
    // reached.
    if (index < 1 || index > m_recentActions.size()) return;
    app::sharedSettings().dataFileTooLarge = 0;
    app::sharedSettings().dataFilePath = m_recentActions.at(index - 1)->data().toString();
    runLoadSteps(false);
  });
}

// The steps shared by both ways of opening; dataFilePath must already hold the chosen path.
// `fromDialog` only decides where the output directory comes from: the working directory after the
// dialog, or the file's own folder for a recent entry, which moves no working directory.
void MainWindow::runLoadSteps(bool fromDialog) {
  app::SharedSettings& settings = app::sharedSettings();
  const app::OpenOutcome outcome = app::openDataSet(*this, settings.dataFilePath);
  m_editor->setFocus();
  if (outcome == app::OpenOutcome::TooLarge) {
    // The mark is set before the message and the path stays in the settings, since a file too
    // large for the editor can still be analyzed.
    settings.dataFileTooLarge = 1;
    MessageBox::show(this,
                     QStringLiteral("This data file is too large to display within VELMORA'S text "
                                    "editor.  It can, however, still be analyzed with this program."),
                     QStringLiteral("VELMORA"), MessageBox::Buttons::ok, MessageBox::Icon::none);
  }
  // The Open dialog left the working directory at the file's folder.
  const QString directory =
      fromDialog ? QDir::currentPath() : QFileInfo(settings.dataFilePath).absolutePath();
  // Reached for a file that is too large as well, so its output directory is set too.
  settings.outputDirectory = app::directoryWithSeparator(directory);
}

void MainWindow::saveAs() {
  trapped([this] {
    prepareFileDialog();
    const std::optional<QString> path = m_fileDialog.showSaveAs(this);
    if (!path) return;
    // The new path is stored before saving, so it is also the one that closeDataFile() saves to
    // later.
    app::sharedSettings().dataFilePath = *path;
    app::saveDataSet(*this, app::sharedSettings().dataFilePath);
    m_editor->setFocus();
  });
}

// Saves to the current path without asking, then empties the editor. Saving must come first: if it
// throws, trapped() skips the rest and the text stays in the editor.
void MainWindow::closeDataFile() {
  trapped([this] {
    app::saveDataSet(*this, app::sharedSettings().dataFilePath);
    m_editor->clear();
    setCaptionPath(untitled);
    m_closeAction->setEnabled(false);
    m_editor->setFocus();
  });
}

void MainWindow::exitProgram() { app::endProgram(); }

void MainWindow::editMenuOpening() {
  const bool hasSelection = m_editor->textCursor().hasSelection();
  m_cutAction->setEnabled(hasSelection);
  m_copyAction->setEnabled(hasSelection);
}

// Qt marks line breaks in a selection with the Unicode paragraph and line separators. They become
// "\n" here so that other programs receive ordinary lines.
QString MainWindow::selectedText() const {
  QString text = m_editor->textCursor().selectedText();
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  text.replace(QChar::LineSeparator, QLatin1Char('\n'));
  return text;
}

void MainWindow::onClipboardKey(int index) {
  // The indexes come from DataSetEditor::clipboardIndexOf(): 0 is cut, 1 is copy and the remaining
  // one, 2, is paste.
  QAction* action = index == 0 ? m_cutAction : index == 1 ? m_copyAction : m_pasteAction;
  // A disabled item's key does nothing, as the item itself would.
  if (action->isEnabled()) action->trigger();
}

void MainWindow::cut() {
  trapped([this] {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The text is taken before the clipboard and the document change.
    const QString text = selectedText();
    clipboard->clear();
    clipboard->setText(text);
    // textCursor() returns a copy. The removal changes the document through it, and
    // setTextCursor() makes it the editor's own cursor again.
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
    // insertText() replaces a selection, so pasting over selected text needs no separate removal.
    cursor.insertText(text);
    m_editor->setTextCursor(cursor);
  });
}

void MainWindow::fonts() {
  trapped([this] {
    // The dialog starts from the editor's present font; a cancel gives no value and leaves that
    // font in place.
    if (const std::optional<QFont> font = FontDialog::getFont(this, m_editor->font()))
      m_editor->setFont(*font);
  });
}

void MainWindow::makeFiles(int index) {
  trapped([this, index] {
    // The flag is set before the dialog opens, so the chosen analysis is already in the shared
    // settings while the dialog is up.
    app::sharedSettings().twoLevelAnalysis = index == 0;
    if (m_openOutputFilesDialog)
      m_openOutputFilesDialog(this);
    else
      openOutputFilesDialogModally(this);
  });
}

void MainWindow::viewHelpFile() { app::showHelpContents(this); }

void MainWindow::about() {
  // Must come before the box is built: while this is 0, the About box loads as the start-up
  // display and records the program directory.
  app::sharedSettings().aboutFromMenu = 1;
  app::showAboutBoxFromMenu(this);
}

}  // namespace velmora::ui
