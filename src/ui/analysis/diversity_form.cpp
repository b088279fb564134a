// SPDX-License-Identifier: GPL-3.0-or-later
// The Diversity dialog's fields and its job.
#include "ui/analysis/diversity_form.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <stdexcept>

#include "ui/platform/remembered_fields.h"
#include "analysis/diversity/diversity_csv.h"
#include "analysis/jobs/diversity_options.h"
#include "analysis/jobs/option_rules.h"
#include "analysis/jobs/run_input.h"
#include "ui/analysis/diversity_results_window.h"
#include "ui/analysis/field_label.h"
#include "ui/analysis/option_list.h"
#include "ui/help/help_viewer.h"

namespace velmora::ui {

// m_dataSet keeps a pointer to m_context, so the context must be a member and be declared before
// m_dataSet, which makes it outlive the fields.
DiversityForm::DiversityForm(Context context) : m_context(std::move(context)) {}

QString DiversityForm::title() const { return QStringLiteral("Diversity"); }

QString DiversityForm::objectName() const { return QStringLiteral("diversityDialog"); }

const char* DiversityForm::helpKeyword() const { return diversityWindowKeyword; }

// Must run before the other methods that use the fields, whose pointers are null until then. The
// dialog is kept because prepareJob() needs it as the parent of the document's questions.
QWidget* DiversityForm::addFields(QWidget* dialog, QFormLayout* form, QList<QWidget*>& inputs) {
  m_dialog = dialog;
  m_dataSet.add(dialog, form, m_context, inputs);
  // Each entry pairs the text shown with the word that prepareJob() hands to readPloidy(), so the
  // second strings must be words that reader accepts. With b = 0.64 the formulas give q = 0.6 for
  // diploids and q = 0.36 for haploids.
  m_ploidyList = optionList(dialog, "ploidyList",
                            {{QStringLiteral("Diploid: q = \u221A(1 \u2212 b), Hardy\u2013Weinberg assumed"),
                              QStringLiteral("diploid")},
                             {QStringLiteral("Haploid: q = 1 \u2212 b"), QStringLiteral("haploid")}});
  m_ploidyList->setToolTip(QStringLiteral("How the allele frequencies follow from b, the share of the individuals "
                                          "with the band"));
  form->addRow(fieldLabel(QStringLiteral("Plo&idy:"), m_ploidyList, dialog), m_ploidyList);
  // As with the ploidy, the second strings are the words readPolymorphism() takes.
  m_polymorphismList = optionList(
      dialog, "polymorphismList",
      {{QStringLiteral("Any variation: some individuals with the band, some without"), QStringLiteral("all")},
       {QStringLiteral("5 % rule: the allele frequency p from 0.05 to 0.95"), QStringLiteral("5")}});
  m_polymorphismList->setToolTip(QStringLiteral("When a locus counts as polymorphic in a population"));
  form->addRow(fieldLabel(QStringLiteral("Pol&ymorphic loci:"), m_polymorphismList, dialog), m_polymorphismList);
  // The field takes free text; it is checked only in prepareJob(), which trims it and passes it to
  // readPermutations().
  m_permutationsField = new QLineEdit(QStringLiteral("999"), dialog);
  m_permutationsField->setObjectName(QStringLiteral("permutationsField"));
  m_permutationsField->setToolTip(QStringLiteral("Permutations of the individuals among the populations that test "
                                                 "Lynch & Milligan's Fst; 0: no test"));
  form->addRow(fieldLabel(QStringLiteral("&Permutations of Fst:"), m_permutationsField, dialog), m_permutationsField);
  m_seedField = new QLineEdit(QStringLiteral("1"), dialog);
  m_seedField->setObjectName(QStringLiteral("seedField"));
  m_seedField->setToolTip(QStringLiteral("The same seed gives the same p-value"));
  form->addRow(fieldLabel(QStringLiteral("&Seed:"), m_seedField, dialog), m_seedField);
  inputs << m_ploidyList << m_polymorphismList << m_permutationsField << m_seedField;
  return m_dataSet.firstField();
}

// Runs on the window's thread and copies everything the job needs out of the widgets, so that the
// job itself never touches them.
std::optional<AnalysisRunner::Job> DiversityForm::prepareJob(Refusal& refusal) {
  jobs::DiversityRequest request;
  diversity::DiversitySettings& settings = request.settings;
  // Every value as velmora-diversity reads its option, so that a value is
  // taken or refused in the same words; the lists hold the options' words.
  const struct {
    QWidget* field;
    std::string text;
    std::function<std::string(const std::string&)> read;
  } options[] = {
      {m_ploidyList, m_ploidyList->currentData().toString().toStdString(),
       [&](const std::string& text) { return jobs::readPloidy(text, settings.ploidy); }},
      {m_polymorphismList, m_polymorphismList->currentData().toString().toStdString(),
       [&](const std::string& text) { return jobs::readPolymorphism(text, settings.polymorphism); }},
      {m_permutationsField, m_permutationsField->text().trimmed().toStdString(),
       [&](const std::string& text) { return jobs::readPermutations(text, settings.permutations); }},
      {m_seedField, m_seedField->text().trimmed().toStdString(),
       [&](const std::string& text) { return jobs::readSeed(text, settings.seed); }},
  };
  for (const auto& option : options) {
    // A reader returns an empty string when it has stored the value in `settings`, and otherwise
    // the words of the refusal. The first refused field in the table's order is the one reported.
    if (std::string error = option.read(option.text); !error.empty()) {
      refusal = {QString::fromStdString(error), option.field};
      return std::nullopt;
    }
  }
  // The questions about the main window's document come last: nothing is
  // saved for a run that a field would refuse.
  const std::optional<jobs::DataSetSource> source = m_dataSet.read(m_dialog, refusal);
  // read() has already filled `refusal`.
  if (!source) return std::nullopt;
  request.source = *source;

  // Each job gets its own results object, shared by the form and the job. A new run thus starts
  // with empty tables and notes, and what a cancelled or failed run left half filled is not mixed
  // into it.
  auto results = m_results = std::make_shared<DiversityResults>();
  // The captures are copies and a shared pointer, without `this`, as the job runs apart from the
  // form. They are const inside the lambda, hence the copy `run`, whose labels path may be
  // cleared.
  return [request, results](const velmora::AnalysisControl& control) {
    // A labels file that cannot be read costs the names, not the analysis.
    jobs::DiversityRequest run = request;
    std::string namesNote;
    // Called only for its note: the names returned are dropped. A note means the labels are given
    // up, so the path is cleared before the analysis starts, and the note is shown with the
    // results.
    jobs::populationNamesOf(run.source.labelsPath, &namesNote);
    if (!namesNote.empty()) run.source.labelsPath.clear();
    try {
      results->job = jobs::runDiversityJob(run, control);
    } catch (const velmora::EngineError& error) {
      // The runner shows what() of whatever a job throws, so the path and the advice must be put
      // into the text here. Exceptions of other types pass through unchanged, and the runner sorts
      // them itself.
      throw std::runtime_error(DataSetFields::failureText(run.source.dataFilePath, error).toStdString());
    }
    results->dataFilePath = run.source.dataFilePath;
    for (const diversity::DiversityTableKind kind : diversity::diversityTableKinds) {
      // The tables are formatted here, not in the window, so that long ones do not block it. They
      // are stored in the order of diversityTableKinds.
      results->tables.push_back(diversity::formatDiversityCsv(results->job.report, kind));
      // Looks for a cancel after each table, so that a stop does not have to wait for the
      // remaining ones.
      throwIfCancelled(control);
    }
    for (const std::string& note : results->job.notes) results->notes << QString::fromStdString(note);
    if (!namesNote.empty()) results->notes << QString::fromStdString(namesNote);
  };
}

// To be called once, after a job that succeeded: m_results is dereferenced unchecked, its content
// is moved into the window, and the pointer is then empty until the next prepareJob().
QWidget* DiversityForm::takeResultsWindow(QWidget* owner) {
  QWidget* window = new DiversityResultsWindow(std::move(*m_results), m_context.programDirectory, owner);
  m_results.reset();
  return window;
}

void DiversityForm::saveFields(QSettings& store) const {
  // The list must name the same fields as restoreFields(). The levels are left out, since
  // addFields() sets them from the context each time.
  rememberFields(store, {m_ploidyList, m_polymorphismList, m_permutationsField, m_seedField});
}

void DiversityForm::restoreFields(const QSettings& store) {
  recallFields(store, {m_ploidyList, m_polymorphismList, m_permutationsField, m_seedField});
}

}  // namespace velmora::ui
