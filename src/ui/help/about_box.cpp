// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/help/about_box.h"

#include <algorithm>

#include <QCloseEvent>
#include <QColor>
#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QScreen>
#include <QTimer>

#include "base/version.h"
#include "ui/platform/close_reason.h"
#include "ui/platform/modal_window_keeper.h"
#include "ui/main/shared_settings.h"
#include "ui/platform/twips.h"

namespace velmora::ui {

namespace {

// One text of the box: where it stands (twips, relative to the client area),
// how it looks, and whether a click on it closes the box.
struct LabelSpec {
  const char* objectName;
  const char* text;
  int left, top, width, height;
  enum FontKind { defaultFont, nameFont, descriptionFont } font;
  QColor colour;  // invalid: the window-text colour
  bool wraps;
  bool closesBox;
};

const QColor blue(0, 0, 255);
const QColor red(255, 0, 0);
const QColor black(0, 0, 0);

// Widths of contact lines 2 to 4 are not fixed; they run to the description's right edge.
const LabelSpec labelSpecs[] = {
    {"programName", "VELMORA", 120, 120, 2520, 435, LabelSpec::nameFont, blue, false, true},
    {"version", VELMORA_VERSION, 2760, 240, 390, 195, LabelSpec::defaultFont, red, false, false},
    {"description",
     "A program for the preparation of AMOVA input files from dominant-marker raw data", 120,
     660, 4335, 495, LabelSpec::descriptionFont, red, true, true},
    {"contactLine1", "Free software", 120, 1320, 1185, 195, LabelSpec::defaultFont, QColor(),
     false, true},
    {"releaseDate", "4 April 1998", 1800, 1320, 1035, 195, LabelSpec::defaultFont, QColor(),
     false, false},
    {"contactLine2", "Source code: the project's public repository", 120, 1560, 4335,
     195, LabelSpec::defaultFont, QColor(), false, true},
    {"contactLine3", "Questions and faults: the project's issue tracker", 120, 1800, 4335, 195,
     LabelSpec::defaultFont, QColor(), false, true},
    {"contactLine4", "Help: press F1 or choose Help > View Help File", 120, 2040, 4335, 195,
     LabelSpec::defaultFont, QColor(), false, true},
    {"contactLine5", "Cite as: VELMORA " VELMORA_VERSION, 120, 2340, 2415, 195, LabelSpec::defaultFont, black,
     false, true},
};

// The client area of the box, in twips.
constexpr int boxWidthTwips = 4545;
constexpr int boxHeightTwips = 2670;

// Returns the font of one kind; "MS Sans Serif" where it exists, else the
// nearest sans serif with similar widths, so the texts keep their layout.
QFont fontOf(LabelSpec::FontKind kind, const QFont& base) {
  if (kind == LabelSpec::defaultFont) return base;
  QFont font = base;
  font.setFamilies({"MS Sans Serif", "Microsoft Sans Serif", "Arial", "Liberation Sans",
                    "Nimbus Sans", "Helvetica"});
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(kind == LabelSpec::nameFont ? 18.0 : 9.75);
  font.setBold(true);
  return font;
}

// The interval of the closing timer.
constexpr int closingIntervalMs = 7000;

}  // namespace

AboutBox::AboutBox(SharedSettings& settings, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_settings(settings) {
  setObjectName("aboutBox");
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle("About");

  if (m_settings.aboutFromMenu == 0) m_settings.programDirectory = QCoreApplication::applicationDirPath();

  QPalette background = palette();
  background.setColor(QPalette::Window, QColor(192, 192, 192));
  setPalette(background);
  setAutoFillBackground(true);

  buildLabels();
  centreOnScreen();
  new ModalWindowKeeper(this);

  m_timer = new QTimer(this);
  m_timer->setObjectName("closingTimer");
  m_timer->setInterval(closingIntervalMs);
  connect(m_timer, &QTimer::timeout, this, &AboutBox::onTimerTick);
  m_timer->start();
}

AboutBox::~AboutBox() = default;

void AboutBox::buildLabels() {
  const QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
  const qreal dpiX = screen != nullptr ? screen->logicalDotsPerInchX() : 96.0;
  const qreal dpiY = screen != nullptr ? screen->logicalDotsPerInchY() : 96.0;
  setFixedSize(twipsToPixels(boxWidthTwips, dpiX), twipsToPixels(boxHeightTwips, dpiY));

  for (const LabelSpec& entry : labelSpecs) {
    auto* label = new QLabel(QString::fromUtf8(entry.text), this);
    label->setObjectName(entry.objectName);
    label->setFont(fontOf(entry.font, font()));
    label->setWordWrap(entry.wraps);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (entry.colour.isValid()) {
      QPalette textColour = label->palette();
      textColour.setColor(QPalette::WindowText, entry.colour);
      label->setPalette(textColour);
    }
    // Fonts here are wider or taller than the ones the layout was drawn for:
    // a label grows to its text rather than cutting it off.
    int width = twipsToPixels(entry.width, dpiX);
    int height = twipsToPixels(entry.height, dpiY);
    if (entry.wraps) {
      // A wider font than the layout's would wrap the description onto the
      // row below it: step its size down until it keeps to its lines.
      QFont fitted = label->font();
      const int room = height + QFontMetrics(fitted).lineSpacing() / 2;
      while (label->heightForWidth(width) > room && fitted.pointSizeF() > 7.0) {
        fitted.setPointSizeF(fitted.pointSizeF() - 0.25);
        label->setFont(fitted);
      }
      height = std::max(height, label->heightForWidth(width));
    } else {
      width = std::max(width, label->sizeHint().width());
      height = std::max(height, label->sizeHint().height());
    }
    label->setGeometry(twipsToPixels(entry.left, dpiX), twipsToPixels(entry.top, dpiY), width, height);
    if (!entry.closesBox) {
      if (label->objectName() == "version") m_version = label;
      else m_releaseDate = label;
    }
  }
}

void AboutBox::centreOnScreen() {
  const QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->geometry();
  const QSize outer = frameGeometry().size();
  m_centredOuterSize = outer;
  move(area.left() + area.width() / 2 - outer.width() / 2,
       area.top() + area.height() / 2 - outer.height() / 2);
}

void AboutBox::stopTimedClosing() { m_timer->stop(); }

void AboutBox::onTimerTick() {
  // A box opened from the Help menu stays until it is clicked. The main window
  // needs no check here: the start-up sequence showed it before the box, and
  // only the end of the program closes it.
  if (m_settings.aboutFromMenu == 0) close();
}

void AboutBox::closeEvent(QCloseEvent* event) {
  const CloseReason reason = closeReasonOf(event);
  const bool timed = m_timer->isActive();
  // No tick may close the box while the guard asks its question.
  m_timer->stop();
  if (m_closeGuard && !m_closeGuard(reason)) {
    if (timed) m_timer->start();
    event->ignore();
    return;
  }
  emit closing(reason);
  event->accept();
  emit closed();
}

void AboutBox::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  const QPoint where = event->position().toPoint();
  if (!rect().contains(where)) return;  // pressed here, released elsewhere: no click
  QWidget* target = childAt(where);
  if (target != nullptr && (target == m_version || target == m_releaseDate)) return;
  close();
}

void AboutBox::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  centreOnScreen();
}

void AboutBox::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  // The window manager adds its frame after the box is shown; centre it again
  // with the frame. A box the user drags keeps its outer size and stays put.
  if (frameGeometry().size() != m_centredOuterSize) centreOnScreen();
}

}  // namespace velmora::ui
