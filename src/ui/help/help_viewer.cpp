// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/help/help_viewer.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cmath>

namespace velmora::ui {

namespace {

// Holds the one help window without owning it. QPointer turns null by itself when the window is
// destroyed, whether by closing or along with its parent, so open() can tell a live window from
// none.
QPointer<HelpViewer>& theViewer() {
  static QPointer<HelpViewer> viewer;
  return viewer;
}

// An empty recorder, the initial state, means that requests open windows.
HelpViewer::RequestRecorder& theRecorder() {
  static HelpViewer::RequestRecorder recorder;
  return recorder;
}

// Returns the anchor of `keywords` that `keyword` names: the exact one, else one
// that differs only in case; empty when there is none.
QString matchingKeyword(const QStringList& keywords, const QString& keyword) {
  // The exact spelling goes first, so two keywords that differ only in case can each still be
  // reached.
  if (keywords.contains(keyword)) return keyword;
  for (const QString& candidate : keywords)
    if (candidate.compare(keyword, Qt::CaseInsensitive) == 0) return candidate;
  return {};
}

// A comfortable reading size; smaller where the screen is.
constexpr QSize preferredSize(760, 600);
// The room left between the help window and the window beside it.
constexpr int gap = 8;

// Returns `frame` moved, as little as it takes, into `area` (and cut to it when larger).
QRect keptWithin(QRect frame, const QRect& area) {
  // The size is cut before the moves: a frame larger than the area would give std::clamp an upper
  // bound below its lower one, which is undefined.
  frame.setSize(frame.size().boundedTo(area.size()));
  // QRect::right() is left + width - 1, hence the + 1. With an area from 0 to 1919 and a frame 776
  // wide, the left edge may go up to 1144.
  frame.moveLeft(std::clamp(frame.left(), area.left(), area.right() + 1 - frame.width()));
  frame.moveTop(std::clamp(frame.top(), area.top(), area.bottom() + 1 - frame.height()));
  return frame;
}

}  // namespace

void showHelpContents(QWidget* owner, const QString& programDirectory) {
  showHelpTopic(owner, programDirectory, QLatin1String(contentsKeyword));
}

void showHelpTopic(QWidget* owner, const QString& programDirectory, const QString& keyword) {
  // Built from programDirectory, so the same file opens whatever the working directory is.
  HelpViewer::open(owner, programDirectory + QLatin1Char('/') + QLatin1String(helpFileName), keyword);
}

HelpViewer* HelpViewer::open(QWidget* owner, const QString& path, const QString& keyword) {
  // A recorder takes the request before any window is looked up or created, so callers get nullptr
  // here.
  if (theRecorder()) {
    theRecorder()(path, keyword);
    return nullptr;
  }
  // The window belongs to the window that asks, so a modal dialog asking for
  // help does not block its own help window.
  QWidget* ownerWindow = owner != nullptr ? owner->window() : nullptr;
  HelpViewer* viewer = theViewer();
  // A window the user has placed stays there; a new one, or one that changes
  // hands, goes beside the window asking.
  bool place = viewer == nullptr;
  if (viewer == nullptr) {
    viewer = new HelpViewer(ownerWindow);
  } else if (viewer->parentWidget() != ownerWindow) {
    // The flags are passed again because setParent() without them would drop Qt::Window and embed
    // the viewer in its new owner. Changing the parent also hides the window; show() below brings
    // it back.
    viewer->setParent(ownerWindow, viewer->windowFlags());
    place = true;
  }
  if (place) viewer->placeBeside(ownerWindow);
  // The result can be ignored: on failure the window holds a report page, which is shown just the
  // same.
  viewer->showKeyword(path, keyword);
  viewer->show();
  viewer->raise();
  viewer->activateWindow();
  return viewer;
}

HelpViewer::RequestRecorder HelpViewer::setRequestRecorder(RequestRecorder recorder) {
  RequestRecorder previous = std::move(theRecorder());
  // The old recorder has been moved from and is in an unspecified state until this assignment.
  // Handing it back lets a caller restore it later.
  theRecorder() = std::move(recorder);
  return previous;
}

QStringList HelpViewer::keywordsIn(const QString& html) {
  // Parses the text with Qt's own HTML reader, the one the browser uses, then collects the anchor
  // names from the character format of each text fragment. Names that occur more than once are
  // kept more than once.
  QTextDocument document;
  document.setHtml(html);
  QStringList keywords;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
    for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
      keywords += fragment.fragment().charFormat().anchorNames();
  return keywords;
}

HelpViewer::HelpViewer(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("helpViewer");
  // Closing destroys the window, which clears theViewer(); the next request then builds and places
  // a new one.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle("VELMORA Help");
  resize(preferredSize);
  // Registered here rather than in open(), so a viewer constructed directly also becomes the one
  // that open() reuses.
  theViewer() = this;

  m_contents = new QPushButton("Contents", this);
  m_contents->setObjectName("contentsButton");
  m_back = new QPushButton("Back", this);
  m_back->setObjectName("backButton");
  m_forward = new QPushButton("Forward", this);
  m_forward->setObjectName("forwardButton");
  // Back and Forward follow the browser's history signals connected below; Contents is switched by
  // showKeyword(), depending on whether the file can be read.
  m_back->setEnabled(false);
  m_forward->setEnabled(false);
  m_contents->setEnabled(false);
  m_find = new QPushButton("Find", this);
  m_find->setObjectName("findButton");
  m_find->setToolTip(QKeySequence(QKeySequence::Find).toString(QKeySequence::NativeText));

  m_browser = new QTextBrowser(this);
  m_browser->setObjectName("helpBrowser");
  m_browser->setOpenExternalLinks(true);
  // Every line wraps at the window's width, preformatted ones too, and a word
  // longer than the width breaks: no page ever scrolls sideways.
  m_browser->setLineWrapMode(QTextEdit::WidgetWidth);
  m_browser->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  // A default style sheet applies only to HTML set after it, so this has to come before the first
  // page is loaded.
  m_browser->document()->setDefaultStyleSheet("pre { white-space: pre-wrap; }");
  m_browser->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  m_findBar = new QWidget(this);
  m_findBar->setObjectName("findBar");
  auto* findLabel = new QLabel("Find:", m_findBar);
  m_findField = new QLineEdit(m_findBar);
  m_findField->setObjectName("findField");
  findLabel->setBuddy(m_findField);
  auto* next = new QPushButton("Next", m_findBar);
  next->setObjectName("findNextButton");
  auto* previous = new QPushButton("Previous", m_findBar);
  previous->setObjectName("findPreviousButton");
  m_findStatus = new QLabel(m_findBar);
  m_findStatus->setObjectName("findStatus");
  auto* findLayout = new QHBoxLayout(m_findBar);
  findLayout->setContentsMargins(0, 0, 0, 0);
  findLayout->addWidget(findLabel);
  findLayout->addWidget(m_findField, 1);
  findLayout->addWidget(next);
  findLayout->addWidget(previous);
  findLayout->addWidget(m_findStatus, 1);
  m_findBar->hide();

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_contents);
  buttons->addWidget(m_back);
  buttons->addWidget(m_forward);
  buttons->addStretch();
  buttons->addWidget(m_find);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(m_browser);
  layout->addWidget(m_findBar);

  // An action's shortcut works only once the action is added to a widget. The window context makes
  // the keys work whichever child has the focus.
  auto addShortcut = [this](const char* name, const QKeySequence& keys, auto slot) {
    auto* action = new QAction(this);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
    connect(action, &QAction::triggered, this, slot);
  };
  addShortcut("findAction", QKeySequence::Find, [this] { openFindBar(); });
  addShortcut("findNextAction", QKeySequence::FindNext, [this] { findText(false); });
  addShortcut("findPreviousAction", QKeySequence::FindPrevious, [this] { findText(true); });
  connect(m_find, &QPushButton::clicked, this, &HelpViewer::openFindBar);
  connect(next, &QPushButton::clicked, this, [this] { findText(false); });
  connect(previous, &QPushButton::clicked, this, [this] { findText(true); });
  // textEdited reports typing only, not text set by the program. Each keystroke searches again
  // from the start of the current match, so a longer text can stay at the same place.
  connect(m_findField, &QLineEdit::textEdited, this, [this] { findText(false, true); });
  m_findField->installEventFilter(this);

  connect(m_contents, &QPushButton::clicked, this, &HelpViewer::showContents);
  connect(m_back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
  connect(m_forward, &QPushButton::clicked, m_browser, &QTextBrowser::forward);
  connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QPushButton::setEnabled);
  connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QPushButton::setEnabled);
  // A newly loaded page has its pictures at the sizes its HTML gives, so they are fitted after
  // each change of source as well as after each resize.
  connect(m_browser, &QTextBrowser::sourceChanged, this, &HelpViewer::fitPicturesToPage);
  m_browser->viewport()->installEventFilter(this);
}

HelpViewer::~HelpViewer() = default;

// Reads the file itself first, to tell an unreadable file from an unknown keyword and report
// either one; only then does the browser load the same file by URL.
bool HelpViewer::showKeyword(const QString& path, const QString& keyword) {
  m_path = path;
  m_contents->setEnabled(!path.isEmpty());

  QFile file(path);
  if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
    m_contents->setEnabled(false);
    // The arguments go into one arg() call, which replaces all markers in a single pass, so a path
    // containing "%2" is left as it is. Path and error text are escaped because the body is HTML.
    showNotice("Help file not found",
               QString("<p>VELMORA could not open its help file</p><p><code>%1</code></p>"
                       "<p>%2</p><p>The help file <b>%3</b> belongs in the folder that holds "
                       "the program file. Install VELMORA again, or copy %3 into that "
                       "folder, then ask for help again.</p>")
                   .arg((path.isEmpty() ? QString("(no path)") : path).toHtmlEscaped(),
                        file.errorString().toHtmlEscaped(), QString(helpFileName)));
    return false;
  }
  const QString html = QString::fromUtf8(file.readAll());
  file.close();

  // Yields the keyword as the file spells it, since the anchor in the URL has to match that
  // spelling, not the caller's.
  const QString anchor = matchingKeyword(keywordsIn(html), keyword);
  if (anchor.isEmpty()) {
    // Contents stays enabled here: the file was readable, so its other topics can still be
    // reached.
    showNotice("Topic not found",
               QString("<p>The help file</p><p><code>%1</code></p><p>has no topic filed under "
                       "the keyword <b>%2</b>.</p><p>Press <b>Contents</b> to see the topics "
                       "the help file holds.</p>")
                   .arg(path.toHtmlEscaped(), keyword.toHtmlEscaped()));
    return false;
  }

  // fromLocalFile() encodes a "#" in the path, so it is not mistaken for the start of the fragment
  // set next.
  QUrl url = QUrl::fromLocalFile(path);
  url.setFragment(anchor);
  m_browser->setSource(url, QTextDocument::HtmlResource);
  return true;
}

void HelpViewer::fitPicturesToPage() {
  // New picture sizes can make the vertical scroll bar come or go, which resizes the viewport and
  // leads back here through eventFilter().
  if (m_fittingPictures) return;
  m_fittingPictures = true;
  QTextDocument* document = m_browser->document();
  // The room of a line: the viewport less the page's margins on both sides.
  const double room = std::max(40.0, m_browser->viewport()->width() - 2.0 * document->documentMargin() - 2.0);
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
    for (QTextBlock::iterator part = block.begin(); !part.atEnd(); ++part) {
      const QTextFragment fragment = part.fragment();
      if (!fragment.charFormat().isImageFormat()) continue;
      QTextImageFormat picture = fragment.charFormat().toImageFormat();
      const QVariant resource = document->resource(QTextDocument::ImageResource, QUrl(picture.name()));
      // The size comes from the picture data, not from the format, which holds the last fitted
      // width; this way a picture grows back when the window widens. The data may arrive as an
      // image, a pixmap or undecoded bytes.
      QSize natural;
      if (resource.canConvert<QImage>()) natural = resource.value<QImage>().size();
      if (natural.isEmpty() && resource.canConvert<QPixmap>()) natural = resource.value<QPixmap>().size();
      if (natural.isEmpty() && resource.canConvert<QByteArray>())
        natural = QImage::fromData(resource.toByteArray()).size();
      // A picture that did not load keeps its format; its zero width would otherwise be a divisor
      // below.
      if (natural.isEmpty()) continue;
      const double width = std::min<double>(natural.width(), room);
      // Skips pictures that already fit, so a resize does not change the document without need.
      if (std::abs(picture.width() - width) < 0.5) continue;
      picture.setWidth(width);
      picture.setHeight(natural.height() * width / natural.width());
      QTextCursor cursor(document);
      cursor.setPosition(fragment.position());
      cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
      cursor.setCharFormat(picture);
    }
  }
  // Lays the page out now, so that its scroll range follows at once.
  document->documentLayout()->documentSize();
  // Lowered only after the layout above, which may itself resize the viewport.
  m_fittingPictures = false;
}

void HelpViewer::placeBeside(const QWidget* caller) {
  const QWidget* callerWindow = caller != nullptr ? caller->window() : nullptr;
  QScreen* screen = callerWindow != nullptr ? callerWindow->screen() : nullptr;
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  m_screenArea = screen->availableGeometry();

  // Before the help window is first shown the window system has not told its
  // frame: take the caller's, which the same window manager drew.
  QMargins frame;
  if (windowHandle() != nullptr && !windowHandle()->frameMargins().isNull()) {
    frame = windowHandle()->frameMargins();
  } else if (callerWindow != nullptr && callerWindow->windowHandle() != nullptr) {
    frame = callerWindow->windowHandle()->frameMargins();
  }
  // The caller's margins are only an estimate, so event() checks the position again once the real
  // ones are known.
  m_frameUnknown = windowHandle() == nullptr || windowHandle()->frameMargins().isNull();
  // placement() works with outer sizes, resize() with inner ones. Margins of 8 left, right and
  // below and 31 above turn 760 x 600 into 776 x 639, and are taken off again below.
  const QSize frameExtra(frame.left() + frame.right(), frame.top() + frame.bottom());
  const QRect placed = placement(callerWindow != nullptr ? callerWindow->frameGeometry() : QRect(),
                                 preferredSize + frameExtra, m_screenArea);
  resize(placed.size() - frameExtra);
  move(placed.topLeft());  // a top-level window's position is that of its frame
}

// On an area of 1920 x 1040, take a window 776 wide. A caller spanning 100 to 899 ends the sum at
// 1683, so the window goes right, at 908. A caller spanning 1000 to 1799 leaves no room there, so
// it goes left, at 216.
QRect HelpViewer::placement(const QRect& caller, const QSize& size, const QRect& area) {
  QRect placed(QPoint(), size.boundedTo(area.size()));
  if (!caller.isValid()) {
    placed.moveCenter(area.center());
  } else if (caller.right() + gap + placed.width() <= area.right()) {
    placed.moveTopLeft(QPoint(caller.right() + 1 + gap, caller.top()));
  } else if (caller.left() - gap - placed.width() >= area.left()) {
    placed.moveTopLeft(QPoint(caller.left() - gap - placed.width(), caller.top()));
  } else {
    placed.moveCenter(caller.center());
  }
  // Beside a low caller this moves the window up: 639 high on an area 1040 high, its top can be at
  // most 401.
  return keptWithin(placed, area);
}

bool HelpViewer::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  // Once the frame is known, the whole window, frame included, stays on the screen.
  if (m_frameUnknown && windowHandle() != nullptr && !windowHandle()->frameMargins().isNull()) {
    // Cleared before the resize and move, whose own events come back through this method.
    m_frameUnknown = false;
    const QRect frame = frameGeometry();
    const QRect kept = keptWithin(frame, m_screenArea);
    if (!m_screenArea.isEmpty() && kept != frame) {
      // What the frame has to lose is taken off the inner size: a frame of 1050 cut to 1040 makes
      // the content 10 lower.
      resize(size() - (frame.size() - kept.size()));
      move(kept.topLeft());
    }
  }
  return handled;
}

bool HelpViewer::eventFilter(QObject* watched, QEvent* event) {
  // The resize is not consumed; it goes on to the browser after the pictures are fitted.
  if (watched == m_browser->viewport() && event->type() == QEvent::Resize) fitPicturesToPage();
  if (watched == m_findField && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      findText(key->modifiers().testFlag(Qt::ShiftModifier));
      return true;
    }
    if (key->key() == Qt::Key_Escape) {
      closeFindBar();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void HelpViewer::keyPressEvent(QKeyEvent* event) {
  // Covers Escape when the focus is outside the find field, whose own Escape eventFilter() has
  // already consumed.
  if (event->key() == Qt::Key_Escape && m_findBar->isVisible()) {
    closeFindBar();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void HelpViewer::closeFindBar() {
  // The field keeps its text, so Find Next reopens the bar and goes on with the same search.
  m_findBar->hide();
  m_browser->setFocus();
}

void HelpViewer::openFindBar() {
  m_findBar->show();
  m_findField->setFocus();
  m_findField->selectAll();
}

void HelpViewer::findText(bool backward, bool fromSelectionStart) {
  // The shortcuts also work while the bar is hidden; with no earlier text there is nothing to look
  // for yet.
  if (!m_findBar->isVisible()) {
    openFindBar();
    if (m_findField->text().isEmpty()) return;
  }
  const QString text = m_findField->text();
  m_findStatus->clear();
  if (text.isEmpty()) return;
  const QTextDocument::FindFlags flags = backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
  QTextCursor from = m_browser->textCursor();
  // With "t" found at 10 to 11, typing "ta" has to search from 10; from 11 it would skip the place
  // already found.
  if (fromSelectionStart) from.setPosition(from.selectionStart());
  // A forward search starts after the selection, a backward one before it. With matches at 10 and
  // 50 and the first selected, Next finds 50; the following Next finds nothing further and wraps
  // to 10.
  QTextCursor found = m_browser->document()->find(text, from, flags);
  if (found.isNull()) {
    // On from the other end of the page.
    QTextCursor end(m_browser->document());
    end.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
    found = m_browser->document()->find(text, end, flags);
    if (!found.isNull()) m_findStatus->setText(backward ? "Continued from the end" : "Continued from the top");
  }
  if (found.isNull()) {
    m_findStatus->setText(QString("\"%1\" is not on this page").arg(text));
    // The selection is left alone, so the next search starts from the same place.
    return;
  }
  // The browser's selection is the only record of the search position; the next call starts from
  // it.
  m_browser->setTextCursor(found);
  m_browser->ensureCursorVisible();
}

void HelpViewer::showContents() {
  if (!m_path.isEmpty()) showKeyword(m_path, contentsKeyword);
}

// The title is escaped here but the body is inserted as HTML, so callers escape any outside text
// they put in it.
void HelpViewer::showNotice(const QString& title, const QString& body) {
  // A report is no page of the help file: it leaves nothing to go back to.
  m_browser->clearHistory();
  m_browser->setHtml(QString("<h2>%1</h2>%2").arg(title.toHtmlEscaped(), body));
}

}  // namespace velmora::ui
