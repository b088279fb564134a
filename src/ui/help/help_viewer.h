// SPDX-License-Identifier: GPL-3.0-or-later
// The help window: VELMORA's own viewer for its help file.
//
// The help file, velmora.hlp beside the program file, is one UTF-8 HTML file
// that a QTextBrowser renders. A keyword K is filed at a topic by an empty
// anchor <a name="K"></a> placed in the topic's heading; K may contain spaces
// ("table of contents") and a heading may carry several keywords. Keywords
// match exactly or, failing that, regardless of case. Links between topics are
// ordinary <a href="#name"> links to such anchors.
//
// There is one help window at a time; asking for help again raises it. It
// opens beside the window that asked for it, or centred over it when there is
// no room beside, always within that window's screen. Long lines wrap, also
// in preformatted text, so no page scrolls sideways. Find (Ctrl+F, or the
// Find button) searches the page: Enter and F3 find the next place,
// Shift+Enter and Shift+F3 the one before, Escape closes the find bar. A help
// file that cannot be read, or a keyword it does not file, is reported as a
// page inside the help window: never a crash, never a message box.
//
// showHelpContents() is the help access of View Help File, F1 and the
// output-files dialog's Help button; showHelpTopic() that of the Analysis
// dialogs and results windows, each at its own topic.
#pragma once

#include <functional>

#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTextBrowser;

namespace velmora::ui {

// The name of the help file in the program's directory.
inline constexpr const char* helpFileName = "velmora.hlp";
// The keyword of the topic that View Help File, F1 and the Help button open.
inline constexpr const char* contentsKeyword = "table of contents";
// The keyword of the topic the Missing Data dialog's Help button opens.
inline constexpr const char* missingDataKeyword = "missing data";
// The topics of the Analysis dialogs and their results windows.
inline constexpr const char* amovaWindowKeyword = "amova window";
inline constexpr const char* pairwiseWindowKeyword = "pairwise window";
inline constexpr const char* pcoaWindowKeyword = "pcoa window";
inline constexpr const char* diversityWindowKeyword = "diversity window";
inline constexpr const char* treeWindowKeyword = "tree window";
inline constexpr const char* mantelWindowKeyword = "mantel window";
// Every keyword the program asks the help window for; the help file files each.
inline constexpr const char* const openedKeywords[] = {contentsKeyword,       missingDataKeyword, amovaWindowKeyword,
                                                       pairwiseWindowKeyword, pcoaWindowKeyword,  diversityWindowKeyword,
                                                       treeWindowKeyword,     mantelWindowKeyword};

// Opens the help file "velmora.hlp" in `programDirectory` at the topic filed
// under "table of contents", in front of `owner` (the window asking; may be
// null). Never fails: a missing file or keyword is reported in the help window.
void showHelpContents(QWidget* owner, const QString& programDirectory);

// Opens the help file in `programDirectory` at the topic filed under
// `keyword`, as showHelpContents() does for the table of contents.
void showHelpTopic(QWidget* owner, const QString& programDirectory, const QString& keyword);

class HelpViewer : public QWidget {
  Q_OBJECT

 public:
  // Told of every help request instead of a window being shown (tests).
  using RequestRecorder = std::function<void(const QString& path, const QString& keyword)>;

  // Shows the help window in front of `owner`'s window at the topic of `path`
  // filed under `keyword`, creating the window on first use; returns it, or
  // nullptr when a request recorder took the request. `owner` may be null.
  static HelpViewer* open(QWidget* owner, const QString& path, const QString& keyword);

  // Makes open() hand its requests to `recorder` (none: show windows again);
  // returns the recorder it replaces.
  static RequestRecorder setRequestRecorder(RequestRecorder recorder);

  // Returns the keywords that the help text `html` files, in document order.
  static QStringList keywordsIn(const QString& html);

  // Returns where a help window of outer size `size` goes: to the right of
  // the frame `caller` when it fits there, else to its left, else centred
  // over it (on `area` when `caller` is invalid); moved, and cut, to lie
  // wholly within `area`, a screen's available area.
  static QRect placement(const QRect& caller, const QSize& size, const QRect& area);

  explicit HelpViewer(QWidget* parent = nullptr);
  ~HelpViewer() override;

  // Loads the help file `path` and scrolls to the topic filed under `keyword`;
  // returns true when that topic is shown, false when the window reports why not.
  bool showKeyword(const QString& path, const QString& keyword);

  // Places the window beside `caller`'s window (to its right, else to its
  // left) when there is room on its screen, else centred over it, and never
  // beyond the screen's available area; sized to fit there. A null `caller`
  // centres the window on the primary screen.
  void placeBeside(const QWidget* caller);

 protected:
  // Escape closes the find bar.
  void keyPressEvent(QKeyEvent* event) override;
  // Returns true for the find field's Enter (the next place; with Shift the
  // one before) and Escape (closes the bar), which it handles; fits the
  // pictures again when the page changes width.
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Returns QWidget's answer; keeps the frame on the screen once the window system has told it.
  bool event(QEvent* event) override;

 private:
  // Shows the find bar with the field's text selected, ready for typing.
  void openFindBar();
  // Hides the find bar; the page takes the keyboard focus.
  void closeFindBar();
  // Finds the field's text from the selection on, forward or `backward`,
  // continuing from the other end of the page; says in the find bar when the
  // text is not on the page. `fromSelectionStart` searches the selection too
  // (typing extends the text found).
  void findText(bool backward, bool fromSelectionStart = false);

  // Shows the table of contents of the help file last asked for.
  void showContents();
  // Replaces the page with a report: `title` as heading, `body` as HTML text.
  void showNotice(const QString& title, const QString& body);
  // Draws every picture of the page at its own size or, where the page is
  // narrower, at the page's width, so that no picture makes it scroll sideways.
  void fitPicturesToPage();

  QTextBrowser* m_browser = nullptr;
  QPushButton* m_contents = nullptr;
  QPushButton* m_back = nullptr;
  QPushButton* m_forward = nullptr;
  QPushButton* m_find = nullptr;
  QWidget* m_findBar = nullptr;
  QLineEdit* m_findField = nullptr;
  QLabel* m_findStatus = nullptr;
  QString m_path;  // the help file last asked for
  QRect m_screenArea;          // where placeBeside() keeps the window, frame included
  bool m_frameUnknown = false;  // placed before the window system told the frame
  bool m_fittingPictures = false;  // fitPicturesToPage() is at work (it resizes the page)
};

}  // namespace velmora::ui
