// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/analysis/run_files_fields.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <exception>

#include "base/file_error.h"
#include "ui/analysis/field_label.h"
#include "ui/analysis/file_row.h"
#include "ui/platform/file_paths.h"
#include "ui/platform/remembered_fields.h"

namespace velmora::ui {

// Builds the three rows and keeps their line edits in the members, so it has to run before
// firstField(), read(), save(), restore(), check() or a click on Browse can use them. From then on
// the fields' text is the only state: read() turns it into paths, check() reads the files at those
// paths, and a failure is traced back to one of the three fields.
void RunFilesFields::add(QWidget* dialog, QFormLayout* form, const RunFiles& files, QList<QWidget*>& inputs) {
  auto addRunFileRow = [&](const char* name, const QString& label, const std::string& text, const QString& filter,
                           bool populationFile) {
    const FileRow row = addFileRow(dialog, form, name, label, inputs);
    row.field->setText(displayPath(text));
    // The handler runs long after add() has returned, so the field, the filter and the flag are
    // captured by value. `this` is captured too, so this object has to live as long as the button
    // can be clicked.
    QObject::connect(row.browse, &QPushButton::clicked, dialog, [this, dialog, field = row.field, filter, populationFile] {
      browse(dialog, field, filter, populationFile);
    });
    return row.field;
  };
  m_distanceField = addRunFileRow("distance", QStringLiteral("&Distance file:"), files.distance,
                               QStringLiteral("Distance Files (*.dis)|*.dis|All Files (*.*)|*.*"), false);
  m_groupField = addRunFileRow("group", QStringLiteral("&Group file:"), files.group,
                            QStringLiteral("Group Files (*.grp)|*.grp|All Files (*.*)|*.*"), false);
  m_populationField = addRunFileRow("population", QStringLiteral("P&opulation files:"), files.populationBase,
                                 QStringLiteral("Population Files (*.pop)|*.pop|All Files (*.*)|*.*"), true);
  m_populationField->setToolTip(QStringLiteral("The path of the population files without their numbers and "
                                               "\".pop\": dir/pop for dir/pop1.pop, dir/pop2.pop, ..."));
}

QWidget* RunFilesFields::firstField() const { return m_distanceField; }

void RunFilesFields::browse(QWidget* dialog, QLineEdit* field, const QString& filter, bool populationFile) {
  // One dialog object serves all three rows, so the filter of the row clicked is set on every
  // call; otherwise the last row's file types would still be there.
  m_fileDialog.setFilter(filter);
  m_fileDialog.setFilterIndex(1);
  const std::optional<QString> path = m_fileDialog.showOpen(dialog);
  if (!path) return;
  field->setText(populationFile ? populationBaseOf(*path) : *path);
  field->setFocus();
}

QString RunFilesFields::populationBaseOf(const QString& chosen) const {
  // The base is decided as the analyses decide it, by the group file's
  // populations when it can be read; a choice that fits no base stays as it
  // is, and OK says why.
  int32_t populations = 0;
  // A group file that is not named yet, or cannot be read, leaves the count at 0, because the
  // files may be chosen in any order. The base is then still sought, with 0 as the count.
  try {
    populations = amova::readGroupFile(filePath(m_groupField->text())).populationTotal;
  } catch (const std::exception&) {
  }
  try {
    return displayPath(populationBaseFor(filePath(chosen), populations));
  } catch (const std::exception&) {
    return chosen;
  }
}

std::optional<RunFiles> RunFilesFields::read(const QString& labelsPath, AnalysisForm::Refusal& refusal) const {
  const struct {
    QLineEdit* field;
    const char* message;
  } named[] = {{m_distanceField, "Name the distance file."},
               {m_groupField, "Name the group file."},
               {m_populationField, "Name the population files (their path without the numbers and \".pop\")."}};
  // The first empty field in the order of the rows gives the refusal, and blanks alone count as
  // empty.
  for (const auto& entry : named) {
    if (entry.field->text().trimmed().isEmpty()) {
      refusal = {QString::fromUtf8(entry.message), entry.field};
      return std::nullopt;
    }
  }
  return RunFiles{filePath(m_distanceField->text()), filePath(m_groupField->text()),
                  filePath(m_populationField->text()), filePath(labelsPath)};
}

void RunFilesFields::save(QSettings& store) const {
  rememberFields(store, {m_distanceField, m_groupField, m_populationField});
}

void RunFilesFields::restore(const QSettings& store, const RunFiles& lastRun) {
  // The distance path alone tells whether there was a run: read() lets no run through with one of
  // its three fields empty.
  if (!lastRun.distance.empty()) return;
  recallFields(store, {m_distanceField, m_groupField, m_populationField});
}

std::optional<amova::AmovaDesign> RunFilesFields::check(const RunFiles& files, AnalysisForm::Refusal& refusal) const {
  try {
    return amova::checkAmovaFiles(files.distance, files.group, files.populationBase);
  } catch (const velmora::FileError& error) {
    // The error is matched by its path. One that is neither the distance nor the group file, such
    // as dir/pop2.pop for the base dir/pop, is put down to the population field, whose text is
    // only a prefix and would never equal it.
    QWidget* field = m_populationField;
    if (error.path() == files.distance) field = m_distanceField;
    if (error.path() == files.group) field = m_groupField;
    refusal = {QString::fromUtf8(error.what()), field};
  } catch (const std::exception& error) {
    // An error of another kind carries no path to match, so the refusal points at the first field.
    refusal = {AnalysisRunner::failureMessage(error), m_distanceField};
  }
  return std::nullopt;
}

}  // namespace velmora::ui
