// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/analysis/pcoa_form.h"

#include <QFormLayout>
#include <QSpinBox>
#include <exception>

#include "analysis/jobs/option_rules.h"
#include "ui/analysis/pcoa_results_window.h"
#include "ui/help/help_viewer.h"
#include "ui/platform/remembered_fields.h"

namespace velmora::ui {

// Gathers the input files and the number of axes from a dialog, turns them into a job and hands
// its results to a window. prepareJob checks the fields and copies what it needs into the request,
// so the job itself reads no widgets. The job writes into a results object that the form shares
// through m_results. takeResultsWindow moves that object's contents out and lets it go, so it
// needs a prepareJob that succeeded before it, and works once per prepared job.
PcoaForm::PcoaForm(Context context) : m_context(std::move(context)) {}

QString PcoaForm::title() const { return QStringLiteral("PCoA"); }

QString PcoaForm::objectName() const { return QStringLiteral("pcoaDialog"); }

const char* PcoaForm::helpKeyword() const { return pcoaWindowKeyword; }

QWidget* PcoaForm::addFields(QWidget* dialog, QFormLayout* form, QList<QWidget*>& inputs) {
  m_files.add(dialog, form, m_context.files, inputs);
  m_axesBox = new QSpinBox(dialog);
  m_axesBox->setObjectName(QStringLiteral("axesBox"));
  m_axesBox->setRange(1, amova::largestAxisCount);
  m_axesBox->setValue(10);
  form->addRow(QStringLiteral("&Axes to keep:"), m_axesBox);
  inputs << m_axesBox;
  return m_files.firstField();
}

std::optional<AnalysisRunner::Job> PcoaForm::prepareJob(Refusal& refusal) {
  const std::optional<RunFiles> files = m_files.read(m_context.labelsFilePath, refusal);
  if (!files) return std::nullopt;
  jobs::PcoaRequest request;
  request.input.files = *files;
  request.namesMayFail = true;
  if (std::string error = jobs::readAxes(std::to_string(m_axesBox->value()), request.axes); !error.empty()) {
    refusal = {QString::fromStdString(error), m_axesBox};
    return std::nullopt;
  }
  if (!m_files.check(*files, refusal)) return std::nullopt;
  // The job holds a reference of its own, so the object it fills stays alive even if the form
  // drops or replaces m_results.
  auto results = m_results = std::make_shared<PcoaResults>();
  request.heldIndividuals = m_context.heldIndividualsFor(*files);
  return [request, results](const velmora::AnalysisControl& control) {
    jobs::PcoaJobResults job = jobs::runPcoaJob(request, control);
    results->common = resultsCommonOf(request.input.files, job.names, job.notes);
    results->result = std::move(job.result);
    results->design = std::move(job.design);
    results->reportText = std::move(job.reportText);
    results->individuals = std::move(job.individuals);
    // Rows of region 0 or without a region name are passed over. try_emplace keeps the first name
    // of a region: "North" then "South" for region 2 leaves "North".
    for (const IndividualRow& row : results->individuals)
      if (row.region != 0 && !row.regionName.empty()) results->regionNames.try_emplace(row.region, row.regionName);
  };
}

QWidget* PcoaForm::takeResultsWindow(QWidget* owner) {
  QWidget* window = new PcoaResultsWindow(std::move(*m_results), m_context.programDirectory, owner);
  m_results.reset();
  return window;
}

void PcoaForm::saveFields(QSettings& store) const {
  m_files.save(store);
  rememberFields(store, {m_axesBox});
}

void PcoaForm::restoreFields(const QSettings& store) {
  m_files.restore(store, m_context.files);
  recallFields(store, {m_axesBox});
}

}  // namespace velmora::ui
