// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/analysis/amova_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <algorithm>

#include "analysis/jobs/option_rules.h"
#include "ui/analysis/amova_results_window.h"
#include "ui/analysis/pairwise_results_window.h"
#include "ui/help/help_viewer.h"
#include "ui/platform/remembered_fields.h"

namespace velmora::ui {

namespace {

// The corrections in the order of the list.
constexpr amova::DistanceCorrection corrections[] = {amova::DistanceCorrection::none,
                                                     amova::DistanceCorrection::cailliez,
                                                     amova::DistanceCorrection::lingoes};

}  // namespace

// One form serves both analyses: `pairwise` decides the title, object name, help page, default
// number of permutations, job and results window.
AmovaForm::AmovaForm(bool pairwise, Context context) : m_pairwise(pairwise), m_context(std::move(context)) {}

QString AmovaForm::title() const { return m_pairwise ? QStringLiteral("Pairwise Phi_PT") : QStringLiteral("AMOVA"); }

QString AmovaForm::objectName() const {
  return m_pairwise ? QStringLiteral("pairwiseDialog") : QStringLiteral("amovaDialog");
}

const char* AmovaForm::helpKeyword() const { return m_pairwise ? pairwiseWindowKeyword : amovaWindowKeyword; }

QWidget* AmovaForm::addFields(QWidget* dialog, QFormLayout* form, QList<QWidget*>& inputs) {
  m_files.add(dialog, form, m_context.files, inputs);
  m_permutationsField = new QLineEdit(m_pairwise ? QStringLiteral("999") : QStringLiteral("9999"), dialog);
  m_permutationsField->setObjectName(QStringLiteral("permutationsField"));
  form->addRow(m_pairwise ? QStringLiteral("&Permutations per pair:") : QStringLiteral("&Permutations per test:"),
               m_permutationsField);
  m_seedField = new QLineEdit(QStringLiteral("1"), dialog);
  m_seedField->setObjectName(QStringLiteral("seedField"));
  form->addRow(QStringLiteral("&Seed:"), m_seedField);
  m_cloneCorrectBox = new QCheckBox(QStringLiteral("Count every distinct fingerprint once in each population"), dialog);
  m_cloneCorrectBox->setObjectName(QStringLiteral("cloneCorrectBox"));
  form->addRow(QStringLiteral("C&lone correction:"), m_cloneCorrectBox);
  m_correctionList = new QComboBox(dialog);
  m_correctionList->setObjectName(QStringLiteral("correctionList"));
  // The entries must stay in the order of `corrections`, because prepareJob() uses the list's
  // index to pick from that array.
  m_correctionList->addItems({QStringLiteral("None"), QStringLiteral("Cailliez"), QStringLiteral("Lingoes")});
  m_correctionList->setToolTip(QStringLiteral("Makes the distances Euclidean first (up to 5000 fingerprints): "
                                              "Cailliez adds a constant to every distance, Lingoes twice a "
                                              "constant to every squared distance."));
  form->addRow(QStringLiteral("Non-&Euclidean distances:"), m_correctionList);
  inputs << m_permutationsField << m_seedField << m_cloneCorrectBox << m_correctionList;
  return m_files.firstField();
}

// Turns the fields into a job, or returns nothing with `refusal` saying why. The checks run from
// the file fields through permutations and seed to the files' contents and the correction, and the
// first failure ends them. The fields must have been made by addFields().
std::optional<AnalysisRunner::Job> AmovaForm::prepareJob(Refusal& refusal) {
  const std::optional<RunFiles> files = m_files.read(m_context.labelsFilePath, refusal);
  if (!files) return std::nullopt;
  jobs::AmovaRequest request;
  request.input.files = *files;
  request.namesMayFail = true;
  // The numbers as the command line reads them, so that a value is taken or
  // refused in the same words.
  const std::string permutations = m_permutationsField->text().trimmed().toStdString();
  // The reader stores the number in the request and returns the error text; an empty text means
  // the value was taken. The same holds for the seed below.
  if (std::string error = jobs::readPermutations(permutations, request.options.permutations); !error.empty()) {
    refusal = {QString::fromStdString(error), m_permutationsField};
    return std::nullopt;
  }
  const std::string seed = m_seedField->text().trimmed().toStdString();
  if (std::string error = jobs::readSeed(seed, request.options.seed); !error.empty()) {
    refusal = {QString::fromStdString(error), m_seedField};
    return std::nullopt;
  }
  request.options.cloneCorrect = m_cloneCorrectBox->isChecked();
  // A combo box without a selection has index -1, which is raised to 0 and so means no correction.
  request.options.correction = corrections[std::max(0, m_correctionList->currentIndex())];

  // The small files whole and the distance file's header, in the order and
  // words of the analysis's own reading; the rows are read by the run.
  const std::optional<amova::AmovaDesign> design = m_files.check(*files, refusal);
  if (!design) return std::nullopt;
  // Whether a correction is possible depends on the number of fingerprints, known only once the
  // files have been checked.
  const std::string correctionRefusal = amova::correctionRefusal(request.options.correction, design->fingerprintCount);
  if (!correctionRefusal.empty()) {
    refusal = {QString::fromStdString(correctionRefusal), m_correctionList};
    return std::nullopt;
  }

  // Reached only after all checks have passed, so a refused attempt leaves earlier results in
  // place. Clearing both pointers ensures that only the one for the current mode is set
  // afterwards.
  m_amova.reset();
  m_pairwiseResults.reset();
  if (m_pairwise) {
    // The form and the job share this object: the job fills it and takeResultsWindow() empties it.
    // The request is captured by value, so editing the fields later does not change a prepared
    // job.
    auto results = m_pairwiseResults = std::make_shared<PairwiseResults>();
    return [request, results](const velmora::AnalysisControl& control) {
      jobs::PairwiseJobResults job = jobs::runPairwiseJob(request, control);
      // Must come before the move below, since it reads the population names out of the report
      // that is moved away.
      results->common = resultsCommonOf(request.input.files, job.report.populationNames, job.notes);
      results->report = std::move(job.report);
    };
  }
  // Caps how many permuted values are kept, not how many permutations are run: the smaller of the
  // two numbers applies. It has to be set before the lambda copies the request.
  request.options.keptPermutedValues = std::min(request.options.permutations, histogramValueLimit);
  auto results = m_amova = std::make_shared<AmovaResults>();
  return [request, results](const velmora::AnalysisControl& control) {
    jobs::AmovaJobResults job = jobs::runAmovaJob(request, control);
    results->common = resultsCommonOf(request.input.files, job.report.populationNames, job.notes);
    results->report = std::move(job.report);
  };
}

// Requires that the job last returned by prepareJob() has filled its results, and works once per
// job: the results are moved from and both pointers cleared, so a second call would dereference
// null.
QWidget* AmovaForm::takeResultsWindow(QWidget* owner) {
  QWidget* window = nullptr;
  if (m_pairwise) {
    window = new PairwiseResultsWindow(std::move(*m_pairwiseResults), m_context.programDirectory, owner);
  } else {
    window = new AmovaResultsWindow(std::move(*m_amova), m_context.programDirectory, owner);
  }
  m_amova.reset();
  m_pairwiseResults.reset();
  return window;
}

// The list of fields here and in restoreFields() must match, or a field would be saved without
// being restored. Both need addFields() to have created the fields.
void AmovaForm::saveFields(QSettings& store) const {
  m_files.save(store);
  rememberFields(store, {m_permutationsField, m_seedField, m_cloneCorrectBox, m_correctionList});
}

void AmovaForm::restoreFields(const QSettings& store) {
  // Unlike saving, restoring the file fields also takes the files of the context the form was
  // opened with.
  m_files.restore(store, m_context.files);
  recallFields(store, {m_permutationsField, m_seedField, m_cloneCorrectBox, m_correctionList});
}

}  // namespace velmora::ui
