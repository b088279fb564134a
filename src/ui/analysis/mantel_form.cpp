// SPDX-License-Identifier: GPL-3.0-or-later
// The Mantel test dialog's fields and its job.
#include "ui/analysis/mantel_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <exception>
#include <functional>

#include "analysis/jobs/mantel_job.h"
#include "analysis/jobs/mantel_options.h"
#include "analysis/jobs/option_rules.h"
#include "analysis/jobs/run_names.h"
#include "analysis/mantel/coordinates.h"
#include "analysis/mantel/individual_distances.h"
#include "analysis/mantel/matrix_file.h"
#include "analysis/mantel/population_distances.h"
#include "base/file_error.h"
#include "ui/analysis/field_label.h"
#include "ui/analysis/option_list.h"
#include "ui/analysis/mantel_results_window.h"
#include "ui/help/help_viewer.h"
#include "ui/platform/file_paths.h"
#include "ui/platform/remembered_fields.h"

namespace velmora::ui {

namespace {

// The genetic list's entry of a matrix file: no --genetic word, --genetic-matrix instead.
const QString matrixWord = QStringLiteral("matrix");

// Pairs of a text for the user and its pattern, with bars between them.
const QString csvFilter = QStringLiteral("CSV Files (*.csv)|*.csv|All Files (*.*)|*.*");

}  // namespace

MantelForm::MantelForm(Context context) : m_context(std::move(context)) {}

QString MantelForm::title() const { return QStringLiteral("Mantel Test"); }

QString MantelForm::objectName() const { return QStringLiteral("mantelDialog"); }

const char* MantelForm::helpKeyword() const { return mantelWindowKeyword; }

// Adds the Browse action to the shared row. The ui:: is needed in the call, since this method
// hides the free function of the same name.
FileRow MantelForm::addFileRow(QWidget* dialog, QFormLayout* form, const char* name, const QString& label,
                               const QString& filter, QList<QWidget*>& inputs) {
  const FileRow row = ui::addFileRow(dialog, form, name, label, inputs);
  // Field and filter are captured by copy, as `row` and the parameters end with this call. The
  // dialog is the connection's context, so the connection ends with it. All rows share
  // m_fileDialog, hence the filter is set anew at each click. When no file is chosen the field
  // keeps its text.
  QObject::connect(row.browse, &QPushButton::clicked, dialog, [this, dialog, field = row.field, filter] {
    m_fileDialog.setFilter(filter);
    m_fileDialog.setFilterIndex(1);
    if (const std::optional<QString> path = m_fileDialog.showOpen(dialog)) {
      field->setText(*path);
      field->setFocus();
    }
  });
  return row;
}

// Builds the rows from top to bottom, connects the two lists that govern other fields, and sets
// what is enabled at the start. The widgets belong to the dialog, the form just keeps pointers to
// them. The field returned is the first one of the run's files.
QWidget* MantelForm::addFields(QWidget* dialog, QFormLayout* form, QList<QWidget*>& inputs) {
  m_files.add(dialog, form, m_context.files, inputs);
  m_coordinates = addFileRow(dialog, form, "coordinates", QStringLiteral("Coo&rdinates file:"), csvFilter, inputs);
  m_coordinates.field->setToolTip(QStringLiteral("A CSV table with a header: population,latitude,longitude (or "
                                                 "population_name, or record for individuals), in decimal "
                                                 "degrees; x,y for planar distances"));

  // Each entry pairs the text shown with the word stored as its data. prepareJob hands that word
  // to the option's reader, and individualLevel and levelChosen compare with it, so the text may
  // be reworded freely but the word may not.
  m_levelList = optionList(dialog, "levelList",
                           {{QStringLiteral("Populations"), QStringLiteral("population")},
                            {QStringLiteral("Single individuals"), QStringLiteral("individual")}});
  form->addRow(fieldLabel(QStringLiteral("&Level:"), m_levelList, dialog), m_levelList);
  m_individuals = addFileRow(dialog, form, "individuals", QStringLiteral("&Individuals file:"), csvFilter, inputs);
  // The hint depends on whether this session holds an individuals table: with one the field may
  // stay empty, without one a file is asked for.
  m_individuals.field->setPlaceholderText(m_context.individualsTable.empty()
                                              ? QStringLiteral("the run's individuals file (velmora-prep --individuals-file)")
                                              : QStringLiteral("empty: the individuals of this session's run"));
  m_individuals.field->setToolTip(QStringLiteral("Who is who in the run: each record's population and fingerprint. "
                                                 "For the run made by Make files in this session it may stay empty."));

  // The first three words are those the genetic option reads. The last, matrixWord, is the form's
  // own and must not reach that reader; prepareJob leaves the list out when it is chosen.
  m_geneticList =
      optionList(dialog, "geneticList",
                 {{QStringLiteral("Pairwise \u03a6_PT"), QStringLiteral("phi-pt")},
                  {QStringLiteral("Linearized \u03a6_PT / (1 \u2212 \u03a6_PT) (Rousset 1997)"), QStringLiteral("linearized")},
                  {QStringLiteral("The distance file's, between individuals"), QStringLiteral("distance")},
                  {QStringLiteral("A matrix file of your own"), matrixWord}});
  form->addRow(fieldLabel(QStringLiteral("Ge&netic distances:"), m_geneticList, dialog), m_geneticList);
  m_geneticMatrix = addFileRow(dialog, form, "geneticMatrix", QStringLiteral("Genetic &matrix:"), csvFilter, inputs);
  m_geneticMatrix.field->setToolTip(QStringLiteral("A square CSV matrix as R's write.csv(as.matrix(d)) writes it: "
                                                   "the populations' numbers or names (record numbers for "
                                                   "individuals) as the first row and column"));

  m_geographyList = optionList(
      dialog, "geographyList",
      {{QStringLiteral("Kilometres along the great circle"), QStringLiteral("km")},
       {QStringLiteral("ln(km)"), QStringLiteral("log-km")},
       {QStringLiteral("Planar: the Euclidean distance of x and y"), QStringLiteral("planar")}});
  m_geographyList->setToolTip(QStringLiteral("Great-circle km by the haversine formula on a sphere of radius "
                                             "6371.0088 km, the mean Earth radius"));
  form->addRow(fieldLabel(QStringLiteral("Geogr&aphic distances:"), m_geographyList, dialog), m_geographyList);
  m_methodList = optionList(dialog, "methodList",
                            {{QStringLiteral("Pearson's r of the values"), QStringLiteral("pearson")},
                             {QStringLiteral("Spearman's r of the ranks"), QStringLiteral("spearman")}});
  form->addRow(fieldLabel(QStringLiteral("Me&thod:"), m_methodList, dialog), m_methodList);
  m_control = addFileRow(dialog, form, "control", QStringLiteral("Control matri&x:"), csvFilter, inputs);
  m_control.field->setPlaceholderText(QStringLiteral("empty: a simple test; a matrix: the partial Mantel test"));

  m_cloneCorrectBox = new QCheckBox(QStringLiteral("Count every distinct fingerprint once in each population"), dialog);
  m_cloneCorrectBox->setObjectName(QStringLiteral("cloneCorrectBox"));
  form->addRow(fieldLabel(QStringLiteral("Clon&e correction:"), m_cloneCorrectBox, dialog), m_cloneCorrectBox);
  m_correctionList = optionList(dialog, "correctionList",
                                {{QStringLiteral("None"), QStringLiteral("none")},
                                 {QStringLiteral("Cailliez"), QStringLiteral("cailliez")},
                                 {QStringLiteral("Lingoes"), QStringLiteral("lingoes")}});
  m_correctionList->setToolTip(QStringLiteral("Makes the distances Euclidean before \u03a6_PT (up to 5000 "
                                              "fingerprints)"));
  form->addRow(fieldLabel(QStringLiteral("Non-Eu&clidean distances:"), m_correctionList, dialog), m_correctionList);
  // A text field without a validator: the option's reader in prepareJob judges what is typed, and
  // its message is what the user sees. The same holds for the seed.
  m_permutationsField = new QLineEdit(QStringLiteral("9999"), dialog);
  m_permutationsField->setObjectName(QStringLiteral("permutationsField"));
  form->addRow(fieldLabel(QStringLiteral("&Permutations:"), m_permutationsField, dialog), m_permutationsField);
  m_seedField = new QLineEdit(QStringLiteral("1"), dialog);
  m_seedField->setObjectName(QStringLiteral("seedField"));
  m_seedField->setToolTip(QStringLiteral("The same seed gives the same p-value"));
  form->addRow(fieldLabel(QStringLiteral("&Seed:"), m_seedField, dialog), m_seedField);
  // The file rows have put their own widgets into `inputs` already; the rest follow here, so a new
  // field has to be added to this list too.
  inputs << m_levelList << m_geneticList << m_geographyList << m_methodList << m_cloneCorrectBox << m_correctionList
         << m_permutationsField << m_seedField;

  // Connected once all the widgets exist, since both handlers touch fields from several rows. A
  // change of level may change the genetic list as well, which runs fieldsEnabled twice with the
  // same outcome.
  QObject::connect(m_levelList, &QComboBox::currentIndexChanged, dialog, [this] { levelChosen(); });
  QObject::connect(m_geneticList, &QComboBox::currentIndexChanged, dialog, [this] { fieldsEnabled(); });
  fieldsEnabled();
  return m_files.firstField();
}

// Compares the stored word, not the position or the text, so entries can be moved or reworded.
bool MantelForm::fromMatrix() const { return m_geneticList->currentData().toString() == matrixWord; }

bool MantelForm::individualLevel() const { return m_levelList->currentData().toString() == QLatin1String("individual"); }

// Keeps the genetic distances fit for the level: the two made from Φ_PT go with populations, the
// distance file's with individuals, and a matrix file with both. Changing from populations with
// "linearized" to individuals gives "distance"; changing back gives "phi-pt", as the earlier
// choice is not kept.
void MantelForm::levelChosen() {
  const QString genetic = m_geneticList->currentData().toString();
  if (individualLevel() && (genetic == QLatin1String("phi-pt") || genetic == QLatin1String("linearized"))) {
    m_geneticList->setCurrentIndex(m_geneticList->findData(QStringLiteral("distance")));
  } else if (!individualLevel() && genetic == QLatin1String("distance")) {
    m_geneticList->setCurrentIndex(m_geneticList->findData(QStringLiteral("phi-pt")));
  }
  fieldsEnabled();
}

void MantelForm::fieldsEnabled() {
  // Only what the choices made read; during a run the dialog disables every field.
  if (!m_levelList->isEnabled()) return;
  // The individuals file counts at the level of individuals alone, the matrix file with the matrix
  // entry alone. Clone correction and the correction for non-Euclidean distances need populations
  // and no matrix. A field that is disabled keeps its content, so prepareJob must not take it from
  // there unasked.
  const bool individual = individualLevel();
  const bool matrix = fromMatrix();
  m_individuals.field->setEnabled(individual);
  m_individuals.browse->setEnabled(individual);
  m_geneticMatrix.field->setEnabled(matrix);
  m_geneticMatrix.browse->setEnabled(matrix);
  m_cloneCorrectBox->setEnabled(!individual && !matrix);
  m_correctionList->setEnabled(!individual && !matrix);
}

// Goes from cheap to costly: the run's paths, the options one by one, the rules on the request as
// a whole, then the files themselves. The first failure puts its message and the field to blame
// into `refusal` and ends with no job. Otherwise the job returned holds all it needs.
std::optional<AnalysisRunner::Job> MantelForm::prepareJob(Refusal& refusal) {
  const std::optional<RunFiles> files = m_files.read(m_context.labelsFilePath, refusal);
  if (!files) return std::nullopt;
  jobs::MantelRequest request;
  request.input.files = *files;
  request.namesMayFail = true;

  // Every value as velmora-mantel reads its option, so that a value is
  // taken or refused in the same words; the lists hold the options' words.
  const bool matrix = fromMatrix();
  // One row per option: the field to blame, whether it is read at all, its text, and a reader that
  // stores the value in `request` and returns an error, empty when the value is taken. The matrix
  // entry and a disabled correction are not read, so `request` keeps its defaults there.
  const struct {
    QWidget* field;
    bool read;
    std::string text;
    std::function<std::string(const std::string&)> reader;
  } options[] = {
      {m_levelList, true, m_levelList->currentData().toString().toStdString(),
       [&](const std::string& text) { return jobs::readMantelLevel(text, request.level); }},
      {m_geneticList, !matrix, m_geneticList->currentData().toString().toStdString(),
       [&](const std::string& text) { return jobs::readGeneticDistance(text, request.genetic); }},
      {m_geographyList, true, m_geographyList->currentData().toString().toStdString(),
       [&](const std::string& text) { return jobs::readGeography(text, request.geography); }},
      {m_methodList, true, m_methodList->currentData().toString().toStdString(),
       [&](const std::string& text) { return jobs::readMantelMethod(text, request.method); }},
      {m_correctionList, m_correctionList->isEnabled(), m_correctionList->currentData().toString().toStdString(),
       [&](const std::string& text) { return jobs::readCorrection(text, request.correction); }},
      {m_permutationsField, true, m_permutationsField->text().trimmed().toStdString(),
       [&](const std::string& text) { return jobs::readPermutations(text, request.permutations); }},
      {m_seedField, true, m_seedField->text().trimmed().toStdString(),
       [&](const std::string& text) { return jobs::readSeed(text, request.seed); }},
  };
  // The table's order decides which error is reported when several values are wrong.
  for (const auto& option : options) {
    if (!option.read) continue;
    if (std::string error = option.reader(option.text); !error.empty()) {
      refusal = {QString::fromStdString(error), option.field};
      return std::nullopt;
    }
  }
  // Known from here on, as the loop above has filled in the level.
  const bool individual = request.level == mantel::Level::individual;
  // As velmora-mantel takes a matrix: the level's own distances give way to it.
  if (matrix) request.genetic = individual ? mantel::GeneticSource::distance : mantel::GeneticSource::phiPT;
  // The box can still be checked while it is disabled, for instance after a change to individuals,
  // so both states are asked.
  request.cloneCorrect = m_cloneCorrectBox->isEnabled() && m_cloneCorrectBox->isChecked();
  auto pathOf = [](const QLineEdit* field) { return filePath(field->text().trimmed()); };
  request.coordinatesPath = pathOf(m_coordinates.field);
  // Taken at the level of individuals alone, so a path left in the disabled field has no effect on
  // a test of populations.
  if (individual) request.individualsPath = pathOf(m_individuals.field);
  request.controlPath = pathOf(m_control.field);
  if (matrix) {
    request.geneticMatrixPath = pathOf(m_geneticMatrix.field);
    // Asked here because an empty path in the request would look as if no matrix had been chosen.
    if (request.geneticMatrixPath.empty()) {
      refusal = {QStringLiteral("--genetic-matrix needs a file"), m_geneticMatrix.field};
      return std::nullopt;
    }
  }
  // An individuals file named comes first.
  if (individual && request.individualsPath.empty()) request.heldIndividuals = m_context.heldIndividualsFor(*files);
  // The rules that tie several options together. Their message names an option, which is turned
  // into a field: the coordinates by default, and a later match overrides an earlier one, so a
  // message with both --individuals and --genetic leads to the genetic list. The last two count at
  // the start of the message alone. Reworded messages need a look at these tests.
  if (const std::string error = jobs::mantelRequestRefusal(request); !error.empty()) {
    QWidget* field = m_coordinates.field;
    if (error.find("--individuals") != std::string::npos) field = m_individuals.field;
    if (error.find("--genetic") != std::string::npos) field = m_geneticList;
    if (error.rfind("--clone-correct", 0) == 0) field = m_cloneCorrectBox;
    if (error.rfind("--correction", 0) == 0) field = m_correctionList;
    refusal = {QString::fromStdString(error), field};
    return std::nullopt;
  }

  // The run's small files and the distance file's header, then the files of
  // the test, each as the job will read it and checked to fit the run: a
  // population without a place, an individuals file of another run.
  const std::optional<amova::AmovaDesign> design = m_files.check(*files, refusal);
  if (!design) return std::nullopt;
  // Has to follow the check of the run's files, since the limit is on the number of fingerprints
  // and the design is what supplies it.
  const std::string correctionRefusal = amova::correctionRefusal(request.correction, design->fingerprintCount);
  if (!correctionRefusal.empty()) {
    refusal = {QString::fromStdString(correctionRefusal), m_correctionList};
    return std::nullopt;
  }
  // The field whose file is being worked on. It is moved on before each step below, so that an
  // exception can be laid to the right field; a new step needs its own assignment.
  QWidget* reading = m_coordinates.field;
  try {
    const mantel::CoordinatesFile coordinates =
        mantel::readCoordinatesFile(request.coordinatesPath, request.geography == mantel::Geography::planar);
    std::optional<mantel::MatrixFile> geneticMatrix, controlMatrix;
    reading = m_geneticMatrix.field;
    if (matrix) geneticMatrix = mantel::readMatrixFile(request.geneticMatrixPath);
    reading = m_control.field;
    if (!request.controlPath.empty()) controlMatrix = mantel::readMatrixFile(request.controlPath);
    reading = m_individuals.field;
    jobs::RunAnalysisNotes notes;
    // Individuals held from this session's run are used when no file was named; in any other case
    // the names come from the run and the path, which is not filled in for populations.
    const jobs::RunNames names =
        individual && request.heldIndividuals
            ? jobs::namesOfHeldRun(request.input, true, *request.heldIndividuals, notes)
            : jobs::namesOfRun(request.input, true, request.individualsPath, notes);
    // What the test compares, individuals or populations. The coordinates and the matrices are
    // matched against these items below.
    mantel::MantelItems items;
    if (individual) {
      items = mantel::individualsOfRun(names.individuals,
                                       request.heldIndividuals ? std::string("the run's individuals")
                                                               : request.individualsPath,
                                       names.populations)
                  .items;
    } else {
      items = mantel::populationsOf(*design, names.populations);
    }
    // Collects what the checks have to say, which is not used here. Their return values are
    // dropped too: the calls are made for the exceptions they throw when a file does not fit the
    // run.
    std::vector<std::string> ignored;
    reading = m_coordinates.field;
    mantel::placesOf(coordinates, items, ignored);
    reading = m_geneticMatrix.field;
    if (geneticMatrix) mantel::pairsOf(*geneticMatrix, items, ignored);
    reading = m_control.field;
    if (controlMatrix) mantel::pairsOf(*controlMatrix, items, ignored);
  } catch (const velmora::FileError& error) {
    // The field of the file at fault, by its path where the message names one.
    QWidget* field = reading;
    // Pairs each path with its field. It corrects `reading` where a step touches more than one
    // file, as the reading of the names does.
    const std::pair<const std::string*, QWidget*> named[] = {{&request.coordinatesPath, m_coordinates.field},
                                                             {&request.individualsPath, m_individuals.field},
                                                             {&request.geneticMatrixPath, m_geneticMatrix.field},
                                                             {&request.controlPath, m_control.field}};
    // Empty paths are passed over, so an error without a path cannot match a field left blank. A
    // path that is none of the four, such as one of the run's own files, leaves the field at
    // `reading`.
    for (const auto& [path, pathField] : named)
      if (!path->empty() && error.path() == *path) field = pathField;
    refusal = {QString::fromUtf8(error.what()), field};
    return std::nullopt;
  } catch (const std::exception& error) {
    // Errors that carry no path can be laid to the step alone.
    refusal = {AnalysisRunner::failureMessage(error), reading};
    return std::nullopt;
  }

  // Keeps no more permuted values than the histogram's limit, however many permutations are run;
  // with fewer permutations than that, all of them are kept.
  request.keptPermutedValues = std::min(request.permutations, histogramValueLimit);
  // Each job gets a new object, held by the form and by the job together. The job fills it and
  // takeResultsWindow empties it, and a job prepared earlier cannot write into the results of a
  // later one.
  auto results = m_results = std::make_shared<MantelResults>();
  // Captures the request and the results by copy and touches neither the form nor its widgets, so
  // fields changed after this point do not affect the run.
  return [request, results](const velmora::AnalysisControl& control) {
    jobs::MantelJobResults job = jobs::runMantelJob(request, control);
    // Must come before the report is moved out below, as it reads the population names from it.
    results->common = resultsCommonOf(request.input.files, job.report.items.populationNames, job.notes);
    results->report = std::move(job.report);
    results->reportText = std::move(job.reportText);
  };
}

// To be called once, after the job has finished: it moves the results into the window and lets go
// of them, so a second call would find a null pointer until prepareJob has made new ones. The
// window gets `owner` as its parent.
QWidget* MantelForm::takeResultsWindow(QWidget* owner) {
  QWidget* window = new MantelResultsWindow(std::move(*m_results), m_context.programDirectory, owner);
  m_results.reset();
  return window;
}

// The list matches the one in restoreFields; a field added to one belongs in the other as well.
// Disabled fields are stored too, so their content is there again when a choice enables them.
void MantelForm::saveFields(QSettings& store) const {
  m_files.save(store);
  rememberFields(store, {m_coordinates.field, m_levelList, m_individuals.field, m_geneticList, m_geneticMatrix.field,
                         m_geographyList, m_methodList, m_control.field, m_cloneCorrectBox, m_correctionList,
                         m_permutationsField, m_seedField});
}

void MantelForm::restoreFields(const QSettings& store) {
  m_files.restore(store, m_context.files);
  // The level before the genetic distances, which its choice would change.
  recallFields(store, {m_coordinates.field, m_levelList, m_individuals.field, m_geneticList, m_geneticMatrix.field,
                       m_geographyList, m_methodList, m_control.field, m_cloneCorrectBox, m_correctionList,
                       m_permutationsField, m_seedField});
  // Needed even though the lists have handlers: a list set to the entry it already shows sends no
  // signal, so the enabled state is worked out once more from the final choices.
  fieldsEnabled();
}

}  // namespace velmora::ui
