/*
 * Shows the program's HTML help file in a window of its own, opened at the anchor that matches a
 * keyword. One viewer serves the whole program: open() creates it or takes the existing one,
 * showKeyword() reads the file, looks for the anchor and loads the page, and a missing file or
 * topic becomes a notice in the same browser. Closing deletes the viewer, so the next request
 * builds a new one. While a request recorder is set, requests go to it and no window appears.
 */
#include "ui/help_viewer.h"

#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

namespace velmora::ui {

namespace {

// The QPointer turns null by itself when the viewer is deleted on closing, which is how open()
// knows that it must build another.
QPointer<HelpViewer>& theViewer() {
  static QPointer<HelpViewer> viewer;
  return viewer;
}

HelpViewer::RequestRecorder& theRecorder() {
  static HelpViewer::RequestRecorder recorder;
  return recorder;
}

// Returns the anchor of `keywords` that `keyword` names: the exact one, else one
// that differs only in case; empty when there is none.
QString matchingKeyword(const QStringList& keywords, const QString& keyword) {
  // The exact match goes first, so with anchors "Start" and "start" the keyword "start" finds the
  // second, not the first one that differs only in case.
  if (keywords.contains(keyword)) return keyword;
  for (const QString& candidate : keywords)
    if (candidate.compare(keyword, Qt::CaseInsensitive) == 0) return candidate;
  return {};
}

}  // namespace

void showHelpContents(QWidget* owner, const QString& programDirectory) {
  // Built from programDirectory, so the same file opens whatever the working directory is.
  HelpViewer::open(owner, programDirectory + QLatin1Char('/') + QLatin1String(helpFileName),
                   QLatin1String(contentsKeyword));
}

HelpViewer* HelpViewer::open(QWidget* owner, const QString& path, const QString& keyword) {
  if (theRecorder()) {
    theRecorder()(path, keyword);
    return nullptr;
  }
  // The window belongs to the window that asks, so a modal dialog asking for
  // help does not block its own help window.
  QWidget* ownerWindow = owner != nullptr ? owner->window() : nullptr;
  HelpViewer* viewer = theViewer();
  if (viewer == nullptr) {
    viewer = new HelpViewer(ownerWindow);
  } else if (viewer->parentWidget() != ownerWindow) {
    // Passing the flags keeps the viewer a separate window, since setParent() without them would
    // embed it in its owner. Reparenting also hides a widget, so the show() below is needed for an
    // existing viewer too.
    viewer->setParent(ownerWindow, viewer->windowFlags());
  }
  viewer->showKeyword(path, keyword);
  viewer->show();
  viewer->raise();
  viewer->activateWindow();
  return viewer;
}

// Moves the old recorder out before the new one goes in, so a caller can put it back later; an
// empty recorder brings the window back.
HelpViewer::RequestRecorder HelpViewer::setRequestRecorder(RequestRecorder recorder) {
  RequestRecorder previous = std::move(theRecorder());
  theRecorder() = std::move(recorder);
  return previous;
}

// Parses the page into a document of its own and collects the anchor names from each text
// fragment, in document order, so duplicates stay in the list.
QStringList HelpViewer::keywordsIn(const QString& html) {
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
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle("VELMORA Help");
  // A comfortable reading size that still fits on small screens.
  QSize size(760, 600);
  // The limit is nine tenths of the available area, each dimension on its own: 800 x 600 available
  // gives 720 x 540 instead of 760 x 600.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
  resize(size);
  theViewer() = this;

  m_contents = new QPushButton("Contents", this);
  m_contents->setObjectName("contentsButton");
  m_back = new QPushButton("Back", this);
  m_back->setObjectName("backButton");
  m_forward = new QPushButton("Forward", this);
  m_forward->setObjectName("forwardButton");
  // Back and Forward follow the browser's history signals from here on; Contents waits until
  // showKeyword() has a file it can open.
  m_back->setEnabled(false);
  m_forward->setEnabled(false);
  m_contents->setEnabled(false);

  m_browser = new QTextBrowser(this);
  m_browser->setObjectName("helpBrowser");
  m_browser->setOpenExternalLinks(true);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_contents);
  buttons->addWidget(m_back);
  buttons->addWidget(m_forward);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(m_browser);

  connect(m_contents, &QPushButton::clicked, this, &HelpViewer::showContents);
  connect(m_back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
  connect(m_forward, &QPushButton::clicked, m_browser, &QTextBrowser::forward);
  connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QPushButton::setEnabled);
  connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QPushButton::setEnabled);
}

HelpViewer::~HelpViewer() = default;

// Reads the file afresh on each call. The path is kept even if opening fails, and the result is
// true only when the topic's page was handed to the browser.
bool HelpViewer::showKeyword(const QString& path, const QString& keyword) {
  m_path = path;
  m_contents->setEnabled(!path.isEmpty());

  QFile file(path);
  if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
    m_contents->setEnabled(false);
    // The three texts go in through one arg() call, so a "%2" inside a path is not taken for a
    // placeholder.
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

  const QString anchor = matchingKeyword(keywordsIn(html), keyword);
  if (anchor.isEmpty()) {
    showNotice("Topic not found",
               QString("<p>The help file</p><p><code>%1</code></p><p>has no topic filed under "
                       "the keyword <b>%2</b>.</p><p>Press <b>Contents</b> to see the topics "
                       "the help file holds.</p>")
                   .arg(path.toHtmlEscaped(), keyword.toHtmlEscaped()));
    return false;
  }

  // The fragment is set apart from the path, so a "#" in a folder name stays part of the path.
  QUrl url = QUrl::fromLocalFile(path);
  url.setFragment(anchor);
  // Naming the resource type keeps the browser from guessing it from the file's suffix.
  m_browser->setSource(url, QTextDocument::HtmlResource);
  return true;
}

void HelpViewer::showContents() {
  if (!m_path.isEmpty()) showKeyword(m_path, contentsKeyword);
}

// The title is escaped here but the body is inserted as HTML, so callers must escape any path or
// keyword they put into it.
void HelpViewer::showNotice(const QString& title, const QString& body) {
  // A report is no page of the help file: it leaves nothing to go back to.
  m_browser->clearHistory();
  m_browser->setHtml(QString("<h2>%1</h2>%2").arg(title.toHtmlEscaped(), body));
}

}  // namespace velmora::ui
