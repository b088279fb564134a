#include "ui/analysis/analysis_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QVBoxLayout>

#include "cli/amova/amova_command_line.h"
#include "base/amova_file_error.h"
#include "cli/pcoa/pcoa_command_line.h"
#include "ui/analysis/amova_results_window.h"
#include "ui/help/help_viewer.h"
#include "ui/platform/message_box.h"
#include "ui/analysis/pairwise_results_window.h"
#include "ui/analysis/pcoa_results_window.h"

namespace velmora::ui {

namespace {

const QString messageTitle = QStringLiteral("VELMORA");

// The corrections in the order of the list.
constexpr amova::DistanceCorrection corrections[] = {amova::DistanceCorrection::none,
                                                     amova::DistanceCorrection::cailliez,
                                                     amova::DistanceCorrection::lingoes};

// Returns the help topic of `kind`.
const char* helpKeywordOf(AnalysisKind kind) {
  switch (kind) {
    case AnalysisKind::amova: return amovaWindowKeyword;
    case AnalysisKind::pairwise: return pairwiseWindowKeyword;
    case AnalysisKind::pcoa: return pcoaWindowKeyword;
  }
  return contentsKeyword;
}

// Returns the object name of the dialog of `kind`.
QString objectNameOf(AnalysisKind kind) {
  switch (kind) {
    case AnalysisKind::amova: return QStringLiteral("amovaDialog");
    case AnalysisKind::pairwise: return QStringLiteral("pairwiseDialog");
    case AnalysisKind::pcoa: return QStringLiteral("pcoaDialog");
  }
  return {};
}

// Returns the path prefix of the population file `path`: "dir/pop" for "dir/pop12.pop".
QString populationBaseOf(const QString& path) {
  static const QRegularExpression numbered(QStringLiteral("[0-9]*\\.pop$"));
  QString base = path;
  base.remove(numbered);
  return base;
}

}  // namespace

QString AnalysisDialog::titleOf(AnalysisKind kind) {
  switch (kind) {
    case AnalysisKind::amova: return QStringLiteral("AMOVA");
    case AnalysisKind::pairwise: return QStringLiteral("Pairwise Phi_PT");
    case AnalysisKind::pcoa: return QStringLiteral("PCoA");
  }
  return {};
}

AnalysisDialog::AnalysisDialog(AnalysisKind kind, Context context, QWidget* parent)
    : QDialog(parent), m_kind(kind), m_context(std::move(context)) {
  setObjectName(objectNameOf(kind));
  setWindowTitle(titleOf(kind));
  setAttribute(Qt::WA_DeleteOnClose);
  m_runner = new AnalysisRunner(this);
  connect(m_runner, &AnalysisRunner::progressed, this, &AnalysisDialog::showProgress);
  connect(m_runner, &AnalysisRunner::ended, this, &AnalysisDialog::runEnded);

  auto* form = new QFormLayout;
  auto addFileRow = [&](const char* name, const QString& label, const QString& text, const QString& filter,
                        bool populationFile) {
    auto* field = new QLineEdit(text, this);
    field->setObjectName(QLatin1String(name) + QStringLiteral("Field"));
    field->setMinimumWidth(360);
    auto* browseButton = new QPushButton(QStringLiteral("Browse..."), this);
    browseButton->setObjectName(QLatin1String(name) + QStringLiteral("Browse"));
    browseButton->setAutoDefault(false);
    connect(browseButton, &QPushButton::clicked, this,
            [this, field, filter, populationFile] { browse(field, filter, populationFile); });
    auto* row = new QHBoxLayout;
    row->addWidget(field, 1);
    row->addWidget(browseButton);
    // A label of its own, so that its Alt key reaches the field.
    auto* caption = new QLabel(label, this);
    caption->setBuddy(field);
    form->addRow(caption, row);
    m_inputs << field << browseButton;
    return field;
  };
  m_distanceField = addFileRow("distance", QStringLiteral("&Distance file:"), m_context.files.distancePath,
                               QStringLiteral("Distance Files (*.dis)|*.dis|All Files (*.*)|*.*"), false);
  m_groupField = addFileRow("group", QStringLiteral("&Group file:"), m_context.files.groupPath,
                            QStringLiteral("Group Files (*.grp)|*.grp|All Files (*.*)|*.*"), false);
  m_populationField = addFileRow("population", QStringLiteral("P&opulation files:"), m_context.files.populationBase,
                                 QStringLiteral("Population Files (*.pop)|*.pop|All Files (*.*)|*.*"), true);
  m_populationField->setToolTip(QStringLiteral("The path of the population files without their numbers and "
                                               "\".pop\": dir/pop for dir/pop1.pop, dir/pop2.pop, ..."));

  if (kind == AnalysisKind::pcoa) {
    m_axesBox = new QSpinBox(this);
    m_axesBox->setObjectName(QStringLiteral("axesBox"));
    m_axesBox->setRange(1, amova::largestAxisCount);
    m_axesBox->setValue(10);
    form->addRow(QStringLiteral("&Axes to keep:"), m_axesBox);
    m_inputs << m_axesBox;
  } else {
    const bool pairwise = kind == AnalysisKind::pairwise;
    m_permutationsField = new QLineEdit(pairwise ? QStringLiteral("999") : QStringLiteral("9999"), this);
    m_permutationsField->setObjectName(QStringLiteral("permutationsField"));
    form->addRow(pairwise ? QStringLiteral("&Permutations per pair:") : QStringLiteral("&Permutations per test:"),
                 m_permutationsField);
    m_seedField = new QLineEdit(QStringLiteral("1"), this);
    m_seedField->setObjectName(QStringLiteral("seedField"));
    form->addRow(QStringLiteral("&Seed:"), m_seedField);
    m_cloneCorrectBox =
        new QCheckBox(QStringLiteral("Count every distinct fingerprint once in each population"), this);
    m_cloneCorrectBox->setObjectName(QStringLiteral("cloneCorrectBox"));
    form->addRow(QStringLiteral("C&lone correction:"), m_cloneCorrectBox);
    m_correctionList = new QComboBox(this);
    m_correctionList->setObjectName(QStringLiteral("correctionList"));
    m_correctionList->addItems({QStringLiteral("None"), QStringLiteral("Cailliez"), QStringLiteral("Lingoes")});
    m_correctionList->setToolTip(QStringLiteral("Makes the distances Euclidean first (up to 5000 fingerprints): "
                                                "Cailliez adds a constant to every distance, Lingoes twice a "
                                                "constant to every squared distance."));
    form->addRow(QStringLiteral("Non-&Euclidean distances:"), m_correctionList);
    m_inputs << m_permutationsField << m_seedField << m_cloneCorrectBox << m_correctionList;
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
    showHelpTopic(this, m_context.programDirectory, QLatin1String(helpKeywordOf(m_kind)));
  });
  m_inputs << m_okButton;

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(m_stageLabel);
  layout->addWidget(m_progressBar);
  layout->addWidget(buttons);
  m_okButton->setDefault(true);
  m_distanceField->setFocus();
}

AnalysisDialog::~AnalysisDialog() = default;

void AnalysisDialog::browse(QLineEdit* field, const QString& filter, bool populationFile) {
  m_fileDialog.setFilter(filter);
  m_fileDialog.setFilterIndex(1);
  const std::optional<QString> path = m_fileDialog.showOpen(this);
  if (!path) return;
  field->setText(populationFile ? populationBaseOf(*path) : *path);
  field->setFocus();
}

void AnalysisDialog::refuse(const QString& message, QWidget* field) {
  MessageBox::show(this, message, messageTitle, MessageBox::Buttons::ok, MessageBox::Icon::exclamation);
  if (field != nullptr) {
    field->setFocus();
    if (auto* line = qobject_cast<QLineEdit*>(field)) line->selectAll();
  }
}

bool AnalysisDialog::readRequest(AnalysisRequest& request) {
  const struct {
    QLineEdit* field;
    const char* message;
  } named[] = {{m_distanceField, "Name the distance file."},
               {m_groupField, "Name the group file."},
               {m_populationField, "Name the population files (their path without the numbers and \".pop\")."}};
  for (const auto& entry : named) {
    if (entry.field->text().trimmed().isEmpty()) {
      refuse(QString::fromUtf8(entry.message), entry.field);
      return false;
    }
  }
  request.kind = m_kind;
  request.files = {m_distanceField->text(), m_groupField->text(), m_populationField->text()};
  request.labelsPath = m_context.labelsFilePath;

  // The numbers as the command lines read them, so that a value is taken or
  // refused in the same words.
  const std::vector<std::string> operands = {"--", "distance", "group", "base"};
  if (m_kind == AnalysisKind::pcoa) {
    std::vector<std::string> arguments = {"--axes", std::to_string(m_axesBox->value())};
    arguments.insert(arguments.end(), operands.begin(), operands.end());
    const amova::PcoaCommandLine commandLine = amova::parsePcoaCommandLine(arguments);
    if (commandLine.action != amova::PcoaCommandLine::Action::run) {
      refuse(QString::fromStdString(commandLine.error), m_axesBox);
      return false;
    }
    request.axes = commandLine.axes;
  } else {
    std::vector<std::string> arguments = {"--permutations", m_permutationsField->text().trimmed().toStdString(),
                                          "--seed", m_seedField->text().trimmed().toStdString()};
    if (m_kind == AnalysisKind::pairwise) arguments.push_back("--pairwise");
    arguments.insert(arguments.end(), operands.begin(), operands.end());
    const amova::CommandLine commandLine = amova::parseCommandLine(arguments);
    if (commandLine.action != amova::CommandLine::Action::run) {
      const bool seed = commandLine.error.rfind("--seed", 0) == 0;
      refuse(QString::fromStdString(commandLine.error), seed ? m_seedField : m_permutationsField);
      return false;
    }
    request.options.permutations = commandLine.permutations;
    request.options.seed = commandLine.seed;
    request.options.cloneCorrect = m_cloneCorrectBox->isChecked();
    request.options.correction = corrections[std::max(0, m_correctionList->currentIndex())];
  }

  // The small files whole and the distance file's header, in the order and
  // words of the analysis's own reading; the rows are read by the run.
  try {
    const amova::AmovaDesign design = amova::checkAmovaFiles(
        filePath(request.files.distancePath), filePath(request.files.groupPath), filePath(request.files.populationBase));
    const std::string refusal = amova::correctionRefusal(request.options.correction, design.fingerprintCount);
    if (m_kind != AnalysisKind::pcoa && !refusal.empty()) {
      refuse(QString::fromStdString(refusal), m_correctionList);
      return false;
    }
  } catch (const velmora::AmovaFileError& error) {
    QWidget* field = m_populationField;
    if (error.path() == filePath(request.files.distancePath)) field = m_distanceField;
    if (error.path() == filePath(request.files.groupPath)) field = m_groupField;
    refuse(QString::fromUtf8(error.what()), field);
    return false;
  } catch (const std::exception& error) {
    refuse(AnalysisRunner::failureMessage(error), m_distanceField);
    return false;
  }
  return true;
}

void AnalysisDialog::startRun() {
  if (m_runner->isRunning()) return;
  AnalysisRequest request;
  if (!readRequest(request)) return;
  m_amova.reset();
  m_pairwise.reset();
  m_pcoa.reset();
  AnalysisRunner::Job job;
  switch (m_kind) {
    case AnalysisKind::amova: {
      auto results = m_amova = std::make_shared<AmovaResults>();
      job = [request, results](const velmora::AnalysisControl& control) { *results = runAmovaJob(request, control); };
      break;
    }
    case AnalysisKind::pairwise: {
      auto results = m_pairwise = std::make_shared<PairwiseResults>();
      job = [request, results](const velmora::AnalysisControl& control) {
        *results = runPairwiseJob(request, control);
      };
      break;
    }
    case AnalysisKind::pcoa: {
      auto results = m_pcoa = std::make_shared<PcoaResults>();
      job = [request, results](const velmora::AnalysisControl& control) { *results = runPcoaJob(request, control); };
      break;
    }
  }
  setRunning(true);
  m_stageLabel->setText(QStringLiteral("Reading the files ..."));
  m_progressBar->setRange(0, 0);
  m_progressBar->setVisible(true);
  m_runner->start(std::move(job), m_context.threadCount);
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
  if (!running) m_okButton->setFocus();
}

void AnalysisDialog::showResults() {
  // The results window outlives the dialog: it belongs to the dialog's owner.
  QWidget* owner = parentWidget();
  QWidget* window = nullptr;
  switch (m_kind) {
    case AnalysisKind::amova:
      window = new AmovaResultsWindow(std::move(*m_amova), m_context.programDirectory, owner);
      break;
    case AnalysisKind::pairwise:
      window = new PairwiseResultsWindow(std::move(*m_pairwise), m_context.programDirectory, owner);
      break;
    case AnalysisKind::pcoa:
      window = new PcoaResultsWindow(std::move(*m_pcoa), m_context.programDirectory, owner);
      break;
  }
  m_amova.reset();
  m_pairwise.reset();
  m_pcoa.reset();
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
