// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/analysis/results_window.h"

#include <utility>

#include <QAction>
#include <QClipboard>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QVBoxLayout>

#include "ui/help/help_viewer.h"
#include "ui/platform/message_box.h"
#include "ui/help/program_icon.h"

namespace velmora::ui {

namespace {

// Room left on the screen for the window manager's frame and title bar.
const QSize frameAllowance(16, 48);

const QString programTitle = QStringLiteral("VELMORA");

}  // namespace

QString ResultsWindow::titleFor(const QString& analysis, const std::string& dataFilePath) {
  const QFileInfo file(displayPath(dataFilePath));
  return QStringLiteral("%1: %2 (%3)").arg(analysis, file.fileName(), file.absolutePath());
}

QString ResultsWindow::titleFor(const QString& analysis, const RunFiles& runFiles) {
  const struct {
    QString distancePath, groupPath, populationBase;
  } files{displayPath(runFiles.distance), displayPath(runFiles.group), displayPath(runFiles.populationBase)};
  const QFileInfo distance(files.distancePath), group(files.groupPath), population(files.populationBase);
  const QString folder = distance.absolutePath();
  // The names alone when the files share a folder, which then follows.
  if (group.absolutePath() == folder && population.absolutePath() == folder) {
    // Display paths /d/a.dis, /d/a.grp and /d/a.pop give "PCoA: a.dis, a.grp, a.pop (/d)". If one
    // file lies in another folder, all three are shown with their paths, since one folder could
    // not stand for them.
    return QStringLiteral("%1: %2, %3, %4 (%5)")
        .arg(analysis, distance.fileName(), group.fileName(), population.fileName(), folder);
  }
  return QStringLiteral("%1: %2, %3, %4").arg(analysis, files.distancePath, files.groupPath, files.populationBase);
}

QString ResultsWindow::tabSeparated(const std::string& csv) {
  // The CSV of the analyses quotes only names (a comma in a name stays in
  // its cell); a spreadsheet pasting tabs reads the same quotes, so a cell
  // keeps them only where a tab, a line break or a quote needs them.
  const QString text = QString::fromStdString(csv);
  QString result;
  QString cell;
  bool quoted = false;
  bool wasQuoted = false;
  // Writes the finished cell to the result and readies the state for the next one. It must run at
  // each end of a cell, or wasQuoted would carry over to the following cell.
  auto endCell = [&] {
    // A cell that had no quotes in the CSV is copied as it is. One that had them loses them if
    // only a comma called for them: "Lake, north" becomes Lake, north, because a comma does not
    // part cells here.
    const bool needsQuotes = wasQuoted && (cell.contains(QLatin1Char('\t')) || cell.contains(QLatin1Char('\n')) ||
                                           cell.contains(QLatin1Char('\r')) || cell.contains(QLatin1Char('"')));
    if (needsQuotes) {
      result += QLatin1Char('"') + QString(cell).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
    } else {
      result += cell;
    }
    cell.clear();
    wasQuoted = false;
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (quoted) {
      // Two quotes in a row inside a quoted cell stand for one, so the second is skipped. This has
      // to be tested before the single quote below, which ends the quoted part.
      if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
        cell += c;
        ++i;
      } else if (c == QLatin1Char('"')) {
        quoted = false;
      } else {
        cell += c;
      }
    } else if (c == QLatin1Char('"') && cell.isEmpty()) {
      // Only a quote at the start of a cell opens a quoted part; one further on in an unquoted
      // cell is ordinary text. Until the closing quote, commas and line breaks belong to the cell,
      // since the tests for them below are not reached.
      quoted = true;
      wasQuoted = true;
    } else if (c == QLatin1Char(',')) {
      endCell();
      result += QLatin1Char('\t');
    } else if (c == QLatin1Char('\n')) {
      endCell();
      result += c;
    } else {
      cell += c;
    }
  }
  // Writes the last cell of a text that does not end in a line break. After a final line break the
  // cell is empty and nothing is added.
  endCell();
  return result;
}

namespace {

// Returns the notes of a run's analysis, as its command line writes them on its error stream.
QStringList notesOf(const ResultsCommon& common) {
  QStringList notes;
  if (!common.euclideanNote.isEmpty()) notes << common.euclideanNote;
  if (!common.namesNote.isEmpty()) notes << common.namesNote;
  return notes;
}

}  // namespace

ResultsWindow::ResultsWindow(const QString& analysis, const ResultsCommon& common, const char* helpKeyword,
                             const QString& programDirectory, QWidget* parent)
    : ResultsWindow(titleFor(analysis, common.files), notesOf(common), helpKeyword, programDirectory, parent) {}

ResultsWindow::ResultsWindow(const QString& title, const QStringList& notes, const char* helpKeyword,
                             const QString& programDirectory, QWidget* parent)
    : QWidget(parent, Qt::Window), m_helpKeyword(QLatin1String(helpKeyword)), m_programDirectory(programDirectory) {
  // Closing the window deletes it, so it must be created with new, and a pointer to it must not be
  // used once it has closed.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(title);
  setWindowIcon(programIcon());
  // As large as the figures want, but never past the screen: on 1024 x 768 the
  // buttons at the bottom would be out of reach.
  QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
  QSize size(1100, 780);
  // Width and height are limited separately: with 1024 x 768 available, 1100 x 780 becomes 1008 x
  // 720.
  if (screen != nullptr) size = size.boundedTo(screen->availableSize() - frameAllowance);
  resize(size);

  m_layout = new QVBoxLayout(this);
  auto* notesLabel = new QLabel(notes.join(QLatin1Char('\n')), this);
  notesLabel->setObjectName(QStringLiteral("notesLabel"));
  notesLabel->setTextFormat(Qt::PlainText);
  notesLabel->setWordWrap(true);
  notesLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  notesLabel->setStyleSheet(QStringLiteral("QLabel { background: #fff6d5; border: 1px solid #e0c060; padding: 4px; }"));
  // The label is hidden without notes but keeps its place in the layout, so index 1 in setContent
  // means the same spot either way.
  notesLabel->setVisible(!notes.isEmpty());
  m_layout->addWidget(notesLabel);

  auto* buttons = new QHBoxLayout;
  auto addButton = [&](const char* name, const QString& text, auto slot) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, slot);
    buttons->addWidget(button);
    return button;
  };
  m_copyButton = addButton("copyButton", QStringLiteral("&Copy"), &ResultsWindow::copyTable);
  m_copyButton->setToolTip(QStringLiteral("Copies the tables, tab-separated, for a spreadsheet"));
  m_saveTableButton = addButton("saveTableButton", QStringLiteral("Save &Table..."), &ResultsWindow::saveTable);
  // Comes after the button is made, because setSavedFile writes to m_saveTableButton. These are
  // the defaults, and a later call replaces them.
  setSavedFile({QStringLiteral("saveTableButton"), QStringLiteral("Save &Table..."),
                QStringLiteral("Saves the tables as CSV, as the command line's --csv prints them"),
                QStringLiteral("CSV Files (*.csv)|*.csv|All Files (*.*)|*.*"), QStringLiteral("csv"),
                QStringLiteral("The table could not be saved.")});
  m_saveFigureButton = addButton("saveFigureButton", QStringLiteral("Save &Figure..."), &ResultsWindow::saveFigure);
  m_saveFigureButton->setToolTip(QStringLiteral("Saves a figure as a PNG image or an SVG drawing"));
  buttons->addStretch();
  addButton("helpButton", QStringLiteral("&Help"), [this] { showHelpTopic(this, m_programDirectory, m_helpKeyword); });
  addButton("closeButton", QStringLiteral("C&lose"), &QWidget::close);
  m_layout->addLayout(buttons);

  // The action appears in no menu or button; adding it to the window is what makes its shortcut
  // work.
  auto* closeAction = new QAction(this);
  closeAction->setObjectName(QStringLiteral("closeAction"));
  closeAction->setShortcut(QKeySequence::Close);
  connect(closeAction, &QAction::triggered, this, &QWidget::close);
  addAction(closeAction);
}

ResultsWindow::~ResultsWindow() = default;

// Index 1 lies between the notes and the row of buttons, and the stretch of 1 gives the content
// the spare height. A second call would put its widget above the first, not in place of it.
void ResultsWindow::setContent(QWidget* content) { m_layout->insertWidget(1, content, 1); }

QPlainTextEdit* ResultsWindow::newReportView(const std::string& text) {
  auto* view = new QPlainTextEdit(this);
  view->setObjectName(QStringLiteral("reportText"));
  view->setReadOnly(true);
  // Wrapped lines would break up the columns of the report, which also need the fixed-width font
  // set below to line up.
  view->setLineWrapMode(QPlainTextEdit::NoWrap);
  view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  view->setPlainText(QString::fromStdString(text));
  return view;
}

QString ResultsWindow::clipboardText() const { return tabSeparated(csvText()); }

void ResultsWindow::setSaveTableEnabled(bool enabled) { m_saveTableButton->setEnabled(enabled); }

void ResultsWindow::setButtonToolTips(const QString& copy, const QString& saveTable, const QString& saveFigure) {
  for (const auto& [button, text] : {std::pair{m_copyButton, copy}, std::pair{m_saveTableButton, saveTable},
                                     std::pair{m_saveFigureButton, saveFigure}}) {
    // An empty text leaves the button's present tooltip, so a caller can change one and keep the
    // others.
    if (!text.isEmpty()) button->setToolTip(text);
  }
}

void ResultsWindow::setSavedFile(const SavedFile& file) {
  m_savedFile = file;
  m_saveTableButton->setObjectName(file.buttonName);
  m_saveTableButton->setText(file.buttonText);
  m_saveTableButton->setToolTip(file.toolTip);
}

void ResultsWindow::copyTable() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->setText(clipboardText());
}

void ResultsWindow::saveTable() {
  // The dialog object is kept from one save to the next while m_savedFile may have changed, so the
  // filter is set each time.
  m_tableDialog.setFilter(m_savedFile.filter);
  m_tableDialog.setFilterIndex(1);
  const std::optional<QString> chosen = m_tableDialog.showSaveAs(this);
  if (!chosen) return;
  QString path = *chosen;
  // "table" becomes "table.csv", while "table.txt" is kept. This comes before the question about
  // overwriting, so that it is asked about the file that will be written.
  if (QFileInfo(path).suffix().isEmpty()) path += QLatin1Char('.') + m_savedFile.extension;
  if (!MessageBox::mayOverwrite(this, path, programTitle)) return;
  const std::string csv = csvText();
  QSaveFile file(path);
  // QSaveFile writes to a temporary file and replaces the target only at commit. The chain stops
  // at the first step that fails, so after a short write commit is not reached and an existing
  // file keeps its contents.
  const bool written = file.open(QIODevice::WriteOnly) &&
                       file.write(csv.data(), static_cast<qint64>(csv.size())) == static_cast<qint64>(csv.size()) &&
                       file.commit();
  if (!written) {
    MessageBox::show(this, m_savedFile.failure, programTitle, MessageBox::Buttons::ok,
                     MessageBox::Icon::exclamation, path + QStringLiteral(": ") + file.errorString());
  }
}

// The figures are asked for at each click, so they follow what the window shows at that moment.
void ResultsWindow::saveFigure() { saveFigureInteractively(this, figures(), m_figureDialog); }

}  // namespace velmora::ui
