// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/prep/output_files_dialog.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <limits>

#include "prep/distance_measure.h"
#include "prep/messages.h"
#include "ui/platform/close_reason.h"
#include "ui/prep/dialog_run_host.h"
#include "ui/help/help_viewer.h"
#include "ui/platform/modal_window_keeper.h"
#include "ui/platform/twips.h"

namespace velmora::ui {

namespace {

// A place in twips, relative to the client area.
struct Place {
  int left, top, width, height;
};

const QColor grey(192, 192, 192);
const QColor blue(0, 0, 255);
const QColor darkBlue(0, 0, 192);

// One fixed text of the dialog.
struct LabelSpec {
  const char* objectName;
  const char* text;
  Place place;
  QColor colour;  // invalid: the window-text colour
  bool wraps;     // centred and wrapped to the label's width
};

const LabelSpec labelSpecs[] = {
    {"measureLabel", "Distance measure", {2475, 120, 1530, 195}, QColor(), false},
    {"explanationLabel",
     "Use the fields below to give names to the files that will be generated.  When finished, the "
     "files will be located in the same directory as your data file.",
     {480, 720, 5295, 615}, blue, true},
    {"distanceFileLabel", "Name of distance file", {780, 1500, 1815, 195}, QColor(), false},
    {"groupFileLabel", "Name of group file", {4080, 1500, 1575, 195}, QColor(), false},
    {"distanceFileHint", "Extention MUST be \".dis\"", {600, 1740, 2205, 195}, darkBlue, false},
    {"groupFileHint", "Extention MUST be \".grp\"", {3780, 1740, 2235, 195}, blue, false},
    {"populationNameLabel", "Generic population name", {600, 2340, 2130, 195}, QColor(), false},
    {"populationNameHint", "Do NOT use a file extention", {480, 2580, 2385, 195}, blue, false},
    {"fingerprintFileLabel", "Name of fingerprint file (optional)", {3420, 2340, 2835, 195}, QColor(),
     false},
    {"fingerprintFileHint", "Use any valid DOS filename ", {3660, 2580, 2475, 195}, blue, false},
};

constexpr Place measureListPlace{1575, 345, 3255, 315};
constexpr Place distanceFilePlace{120, 1980, 3015, 285};
constexpr Place groupFilePlace{3300, 1980, 3015, 285};
constexpr Place populationNamePlace{120, 2820, 3015, 285};
constexpr Place fingerprintFilePlace{3300, 2820, 3015, 285};
constexpr Place startPlace{1860, 3240, 855, 420};
constexpr Place cancelPlace{2820, 3240, 855, 420};
constexpr Place helpPlace{3780, 3240, 855, 420};
constexpr Place stageCaptionPlace{60, 3720, 6375, 240};
constexpr Place rowCaptionPlace{60, 4020, 6375, 240};
constexpr Place framePlace{60, 1440, 6315, 1755};
// The height of the one-line texts: every line of text must fit into it.
constexpr int textLineTwips = 195;

// Returns the screen the dialog will stand on: its owner's, else the primary one.
QScreen* screenOf(const QWidget* widget) {
  QScreen* screen = widget->screen();
  return screen != nullptr ? screen : QGuiApplication::primaryScreen();
}

// Returns the dialog font: an 8-point sans serif ("MS Sans Serif" where it is
// installed, else the nearest sans serif of similar widths), at the largest
// size up to 8 points whose lines are at most `lineHeight` pixels high, so
// that no text is cut off in the place the layout gives it.
QFont dialogFont(const QFont& base, int lineHeight) {
  QFont font = base;
  font.setFamilies({"MS Sans Serif", "Microsoft Sans Serif", "Arial", "Liberation Sans", "Nimbus Sans",
                    "Helvetica"});
  font.setStyleHint(QFont::SansSerif);
  for (qreal points = 8.0; points >= 6.0; points -= 0.5) {
    font.setPointSizeF(points);
    if (QFontMetrics(font).height() <= lineHeight) break;
  }
  return font;
}

}  // namespace

OutputFilesDialog::OutputFilesDialog(Context context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_context(std::move(context)) {
  setObjectName(QStringLiteral("outputFilesDialog"));
  setWindowTitle(QStringLiteral("Output Files"));
  setSizeGripEnabled(false);

  QPalette background = palette();
  background.setColor(QPalette::Window, grey);
  setPalette(background);
  setAutoFillBackground(true);

  const QScreen* screen = screenOf(this);
  const qreal dpiX = screen != nullptr ? screen->logicalDotsPerInchX() : 96.0;
  const qreal dpiY = screen != nullptr ? screen->logicalDotsPerInchY() : 96.0;
  setFont(dialogFont(font(), twipsToPixels(textLineTwips, dpiY)));
  buildControls(dpiX, dpiY);
  placeWindow();
  new ModalWindowKeeper(this);
}

OutputFilesDialog::~OutputFilesDialog() = default;

void OutputFilesDialog::buildControls(qreal dpiX, qreal dpiY) {
  auto toPixels = [dpiX, dpiY](const Place& place) {
    return QRect(twipsToPixels(place.left, dpiX), twipsToPixels(place.top, dpiY),
                 twipsToPixels(place.width, dpiX), twipsToPixels(place.height, dpiY));
  };
  auto place = [&](QWidget* widget, const char* name, const Place& where) {
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(toPixels(where));
  };

  // Created first, the outline lies beneath the fields and texts it frames.
  auto* frame = new QFrame(this);
  place(frame, "fieldFrame", framePlace);
  frame->setFrameStyle(QFrame::Box | QFrame::Plain);
  frame->setLineWidth(1);

  for (const LabelSpec& entry : labelSpecs) {
    auto* label = new QLabel(QString::fromUtf8(entry.text), this);
    place(label, entry.objectName, entry.place);
    label->setTextFormat(Qt::PlainText);
    if (entry.colour.isValid()) {
      QPalette colours = label->palette();
      colours.setColor(QPalette::WindowText, entry.colour);
      label->setPalette(colours);
    }
    label->setWordWrap(entry.wraps);
    label->setAlignment(entry.wraps ? Qt::AlignHCenter | Qt::AlignTop : Qt::AlignLeft | Qt::AlignTop);
  }

  m_measureList = new QComboBox(this);
  place(m_measureList, "measureList", measureListPlace);
  m_measureList->setEditable(false);
  for (const DistanceMeasureInfo& measure : distanceMeasures) m_measureList->addItem(QString::fromUtf8(measure.caption));
  m_measureList->setCurrentIndex(0);

  auto makeField = [&](const char* name, const Place& where, const char* text) {
    auto* field = new QLineEdit(QString::fromUtf8(text), this);
    place(field, name, where);
    // The names are used exactly as typed, however long: the run's tests judge them.
    field->setMaxLength(std::numeric_limits<int>::max());
    return field;
  };
  m_distanceFileField = makeField("distanceFileField", distanceFilePlace, messages::defaultDistanceFileName);
  m_groupFileField = makeField("groupFileField", groupFilePlace, messages::defaultGroupFileName);
  m_populationNameField = makeField("populationNameField", populationNamePlace, "");
  m_fingerprintFileField = makeField("fingerprintFileField", fingerprintFilePlace, "");

  auto makeButton = [&](const char* name, const Place& where, const QString& caption) {
    auto* button = new QPushButton(caption, this);
    place(button, name, where);
    // Left to themselves, a dialog's buttons would make the first of them the
    // default button, which Enter in a name field would press.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
  };
  m_startButton = makeButton("startButton", startPlace, QStringLiteral("Start"));
  m_cancelButton = makeButton("cancelButton", cancelPlace, QStringLiteral("Cancel"));
  m_helpButton = makeButton("helpButton", helpPlace, QStringLiteral("Help"));
  connect(m_startButton, &QPushButton::clicked, this, &OutputFilesDialog::start);
  connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(m_helpButton, &QPushButton::clicked, this, &OutputFilesDialog::showHelp);

  auto makeStatusLine = [&](const char* name, const Place& where) {
    auto* label = new QLabel(this);
    place(label, name, where);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return label;
  };
  m_stageCaption = makeStatusLine("stageCaption", stageCaptionPlace);
  m_rowCaption = makeStatusLine("rowCaption", rowCaptionPlace);

  QWidget::setTabOrder(m_measureList, m_distanceFileField);
  QWidget::setTabOrder(m_distanceFileField, m_groupFileField);
  QWidget::setTabOrder(m_groupFileField, m_populationNameField);
  QWidget::setTabOrder(m_populationNameField, m_fingerprintFileField);
  QWidget::setTabOrder(m_fingerprintFileField, m_startButton);
  QWidget::setTabOrder(m_startButton, m_cancelButton);
  QWidget::setTabOrder(m_cancelButton, m_helpButton);
  m_measureList->setFocus();
}

void OutputFilesDialog::placeWindow() {
  QScreen* screen = screenOf(this);
  if (screen == nullptr) return;
  const qreal dpiX = screen->logicalDotsPerInchX();
  const qreal dpiY = screen->logicalDotsPerInchY();

  // The size goes to the client area: the lowest status line ends 30 twips
  // above its bottom edge, and a window system's title bar and border taken
  // off the size would hide the row caption, the run's sign of progress.
  setFixedSize(twipsToPixels(widthTwips, dpiX), twipsToPixels(heightTwips, dpiY));

  // Centred with its frame; before the window is first mapped the window
  // system has not told the frame, and the dialog is placed again once it has.
  const QMargins frame = windowHandle() != nullptr ? windowHandle()->frameMargins() : QMargins();
  m_frameUnknown = frame.isNull();
  const QRect area = screen->geometry();
  const int outerWidth = width() + frame.left() + frame.right();
  const int outerHeight = height() + frame.top() + frame.bottom();
  // The client area's place, which every platform takes without its own frame rules.
  setGeometry(area.x() + (area.width() - outerWidth) / 2 + frame.left(),
              area.y() + (area.height() - outerHeight) / 2 + frame.top(), width(), height());
}

bool OutputFilesDialog::event(QEvent* event) {
  const bool handled = QDialog::event(event);
  if (m_frameUnknown && windowHandle() != nullptr && !windowHandle()->frameMargins().isNull()) placeWindow();
  return handled;
}

void OutputFilesDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  m_measureList->setFocus();
}

void OutputFilesDialog::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (event->matches(QKeySequence::Cancel)) {
    event->accept();
    return;
  }
  if (enter) {
    // A button with the focus takes Enter like Space; anywhere else Enter does nothing.
    auto* button = qobject_cast<QPushButton*>(focusWidget());
    if (button != nullptr && button->isEnabled() && button->window() == this) button->click();
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void OutputFilesDialog::closeEvent(QCloseEvent* event) {
  // No close box: the window system's close command is refused. The program's
  // own closes (the end of the program, the end of a run) go through.
  if (closeReasonOf(event) == CloseReason::closedByUser) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void OutputFilesDialog::start() {
  const RunSettings settings = m_context.runSettings ? m_context.runSettings() : RunSettings{};
  RunOptions options = m_context.runOptions ? m_context.runOptions(settings) : RunOptions{};
  // Every run keeps its individuals table, for Make files > Individuals File...
  std::string individuals;
  options.stop = m_context.stop;
  options.individualsTable = &individuals;
  DialogRunHost host(*this, m_context, &options);
  const RunOutcome outcome = startRun(host, settings, options);
  if (outcome == RunOutcome::completed && m_context.runCompleted)
    m_context.runCompleted(host.confirmedSettings().value_or(settings), host.inputsRead(), individuals);
  emit runEnded(outcome);
}

RunInputs OutputFilesDialog::inputs() const {
  RunInputs inputs;
  inputs.distanceFileName = m_distanceFileField->text().toStdString();
  inputs.groupFileName = m_groupFileField->text().toStdString();
  inputs.populationName = m_populationNameField->text().toStdString();
  inputs.fingerprintFileName = m_fingerprintFileField->text().toStdString();
  inputs.distanceMeasure = measureAt(m_measureList->currentIndex()).value_or(DistanceMeasure::excoffier);
  return inputs;
}

void OutputFilesDialog::showHelp() { showHelpContents(this, m_context.programDirectory); }

}  // namespace velmora::ui
