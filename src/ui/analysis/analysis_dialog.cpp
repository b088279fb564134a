// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/analysis/analysis_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include "ui/help/help_viewer.h"
#include "ui/platform/message_box.h"
#include "ui/platform/settings_store.h"

namespace velmora::ui {

namespace {

const QString messageTitle = QStringLiteral("VELMORA");

}  // namespace

AnalysisDialog::AnalysisDialog(AnalysisKind kind, Context context, QWidget* parent)
    : QDialog(parent), m_context(std::move(context)), m_form(makeAnalysisForm(kind, m_context)) {
  setObjectName(m_form->objectName());
  setWindowTitle(m_form->title());
  setAttribute(Qt::WA_DeleteOnClose);
  m_runner = new AnalysisRunner(this);
  connect(m_runner, &AnalysisRunner::progressed, this, &AnalysisDialog::showProgress);
  connect(m_runner, &AnalysisRunner::ended, this, &AnalysisDialog::runEnded);

  auto* form = new QFormLayout;
  QWidget* firstField = m_form->addFields(this, form, m_inputs);
  if (QSettings* store = SettingsStore::settings()) {
    store->beginGroup(m_form->objectName());
    m_form->restoreFields(*store);
    store->endGroup();
  }

  m_stageLabel = new QLabel(this);
  m_stageLabel->setObjectName(QStringLiteral("stageLabel"));
  m_stageLabel->setTextFormat(Qt::PlainText);
  m_progressBar = new QProgressBar(this);
  m_progressBar->setObjectName(QStringLiteral("progressBar"));
  m_progressBar->setTextVisible(false);
  m_progressBar->setVisible(false);

  auto* buttons = new QDialogButtonBox(this);
  m_okButton = buttons->addButton(QDialogButtonBox::Ok);
  m_okButton->setObjectName(QStringLiteral("okButton"));
  m_cancelButton = buttons->addButton(QDialogButtonBox::Cancel);
  m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
  QPushButton* helpButton = buttons->addButton(QDialogButtonBox::Help);
  helpButton->setObjectName(QStringLiteral("helpButton"));
  connect(m_okButton, &QPushButton::clicked, this, &AnalysisDialog::startRun);
  connect(m_cancelButton, &QPushButton::clicked, this, &AnalysisDialog::reject);
  connect(helpButton, &QPushButton::clicked, this, [this] {
    showHelpTopic(this, m_context.programDirectory, QLatin1String(m_form->helpKeyword()));
  });
  m_inputs << m_okButton;

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(m_stageLabel);
  layout->addWidget(m_progressBar);
  layout->addWidget(buttons);
  m_okButton->setDefault(true);
  firstField->setFocus();
}

AnalysisDialog::~AnalysisDialog() = default;

void AnalysisDialog::refuse(const QString& message, QWidget* field) {
  if (!message.isEmpty()) {
    MessageBox::show(this, message, messageTitle, MessageBox::Buttons::ok, MessageBox::Icon::exclamation);
  }
  if (field != nullptr) {
    field->setFocus();
    if (auto* line = qobject_cast<QLineEdit*>(field)) line->selectAll();
  }
}

void AnalysisDialog::startRun() {
  if (m_runner->isRunning()) return;
  AnalysisForm::Refusal refusal;
  std::optional<AnalysisRunner::Job> job = m_form->prepareJob(refusal);
  if (!job) {
    refuse(refusal.message, refusal.field);
    return;
  }
  // What made a job is what the next dialog of the kind starts with.
  if (QSettings* store = SettingsStore::settings()) {
    store->beginGroup(m_form->objectName());
    m_form->saveFields(*store);
    store->endGroup();
  }
  setRunning(true);
  m_stageLabel->setText(QStringLiteral("Reading the files ..."));
  m_progressBar->setRange(0, 0);
  m_progressBar->setVisible(true);
  m_runner->start(std::move(*job), m_context.threadCount);
}

void AnalysisDialog::showProgress(const QString& stage, qint64 done, qint64 total) {
  QString text = stage.left(1).toUpper() + stage.mid(1);
  if (total > 0 && stage.startsWith(QStringLiteral("reading"))) {
    text += QStringLiteral(": %1 of %2 MB").arg(done >> 20).arg(total >> 20);
  } else if (total > 0) {
    text += QStringLiteral(": %1 of %2").arg(done).arg(total);
  } else if (done > 0) {
    text += QStringLiteral(" (%1 products)").arg(done);
  }
  m_stageLabel->setText(text);
  if (total > 0) {
    constexpr int steps = 1000;
    m_progressBar->setRange(0, steps);
    m_progressBar->setValue(static_cast<int>(static_cast<double>(done) / static_cast<double>(total) * steps));
  } else {
    m_progressBar->setRange(0, 0);  // busy: how much is left is not known
  }
}

void AnalysisDialog::runEnded(AnalysisRunner::Outcome outcome, const QString& message) {
  setRunning(false);
  m_progressBar->setVisible(false);
  switch (outcome) {
    case AnalysisRunner::Outcome::succeeded:
      m_stageLabel->clear();
      showResults();
      accept();
      return;
    case AnalysisRunner::Outcome::cancelled:
      m_stageLabel->setText(QStringLiteral("Cancelled."));
      return;
    case AnalysisRunner::Outcome::failed:
      m_stageLabel->clear();
      refuse(message, nullptr);
      return;
  }
}

void AnalysisDialog::setRunning(bool running) {
  for (QWidget* input : m_inputs) input->setEnabled(!running);
  if (!running) m_form->fieldsEnabled();
  if (!running) m_okButton->setFocus();
}

void AnalysisDialog::showResults() {
  // The results window outlives the dialog: it belongs to the dialog's owner.
  QWidget* window = m_form->takeResultsWindow(parentWidget());
  window->show();
  window->raise();
  window->activateWindow();
  emit resultsShown(window);
}

void AnalysisDialog::reject() {
  // Cancel during a run stops the run; the dialog stays for another.
  if (m_runner->isRunning()) {
    m_runner->cancel();
    m_stageLabel->setText(QStringLiteral("Cancelling ..."));
    return;
  }
  QDialog::reject();
}

}  // namespace velmora::ui
