// SPDX-License-Identifier: GPL-3.0-or-later
// The Tree dialog's fields and its job.
#include "ui/analysis/tree_form.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <functional>
#include <stdexcept>

#include "analysis/jobs/option_rules.h"
#include "analysis/jobs/tree_job.h"
#include "analysis/trees/population_distance.h"
#include "analysis/trees/tree_measure.h"
#include "runfiles/labels.h"
#include "ui/analysis/field_label.h"
#include "ui/analysis/option_list.h"
#include "ui/analysis/tree_results_window.h"
#include "ui/help/help_viewer.h"
#include "ui/platform/remembered_fields.h"

namespace velmora::ui {

// Turns the Tree dialog's fields into a tree request and the finished job into a results window.
// addFields() comes first, as checking, saving and restoring use the widgets it makes.
// prepareJob() then reads the fields and returns a job that fills the TreeResults it shares with
// m_results, and takeResultsWindow() moves these into the window once the job has ended.
// showMethodFields() keeps the enabled fields in step with the choices, and prepareJob() follows
// the same conditions when it decides which values count.
TreeForm::TreeForm(Context context) : m_context(std::move(context)) {}

TreeForm::~TreeForm() = default;

QString TreeForm::title() const { return QStringLiteral("Tree"); }

QString TreeForm::objectName() const { return QStringLiteral("treeDialog"); }

const char* TreeForm::helpKeyword() const { return treeWindowKeyword; }

QWidget* TreeForm::addFields(QWidget* dialog, QFormLayout* form, QList<QWidget*>& inputs) {
  // Kept for prepareJob(), which hands the dialog to the data set's fields when they are read.
  m_dialog = dialog;
  m_dataSet.add(dialog, form, m_context, inputs);

  // Each entry pairs the text shown with the option word stored as the item's data.
  // showMethodFields() and prepareJob() go by the word, so a caption can be reworded freely, but a
  // word has to stay one that the option readers accept.
  m_leavesList = optionList(dialog, "leavesList",
                            {{QStringLiteral("Individuals"), QStringLiteral("individuals")},
                             {QStringLiteral("Distinct fingerprints (clonal data)"), QStringLiteral("fingerprints")},
                             {QStringLiteral("Populations"), QStringLiteral("populations")}});
  m_leavesList->setToolTip(QStringLiteral("The leaves: every individual the missing-data filters keep, or every "
                                          "distinct fingerprint"));
  form->addRow(fieldLabel(QStringLiteral("&Leaves:"), m_leavesList, dialog), m_leavesList);

  std::vector<std::pair<QString, QString>> measures;
  // The list is filled from the table of measures, so a measure added to the table appears here by
  // itself.
  for (const trees::TreeMeasureInfo& info : trees::treeMeasures) {
    QString formula = QString::fromUtf8(info.formula);
    // Only a hyphen between spaces becomes a minus sign; one inside a word stays as it is.
    formula.replace(QStringLiteral(" - "), QStringLiteral(" \u2212 "));
    measures.emplace_back(QStringLiteral("%1: %2").arg(QString::fromUtf8(info.caption), formula),
                          QString::fromUtf8(info.commandLineName));
  }
  m_measureList = optionList(dialog, "measureList", measures);
  m_measureList->setToolTip(QStringLiteral("On the markers scored in both of a pair: a present in both, b and c in "
                                           "one only, m compared"));
  form->addRow(fieldLabel(QStringLiteral("&Distance:"), m_measureList, dialog), m_measureList);

  m_populationDistanceList = optionList(dialog, "populationDistanceList", {});
  for (const trees::PopulationDistanceInfo& info : trees::populationDistances) {
    m_populationDistanceList->addItem(QString::fromUtf8(info.caption), QString::fromUtf8(info.commandLineName));
  }
  // findData() returns -1 for a word that is not in the list, and the list would then start with
  // nothing selected, so this word has to match a commandLineName in the table.
  m_populationDistanceList->setCurrentIndex(
      m_populationDistanceList->findData(QStringLiteral("nei1978")));
  m_populationDistanceList->setToolTip(QStringLiteral("Of populations: Nei's distance from the allele frequencies, "
                                                      "or pairwise Phi_PT on the distance above"));
  form->addRow(fieldLabel(QStringLiteral("Pop&ulation distance:"), m_populationDistanceList, dialog),
               m_populationDistanceList);
  m_ploidyList = optionList(dialog, "ploidyList",
                            {{QStringLiteral("Diploid: q = \u221A(1 \u2212 b)"), QStringLiteral("diploid")},
                             {QStringLiteral("Haploid: q = 1 \u2212 b"), QStringLiteral("haploid")}});
  m_ploidyList->setToolTip(QStringLiteral("How Nei's distances take the allele frequencies from b, the share of the "
                                          "individuals with the band"));
  form->addRow(fieldLabel(QStringLiteral("Plo&idy:"), m_ploidyList, dialog), m_ploidyList);

  m_methodList = optionList(dialog, "methodList",
                            {{QStringLiteral("UPGMA (average linkage)"), QStringLiteral("upgma")},
                             {QStringLiteral("Neighbour joining (Saitou & Nei)"), QStringLiteral("nj")}});
  m_methodList->setToolTip(QStringLiteral("UPGMA gives a rooted tree with heights; neighbour joining an unrooted "
                                          "tree with branch lengths"));
  form->addRow(fieldLabel(QStringLiteral("M&ethod:"), m_methodList, dialog), m_methodList);

  m_outgroupField = new QLineEdit(dialog);
  m_outgroupField->setObjectName(QStringLiteral("outgroupField"));
  m_outgroupField->setPlaceholderText(QStringLiteral("None: drawn rooted at the midpoint"));
  m_outgroupField->setToolTip(QStringLiteral("The label of the leaf whose branch roots the neighbour-joining tree "
                                             "(r and its record number without a labels file)"));
  form->addRow(fieldLabel(QStringLiteral("&Outgroup:"), m_outgroupField, dialog), m_outgroupField);

  m_negativeList = optionList(dialog, "negativeList",
                              {{QStringLiteral("Kept as computed"), QStringLiteral("keep")},
                               {QStringLiteral("Set to 0"), QStringLiteral("zero")}});
  m_negativeList->setToolTip(QStringLiteral("Neighbour joining may give a branch a negative length"));
  form->addRow(fieldLabel(QStringLiteral("&Negative lengths:"), m_negativeList, dialog), m_negativeList);

  m_replicatesField = new QLineEdit(QStringLiteral("1000"), dialog);
  m_replicatesField->setObjectName(QStringLiteral("replicatesField"));
  m_replicatesField->setToolTip(QStringLiteral("Replicates resampling the markers; the support of a node is the "
                                               "percentage whose tree has its clade (UPGMA) or split (neighbour "
                                               "joining). 0: no support"));
  form->addRow(fieldLabel(QStringLiteral("&Bootstrap replicates:"), m_replicatesField, dialog), m_replicatesField);

  m_seedField = new QLineEdit(QStringLiteral("1"), dialog);
  m_seedField->setObjectName(QStringLiteral("seedField"));
  m_seedField->setToolTip(QStringLiteral("The same seed gives the same support"));
  form->addRow(fieldLabel(QStringLiteral("&Seed:"), m_seedField, dialog), m_seedField);

  // The fields of one kind of leaves or of neighbour joining follow the
  // leaves and the method (fieldsEnabled, after a run).
  inputs << m_leavesList << m_measureList << m_populationDistanceList << m_ploidyList << m_methodList
         << m_outgroupField << m_negativeList << m_replicatesField << m_seedField;
  // These three lists decide which other fields count. They are connected only now, when every
  // widget that showMethodFields() touches exists, and the direct call below sets the first state,
  // since no signal has been handled yet.
  QObject::connect(m_methodList, &QComboBox::currentIndexChanged, dialog, [this] { showMethodFields(); });
  QObject::connect(m_leavesList, &QComboBox::currentIndexChanged, dialog, [this] { showMethodFields(); });
  QObject::connect(m_populationDistanceList, &QComboBox::currentIndexChanged, dialog, [this] { showMethodFields(); });
  showMethodFields();
  return m_dataSet.firstField();
}

// Enabling all inputs after a run also enables those that do not count for the current choices;
// this switches them off again.
void TreeForm::fieldsEnabled() { showMethodFields(); }

void TreeForm::showMethodFields() {
  // The method list is one of the inputs, and this method never switches it itself, so its state
  // tells whether the inputs are disabled for a run. A field that is switched below could not tell
  // that apart from a choice that makes it irrelevant.
  const bool idle = m_methodList->isEnabled();
  const bool joining = m_methodList->currentData().toString() == QLatin1String("nj");
  const bool populations = m_leavesList->currentData().toString() == QLatin1String("populations");
  const QString distance = m_populationDistanceList->currentData().toString();
  const bool phi = distance == QLatin1String("phi-pt");
  m_outgroupField->setEnabled(idle && joining);
  // Negative values come from neighbour joining, and from Phi_PT and Nei's 1978 distance.
  m_negativeList->setEnabled(idle && (joining || (populations && distance != QLatin1String("nei1972"))));
  // Individuals and fingerprints are compared by the measure directly. Populations need it only
  // for Phi_PT, while Nei's distances need the ploidy instead, so for populations exactly one of
  // the two lists is enabled.
  m_measureList->setEnabled(idle && (!populations || phi));
  m_populationDistanceList->setEnabled(idle && populations);
  m_ploidyList->setEnabled(idle && populations && !phi);
}

// Reads the fields in three steps: the options that are read whatever the choices, then those that
// depend on the leaves and the method, then the data set. The first refusal ends it, with the
// field it concerns, and m_results is replaced only when everything was accepted.
std::optional<AnalysisRunner::Job> TreeForm::prepareJob(Refusal& refusal) {
  jobs::TreeRequest request;
  // Every value as velmora-tree reads its option, so that a value is taken
  // or refused in the same words; the lists hold the options' words.
  const struct {
    QWidget* field;
    std::string text;
    // Each reader writes its own member of `request` through a captured reference and returns an
    // error text, which is empty when the value was taken. The common signature lets one loop
    // handle members of different types.
    std::function<std::string(const std::string&)> read;
  } options[] = {
      {m_leavesList, m_leavesList->currentData().toString().toStdString(),
       [&](const std::string& text) { return jobs::readTreeLeaves(text, request.leaves); }},
      {m_methodList, m_methodList->currentData().toString().toStdString(),
       [&](const std::string& text) { return jobs::readTreeMethod(text, request.method); }},
      {m_negativeList, m_negativeList->currentData().toString().toStdString(),
       [&](const std::string& text) { return jobs::readNegativeLengths(text, request.negative); }},
      {m_replicatesField, m_replicatesField->text().trimmed().toStdString(),
       [&](const std::string& text) { return jobs::readReplicates(text, request.replicates); }},
      {m_seedField, m_seedField->text().trimmed().toStdString(),
       [&](const std::string& text) { return jobs::readSeed(text, request.seed); }},
  };
  for (const auto& option : options) {
    if (std::string error = option.read(option.text); !error.empty()) {
      refusal = {QString::fromStdString(error), option.field};
      return std::nullopt;
    }
  }
  // The fields that count for these leaves and this method, as the dialog shows them.
  const bool populations = request.leaves == trees::LeafKind::populations;
  // `field` is set along with each reading below, so that an error always points at the list whose
  // word was read last.
  std::string error;
  QWidget* field = nullptr;
  const std::string measure = m_measureList->currentData().toString().toStdString();
  // The population distance is read first because it decides what is read next: phi-pt leads to
  // the measure, through a reader of its own, and Nei's distances lead to the ploidy. With
  // nei1978, for example, the measure list is not read at all and request.measure keeps its
  // initial value.
  if (populations) {
    error = jobs::readPopulationDistance(m_populationDistanceList->currentData().toString().toStdString(),
                                         request.populationDistance);
    field = m_populationDistanceList;
    if (error.empty() && request.populationDistance == trees::PopulationDistance::phiPT) {
      error = jobs::readPhiMeasure(measure, request.measure);
      field = m_measureList;
    } else if (error.empty()) {
      error = jobs::readTreePloidy(m_ploidyList->currentData().toString().toStdString(), request.ploidy);
      field = m_ploidyList;
    }
  } else {
    error = jobs::readTreeMeasure(measure, request.measure);
    field = m_measureList;
  }
  if (!error.empty()) {
    refusal = {QString::fromStdString(error), field};
    return std::nullopt;
  }
  // A disabled field still holds its text, so what does not count is kept out here. If "Set to 0"
  // was chosen for neighbour joining and the method then changed to UPGMA on individuals, the loop
  // above has read "zero", and this puts it back to keep. An outgroup left in its field is
  // likewise passed on only for neighbour joining. The condition has to stay the counterpart of
  // the one that enables the negative list in showMethodFields().
  if (request.method == trees::TreeMethod::neighbourJoining) {
    request.outgroup = m_outgroupField->text().trimmed().toStdString();
  } else if (!populations || request.populationDistance == trees::PopulationDistance::nei1972) {
    request.negative = trees::NegativeLengths::keep;
  }
  // The questions about the main window's document come last: nothing is
  // saved for a run that a field would refuse.
  const std::optional<jobs::DataSetSource> source = m_dataSet.read(m_dialog, refusal);
  if (!source) return std::nullopt;
  request.source = *source;

  // The job holds its own reference to the results and a copy of the request, so it needs neither
  // this function's locals nor the widgets while it runs. If m_results is replaced by a later job,
  // the earlier one still writes into its own object.
  auto results = m_results = std::make_shared<TreeResults>();
  return [request, results](const velmora::AnalysisControl& control) {
    // A labels file that cannot be read costs the names, not the tree.
    jobs::TreeRequest run = request;
    QString namesNote;
    if (!run.source.labelsPath.empty()) {
      try {
        // The names read here are dropped; the call only finds out whether the file can be read
        // before the tree job is given its path.
        Labels::read(run.source.labelsPath);
      } catch (const std::exception& error) {
        namesNote = QStringLiteral("The labels could not be read (%1); the leaves are named r and their record "
                                   "numbers, the populations by their numbers.")
                        .arg(QString::fromStdString(error.what()));
        // With an empty path the tree job goes ahead without a labels file, as the note says.
        run.source.labelsPath.clear();
      }
    }
    try {
      results->job = jobs::runTreeJob(run, control);
    } catch (const velmora::EngineError& error) {
      // The engine's error is reworded together with the data file's path and thrown on as a plain
      // runtime error; exceptions of other types leave the job unchanged.
      throw std::runtime_error(DataSetFields::failureText(run.source.dataFilePath, error).toStdString());
    }
    // Reached only when the tree was built. The report's own notes come first and the one about
    // the labels last, and the window shows them in that order.
    results->dataFilePath = run.source.dataFilePath;
    for (const std::string& note : results->job.report.notes) results->notes << QString::fromStdString(note);
    if (!namesNote.isEmpty()) results->notes << namesNote;
  };
}

void TreeForm::saveFields(QSettings& store) const {
  rememberFields(store, {m_leavesList, m_measureList, m_populationDistanceList, m_ploidyList, m_methodList,
                         m_negativeList, m_replicatesField, m_seedField});
}

void TreeForm::restoreFields(const QSettings& store) {
  recallFields(store, {m_leavesList, m_measureList, m_populationDistanceList, m_ploidyList, m_methodList,
                       m_negativeList, m_replicatesField, m_seedField});
  // Called once all lists hold their recalled choices, so the enabled fields match the final
  // combination and not one passed through on the way.
  showMethodFields();
}

QWidget* TreeForm::takeResultsWindow(QWidget* owner) {
  // Needs a job that was prepared and has ended since the last call: m_results is dereferenced
  // here and emptied below, and its contents are moved out of the object the job writes to.
  QWidget* window = new TreeResultsWindow(std::move(*m_results), m_context.programDirectory, owner);
  m_results.reset();
  return window;
}

}  // namespace velmora::ui
