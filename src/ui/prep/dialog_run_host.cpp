// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/prep/dialog_run_host.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "base/engine_error.h"
#include "prep/messages.h"
#include "ui/platform/message_box.h"
#include "ui/platform/pointer.h"
#include "ui/prep/next_step_text.h"

namespace velmora::ui {

namespace {

// Returns `text` as a QString.
QString toQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Shows `text` in `label` and paints it at once: the run does not return to
// the event loop until it ends.
void showNow(QLabel* label, const QString& text) {
  label->setText(text);
  label->repaint();
}

}  // namespace

DialogRunHost::DialogRunHost(OutputFilesDialog& dialog, const OutputFilesDialog::Context& context,
                             RunOptions* options)
    : m_dialog(dialog),
      m_editorIsEmpty(context.editorIsEmpty),
      m_confirmRunOnSavedFile(context.confirmRunOnSavedFile),
      m_runSettings(context.runSettings),
      m_runOptions(context.runOptions),
      m_options(options) {}

RunInputs DialogRunHost::runInputs() {
  m_inputs = m_dialog.inputs();
  return m_inputs;
}

bool DialogRunHost::editorIsEmpty() {
  // Without an editor there is no data set in it either.
  return !m_editorIsEmpty || m_editorIsEmpty();
}

void DialogRunHost::setStageCaption(std::string_view text) {
  drawRowCaption();
  showNow(m_dialog.stageCaption(), toQString(text));
  // The first row of the new stage shows at once.
  m_lastRowDraw = {};
}

void DialogRunHost::setRowCaption(std::string_view text, RowProgress progress) {
  m_rowText.assign(text);
  m_rowDrawn = false;
  const bool endsPass = progress.total > 0 && progress.row >= progress.total;
  if (!text.empty() && !endsPass && std::chrono::steady_clock::now() - m_lastRowDraw < rowDrawInterval) return;
  drawRowCaption();
}

void DialogRunHost::drawRowCaption() {
  if (m_rowDrawn) return;
  m_rowDrawn = true;
  m_lastRowDraw = std::chrono::steady_clock::now();
  showNow(m_dialog.rowCaption(), toQString(m_rowText));
}

void DialogRunHost::setButtonsEnabled(bool enabled) {
  m_dialog.startButton()->setEnabled(enabled);
  m_dialog.cancelButton()->setEnabled(enabled);
}

void DialogRunHost::setBusyPointer(bool busy) { Pointer::setBusy(&m_dialog, busy); }

void DialogRunHost::showMessage(std::string_view text) {
  // A message stops the run until it is answered: the captions behind it say where.
  drawRowCaption();
  MessageBox::show(messageOwner(), toQString(text), QString::fromUtf8(messages::programTitle),
                   MessageBox::Buttons::ok, MessageBox::Icon::none);
}

void DialogRunHost::showSuccess(std::string_view text) { showMessage(text); }

bool DialogRunHost::confirmRunOnSavedFile(RunSettings& settings) {
  if (!m_confirmRunOnSavedFile) return true;
  if (!m_confirmRunOnSavedFile(&m_dialog)) return false;
  if (m_runSettings) {
    settings = m_runSettings();
    m_confirmedSettings = settings;
    // The run reads its options after this question, through the reference
    // it was given to `*m_options`: the labels and the report follow the file.
    if (m_options != nullptr && m_runOptions) {
      const RunOptions renewed = m_runOptions(settings);
      m_options->labelsPath = renewed.labelsPath;
      m_options->missingReportPath = renewed.missingReportPath;
    }
  }
  return true;
}

void DialogRunHost::showFailure(std::string_view message, const EngineError& error) {
  drawRowCaption();
  // The fixed sentence keeps its words; what went wrong, and where, stands
  // below it (its paths in the file system's encoding, as the run was given
  // them), and then what to do about it.
  QString details = QFile::decodeName(QByteArray::fromStdString(error.where()));
  const QString next = nextStepText(error.nextStep(), QStringLiteral("choose Make files > %1-Level."));
  if (!next.isEmpty()) details += QLatin1Char('\n') + next;
  MessageBox::show(messageOwner(), toQString(message), QString::fromUtf8(messages::programTitle),
                   MessageBox::Buttons::ok, MessageBox::Icon::none, details);
}

void DialogRunHost::showNote(std::string_view text) {
  MessageBox::show(messageOwner(), QStringLiteral("Note: ") + toQString(text),
                   QString::fromUtf8(messages::programTitle), MessageBox::Buttons::ok, MessageBox::Icon::none);
}

QWidget* DialogRunHost::messageOwner() const {
  if (m_dialog.isVisible() || m_dialog.parentWidget() == nullptr) return &m_dialog;
  return m_dialog.parentWidget();
}

void DialogRunHost::closeDialog() {
  drawRowCaption();
  m_dialog.done(QDialog::Accepted);
}

}  // namespace velmora::ui
