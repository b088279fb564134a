// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/prep/missing_data_dialog.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "prep/messages.h"
#include "ui/help/help_viewer.h"
#include "ui/platform/message_box.h"
#include "ui/platform/modal_window_keeper.h"

namespace velmora::ui {

namespace {

// Returns a label of `text` for `buddy`, whose access key it gives.
QLabel* labelFor(const QString& text, QWidget* buddy, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  // Without a buddy QLabel would show the "&" as plain text, so each caption with an access key is
  // made here, while the hints beside the fields are plain labels.
  label->setBuddy(buddy);
  return label;
}

}  // namespace

// The given choice and path go into the members at once, so an opener that reads them after Cancel
// gets back what it passed in. Each field is created before its label, because labelFor needs the
// field as the buddy.
MissingDataDialog::MissingDataDialog(const MissingDataChoice& choice, const QString& reportPath,
                                     const QString& programDirectory, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_choice(choice),
      m_reportPath(reportPath),
      m_programDirectory(programDirectory) {
  setObjectName(QStringLiteral("missingDataDialog"));
  setWindowTitle(QStringLiteral("Missing Data"));
  setSizeGripEnabled(false);

  // Twice the width of "-32768", the longest code accepted, in the dialog's own font. The
  // explanation's minimum width is also a multiple of it: if the text measures 40 pixels, the
  // number fields are 80 wide and the explanation at least 400.
  const int numberWidth = QFontMetrics(font()).horizontalAdvance(QStringLiteral("-32768")) * 2;
  m_codeField = new QLineEdit(this);
  m_codeField->setObjectName(QStringLiteral("missingCodeField"));
  m_codeField->setFixedWidth(numberWidth);
  // No code leaves the field empty, which accept() reads back as no code.
  if (choice.code) m_codeField->setText(QString::number(*choice.code));
  m_percentField = new QLineEdit(this);
  m_percentField->setObjectName(QStringLiteral("maxMissingField"));
  m_percentField->setFixedWidth(numberWidth);
  // accept() reads this text back with parseMissingPercent, so the two functions must agree on the
  // form; otherwise OK on an untouched dialog could refuse the share or change it.
  m_percentField->setText(QString::fromStdString(missingPercentText(choice.maxMissingPerMarker)));
  m_individualPercentField = new QLineEdit(this);
  m_individualPercentField->setObjectName(QStringLiteral("maxMissingIndividualField"));
  m_individualPercentField->setFixedWidth(numberWidth);
  m_individualPercentField->setText(QString::fromStdString(missingPercentText(choice.maxMissingPerIndividual)));
  m_reportField = new QLineEdit(reportPath, this);
  m_reportField->setObjectName(QStringLiteral("missingReportField"));
  m_reportField->setToolTip(QStringLiteral("A CSV of the missing states per marker and per record, beside the data "
                                           "file (a path relative to its folder), written at every run"));

  auto* fields = new QGridLayout;
  fields->addWidget(labelFor(QStringLiteral("Missing-value &code:"), m_codeField, this), 0, 0);
  fields->addWidget(m_codeField, 0, 1);
  fields->addWidget(new QLabel(QStringLiteral("(empty: none)"), this), 0, 2);
  fields->addWidget(labelFor(QStringLiteral("&Leave out markers with more than"), m_percentField, this), 1, 0);
  fields->addWidget(m_percentField, 1, 1);
  fields->addWidget(new QLabel(QStringLiteral("% missing"), this), 1, 2);
  fields->addWidget(labelFor(QStringLiteral("Leave out &individuals with more than"), m_individualPercentField, this),
                    2, 0);
  fields->addWidget(m_individualPercentField, 2, 1);
  fields->addWidget(new QLabel(QStringLiteral("% missing (of the kept markers)"), this), 2, 2);
  fields->addWidget(labelFor(QStringLiteral("Missing-data &report file:"), m_reportField, this), 3, 0);
  // Spans columns 1 to 3, so a path gets more room than the fixed-width number fields above it.
  fields->addWidget(m_reportField, 3, 1, 1, 3);
  fields->addWidget(new QLabel(QStringLiteral("(beside the data file; empty: none)"), this), 4, 1, 1, 3);
  // Column 3 takes the spare width: the hints in column 2 stay close to their fields, and the
  // report field grows.
  fields->setColumnStretch(3, 1);

  auto* explanation = new QLabel(
      QStringLiteral("A state equal to the code is a state that could not be scored. The code must differ from "
                     "the data file's two marker codes; the run checks it when it reads the file. The choice "
                     "holds for every following 2-Level and 3-Level run until you change it."),
      this);
  explanation->setObjectName(QStringLiteral("missingDataExplanation"));
  explanation->setWordWrap(true);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
  ok->setObjectName(QStringLiteral("okButton"));
  QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
  cancel->setObjectName(QStringLiteral("cancelButton"));
  QPushButton* help = buttons->addButton(QDialogButtonBox::Help);
  help->setObjectName(QStringLiteral("helpButton"));
  // The button box only emits its signals and closes nothing. OK therefore reaches the checks in
  // accept() first, while Cancel goes straight to QDialog's reject and leaves the members as they
  // are.
  connect(buttons, &QDialogButtonBox::accepted, this, &MissingDataDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &MissingDataDialog::reject);
  connect(buttons, &QDialogButtonBox::helpRequested, this, &MissingDataDialog::showHelp);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addWidget(explanation);
  layout->addWidget(buttons);
  // Keeps the dialog at the size its layout asks for, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // Wide enough for the explanation to wrap into a few lines, not one per word.
  explanation->setMinimumWidth(numberWidth * 5);

  m_codeField->setFocus();
  m_codeField->selectAll();
  new ModalWindowKeeper(this);
}

MissingDataDialog::~MissingDataDialog() = default;

// Everything is parsed into locals before a member is written, so a refused OK followed by Cancel
// still leaves the whole earlier choice. The fields are tested from top to bottom, and only the
// first bad one is reported.
void MissingDataDialog::accept() {
  const QString codeText = m_codeField->text().trimmed();
  std::optional<int32_t> code;
  // An empty code is also what a failed parse gives, so the two are told apart here: blanks alone
  // trim to nothing and mean no code, while "abc" is refused.
  if (!codeText.isEmpty()) {
    code = parseMissingCode(codeText.toStdString());
    if (!code) return refuse(m_codeField, codeError);
  }
  // A share has no such exception for an empty field; its text always goes to the parser.
  const std::optional<double> percent = parseMissingPercent(m_percentField->text().trimmed().toStdString());
  if (!percent) return refuse(m_percentField, percentError);
  const std::optional<double> individualPercent =
      parseMissingPercent(m_individualPercentField->text().trimmed().toStdString());
  if (!individualPercent) return refuse(m_individualPercentField, percentError);
  const QString report = m_reportField->text().trimmed();
  // The focus goes to the report field, though giving a code would also settle it. A code without
  // a report passes.
  if (!report.isEmpty() && !code) return refuse(m_reportField, reportError);
  m_choice.code = code;
  m_choice.maxMissingPerMarker = *percent;
  m_choice.maxMissingPerIndividual = *individualPercent;
  m_reportPath = report;
  // A share other than the default is the user's own choice: a run that
  // leaves out every marker then suggests no other.
  m_choice.maxMissingPerMarkerChosen = *percent != MissingDataChoice{}.maxMissingPerMarker;
  // Called last, since it ends the modal loop and the opener may then read the members. The class
  // name is needed: a bare accept() would call this function again.
  QDialog::accept();
}

void MissingDataDialog::refuse(QLineEdit* field, const char* message) {
  MessageBox::show(this, QString::fromUtf8(message), QString::fromUtf8(messages::programTitle),
                   MessageBox::Buttons::ok, MessageBox::Icon::exclamation);
  // Done after the message, so that the user returns to the field in question and typing replaces
  // its selected text.
  field->setFocus();
  field->selectAll();
}

void MissingDataDialog::showHelp() { showHelpTopic(this, m_programDirectory, QLatin1String(missingDataKeyword)); }

}  // namespace velmora::ui
