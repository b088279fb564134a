// SPDX-License-Identifier: GPL-3.0-or-later
// The data-set fields of the Analysis dialogs that read the data file.
#include "ui/analysis/data_set_fields.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <utility>

#include "prep/messages.h"
#include "ui/analysis/field_label.h"
#include "ui/platform/file_paths.h"
#include "ui/prep/next_step_text.h"

namespace velmora::ui {

namespace {

// Returns a field that shows a value the dialog does not edit: read-only, yet
// reached by Tab, so that a screen reader reads it with its label.
QLineEdit* shownValue(const char* name, QWidget* parent) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(QLatin1String(name));
  field->setReadOnly(true);
  field->setMinimumWidth(360);
  return field;
}

}  // namespace

// The connection is bound to the dialog, but its lambda holds `this`: left connected, the next
// focus change would call refresh() on a destroyed object. If add() was never called, the
// connection is empty and this does nothing.
DataSetFields::~DataSetFields() { QObject::disconnect(m_refreshOnActivation); }

void DataSetFields::add(QWidget* dialog, QFormLayout* form, const AnalysisForm::Context& context,
                        QList<QWidget*>& inputs) {
  // The address is kept, not a copy, because refresh() and read() call the context's functions
  // each time for the current state.
  m_context = &context;
  m_dataFileField = shownValue("dataFileField", dialog);
  m_dataFileField->setToolTip(QStringLiteral("The data set of the main window: the file it was loaded from or "
                                             "saved to (File > Open Data File, Save As...)"));
  form->addRow(fieldLabel(QStringLiteral("Data &file:"), m_dataFileField, dialog), m_dataFileField);

  m_levelsList = new QComboBox(dialog);
  m_levelsList->setObjectName(QStringLiteral("levelsList"));
  m_levelsList->addItems({QStringLiteral("2: population and states"),
                          QStringLiteral("3: region, population and states")});
  // The index carries the meaning: twoLevels() reads 0 as two levels, so the order of the items
  // above must stay in step with both places.
  m_levelsList->setCurrentIndex(context.twoLevelAnalysis ? 0 : 1);
  m_levelsList->setToolTip(QStringLiteral("What each record line of the data file holds before its states"));
  form->addRow(fieldLabel(QStringLiteral("Le&vels:"), m_levelsList, dialog), m_levelsList);

  m_missingDataField = shownValue("missingDataField", dialog);
  m_missingDataField->setToolTip(QStringLiteral("Make files > Missing Data... chooses what the analyses and the "
                                                "runs do with states that could not be scored"));
  form->addRow(fieldLabel(QStringLiteral("&Missing data:"), m_missingDataField, dialog), m_missingDataField);
  inputs << m_levelsList;

  // The main window stays usable beside the dialog: what it holds may change meanwhile.
  m_refreshOnActivation =
      QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, dialog, [this, dialog](QWindow* window) {
        // The window is null when the focus leaves the program. The dialog's handle is looked up
        // at each change, since a widget may get its native window only when it is shown.
        if (window != nullptr && window == dialog->windowHandle()) refresh();
      });
  refresh();
}

QWidget* DataSetFields::firstField() const { return m_levelsList; }

bool DataSetFields::twoLevels() const { return m_levelsList->currentIndex() == 0; }

void DataSetFields::refresh() {
  // Without a dataSet function the fields show a default DocumentDataSet instead of failing.
  const AnalysisForm::DocumentDataSet dataSet =
      m_context->dataSet ? m_context->dataSet() : AnalysisForm::DocumentDataSet();
  QString text;
  // The first case that holds wins, so the order matters. A file too large for the editor is
  // tested before the empty editor, as in read(), because its data comes from the file whatever
  // the editor holds.
  if (dataSet.tooLarge) {
    text = QStringLiteral("%1 (too large for the editor; read from the file)").arg(dataSet.dataFilePath);
  } else if (dataSet.editorEmpty) {
    text = QStringLiteral("None: load or enter a data set in the main window");
  } else if (!dataSet.belongsToFile) {
    text = QStringLiteral("The editor's text, not saved yet: OK asks where to save it");
  } else if (dataSet.modified) {
    text = QStringLiteral("%1 (the editor holds unsaved changes)").arg(dataSet.dataFilePath);
  } else {
    text = dataSet.dataFilePath;
  }
  // Wide enough for the whole text where the screen allows: it is read, not edited.
  for (const auto& [field, shown] : {std::pair{m_dataFileField, text},
                                     std::pair{m_missingDataField, missingDataText(dataSet.missingData)}}) {
    field->setText(shown);
    // setText() leaves the cursor at the end, which would scroll a long path to its tail; position
    // 0 shows its beginning.
    field->setCursorPosition(0);
    // The 24 pixels leave room around the text. A text 500 pixels wide asks for 524; one of 200
    // gets the lower bound of 360, and one of 900 the upper bound of 720 and scrolls.
    const int wanted = field->fontMetrics().horizontalAdvance(shown) + 24;
    field->setMinimumWidth(std::clamp(wanted, 360, 720));
  }
}

QString DataSetFields::missingDataText(const MissingDataChoice& choice) {
  // The two limits mean nothing without a code that marks a state as missing, so they are not
  // mentioned.
  if (!choice.code) return QStringLiteral("None: no missing-value code");
  QString text = QStringLiteral("Code %1: markers with more than %2 % missing left out")
                     .arg(*choice.code)
                     .arg(QString::fromStdString(missingPercentText(choice.maxMissingPerMarker)));
  // No individual can miss more than 100 %, so at 100 this step leaves nobody out and the text
  // omits it.
  if (choice.maxMissingPerIndividual < 100) {
    text += QStringLiteral(", then individuals with more than %1 %")
                .arg(QString::fromStdString(missingPercentText(choice.maxMissingPerIndividual)));
  }
  return text;
}

// The steps run from the cheapest to the most intrusive: refuse when there is no data set, let the
// main window ask its questions, then take the state those answers left. Each return of nothing
// sets `refusal` first.
std::optional<jobs::DataSetSource> DataSetFields::read(QWidget* dialog, AnalysisForm::Refusal& refusal) {
  if (!m_context->dataSet) {
    refusal = {QString::fromUtf8(messages::noDataSet), m_dataFileField};
    return std::nullopt;
  }
  const AnalysisForm::DocumentDataSet before = m_context->dataSet();
  // An empty editor is no obstacle when the file is too large for it, since the data is then read
  // from the file.
  if (!before.tooLarge && before.editorEmpty) {
    refusal = {QString::fromUtf8(messages::noDataSet), m_dataFileField};
    return std::nullopt;
  }
  // On false the refusal carries neither a message nor a field. The fields are refreshed all the
  // same, as the document may have changed before the call returned.
  if (m_context->readyDataFile && !m_context->readyDataFile(dialog)) {
    refresh();
    refusal = {QString(), nullptr};
    return std::nullopt;
  }
  // Saving may have named the file, and with it its labels.
  refresh();
  // Asked for again, not taken from `before`: a save just made can have changed the path, and the
  // job must read the file that now holds the data.
  const AnalysisForm::DocumentDataSet dataSet = m_context->dataSet();
  jobs::DataSetSource source;
  source.dataFilePath = filePath(dataSet.dataFilePath);
  source.twoLevelAnalysis = twoLevels();
  source.missingData = dataSet.missingData;
  source.labelsPath = filePath(dataSet.labelsFilePath);
  return source;
}

// Uses no widget and no member: DiversityForm calls it inside its job, which normally runs on the
// worker thread.
QString DataSetFields::failureText(const std::string& path, const EngineError& error) {
  QString text = QStringLiteral("%1: %2: %3")
                     .arg(displayPath(path), QString::fromUtf8(errorKindName(error.kind())),
                          displayPath(error.where()));
  // The dialog asks for the levels itself.
  const QString next = nextStepText(error.nextStep(), QStringLiteral("choose %1 levels."));
  // With no advice to give, the message stays a single line.
  if (!next.isEmpty()) text += QLatin1Char('\n') + next;
  return text;
}

}  // namespace velmora::ui
