// SPDX-License-Identifier: GPL-3.0-or-later
// What one kind of analysis puts into the Analysis dialog: its fields, the
// job they ask for, and the results window of a job that ran to its end.
// The dialog around it (AnalysisDialog) is the same for every kind: OK,
// Cancel, Help, the stage and the progress bar, the run off the window's
// thread, and the memory of the fields from one opening to the next.
#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "prep/missing_data.h"
#include "runfiles/individuals_file.h"
#include "ui/analysis/analysis_results.h"
#include "ui/analysis/analysis_runner.h"

class QFormLayout;
class QSettings;
class QWidget;

namespace velmora::ui {

class AnalysisForm {
 public:
  // The main window's data set as it stands, for the analyses that read
  // the data file itself rather than the files of a run.
  struct DocumentDataSet {
    QString dataFilePath;        // the file a run reads ("Untitled" after New)
    bool belongsToFile = false;  // the editor's text was loaded from or saved to dataFilePath
    bool tooLarge = false;       // dataFilePath did not fit into the editor, which holds none of it
    bool editorEmpty = true;
    bool modified = false;  // the editor holds changes that are not saved
    MissingDataChoice missingData;
    QString labelsFilePath;  // the names beside the data file; empty: none
  };

  // What the forms need of the program around the dialog.
  struct Context {
    RunFiles files;            // the file fields' first text (the last run's files)
    QString labelsFilePath;    // names for the results windows; empty: numbers
    QString programDirectory;  // where the help file is
    int threadCount = 0;       // of the analysis; 0: every core
    // The individuals file of the run of `files` (velmora-prep
    // --individuals-file's bytes): who is who in that run; empty: not known.
    std::string individualsTable;
    // The data-set forms: the levels first offered, the main window's data set
    // as it stands when asked (the dialog is not modal, so it may change), and
    // the step before a run reads the data file, asked over `over`: a text of
    // no file yet is saved first, unsaved changes get Start's question; false
    // when the analysis must not go on. Empty: no data set, nothing to ask.
    bool twoLevelAnalysis = true;
    std::function<DocumentDataSet()> dataSet;
    std::function<bool(QWidget* over)> readyDataFile;

    // Returns who is who in the run of `runFiles`: known for the session's
    // last run alone, and only while the fields name its files; null else.
    std::shared_ptr<const std::vector<IndividualRow>> heldIndividualsFor(const RunFiles& runFiles) const;
  };

  // Why the fields make no job: the message (none: the user declined a
  // question, nothing to say), and the field that takes the focus.
  struct Refusal {
    QString message;
    QWidget* field = nullptr;
  };

  virtual ~AnalysisForm() = default;

  // Returns the dialog's title ("AMOVA", ...), its object name and its help topic.
  virtual QString title() const = 0;
  virtual QString objectName() const = 0;
  virtual const char* helpKeyword() const = 0;

  // Adds the fields to `form` on `dialog`; every field and button a run
  // disables goes into `inputs`. Returns the field that takes the first focus.
  virtual QWidget* addFields(QWidget* dialog, QFormLayout* form, QList<QWidget*>& inputs) = 0;

  // Returns the job the fields ask for, or sets `refusal` and returns nothing.
  // The fields are read as the command line reads its options, and the files
  // as the analysis will read them, before anything runs.
  virtual std::optional<AnalysisRunner::Job> prepareJob(Refusal& refusal) = 0;

  // Returns the window of the results of the last job prepared, which ran to
  // its end; it belongs to `owner`.
  virtual QWidget* takeResultsWindow(QWidget* owner) = 0;

  // Writes every field into `store`, a group of the form's own (named by
  // objectName()): the dialog does so when its fields made a job, so that
  // the next dialog of the kind starts with them, also after a restart.
  virtual void saveFields(QSettings& store) const = 0;
  // Sets the fields that `store` holds, once they were added; the files of
  // the session's last run (Context::files), when there was one, stay.
  virtual void restoreFields(const QSettings& store) = 0;

  // Called when a run has ended and the dialog has enabled every field
  // again: a form whose fields apply only to some choices disables the others.
  virtual void fieldsEnabled() {}
};

// Returns the form of `kind` under `context`.
std::unique_ptr<AnalysisForm> makeAnalysisForm(AnalysisKind kind, const AnalysisForm::Context& context);

}  // namespace velmora::ui
