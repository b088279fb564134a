// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop program as the front end of a run: the output-files dialog, and
// what the dialog's opener tells of the main window (whether its editor is
// empty, whether its unsaved changes are to be saved before the run, the
// settings the run reads), seen through the engine's RunHost.
//
// A failure shows its fixed message with what went wrong and where (the line
// velmora-prep prints) as the box's informative text; a note on a run that
// succeeded follows the completion message in a box of its own.
//
// The run keeps control of the user-interface thread from Start to its last
// message, so the host draws the two status lines itself (an explicit repaint)
// instead of waiting for the event loop. The row caption is told of every row;
// it is drawn at most every rowDrawInterval, and always for a row that ends a
// pass, for an emptied caption and before a message, so drawing never
// dominates a large run and the caption never stands at a stale row.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "prep/run_driver.h"
#include "prep/run_host.h"
#include "ui/prep/output_files_dialog.h"

class QWidget;

namespace velmora::ui {

class DialogRunHost : public RunHost {
 public:
  // The shortest time between two drawings of the row caption.
  static constexpr std::chrono::milliseconds rowDrawInterval{30};

  // `dialog` must outlive the host; the host is made for one Start. Of
  // `context` it uses editorIsEmpty, confirmRunOnSavedFile, runSettings and
  // runOptions. `options`, when given, are the options the run reads: the
  // host renews what runOptions gives of them when the settings are read anew.
  DialogRunHost(OutputFilesDialog& dialog, const OutputFilesDialog::Context& context, RunOptions* options = nullptr);

  // Returns the dialog's four names, as UTF-8, and the selected measure.
  RunInputs runInputs() override;
  // Returns true when the main window's editor is empty, or when there is no editor.
  bool editorIsEmpty() override;
  // Draws the row caption last told, then shows and paints `text` as the stage caption.
  void setStageCaption(std::string_view text) override;
  // Takes `text` as the row caption; paints it unless the last drawing is too recent.
  void setRowCaption(std::string_view text, RowProgress progress) override;
  // Enables or disables Start and Cancel.
  void setButtonsEnabled(bool enabled) override;
  // Shows the busy pointer over every window of the program, or the arrow.
  void setBusyPointer(bool busy) override;
  // Shows `text` over the dialog, or over its owner once the dialog is closed.
  void showMessage(std::string_view text) override;
  // Shows the completion message as any other message.
  void showSuccess(std::string_view text) override;
  // Draws the row caption last told and closes the dialog (its modal loop ends).
  void closeDialog() override;
  // Returns the answer of the context's confirmRunOnSavedFile, asked over the
  // dialog (true without one); when it goes on, `settings` become the
  // context's runSettings read anew, since a save may have named another
  // file, and the run's options those the context's runOptions gives for them.
  bool confirmRunOnSavedFile(RunSettings& settings) override;
  // Shows `message` with `error.where()` as its informative text.
  void showFailure(std::string_view message, const EngineError& error) override;
  // Shows "Note: " and `text` in a box of its own.
  void showNote(std::string_view text) override;

  // Returns the entries runInputs() last returned (the defaults before).
  const RunInputs& inputsRead() const { return m_inputs; }
  // Returns the settings confirmRunOnSavedFile() handed on, or nothing when it
  // was not asked or handed on none: the run then read the settings it was given.
  const std::optional<RunSettings>& confirmedSettings() const { return m_confirmedSettings; }

 private:
  // Draws the row caption last told, unless it is drawn already.
  void drawRowCaption();
  // Returns the window a message box stands in front of.
  QWidget* messageOwner() const;

  OutputFilesDialog& m_dialog;
  std::function<bool()> m_editorIsEmpty;
  std::function<bool(QWidget* over)> m_confirmRunOnSavedFile;
  std::function<RunSettings()> m_runSettings;
  std::function<RunOptions(const RunSettings&)> m_runOptions;
  RunOptions* m_options = nullptr;
  RunInputs m_inputs;
  std::optional<RunSettings> m_confirmedSettings;
  std::string m_rowText;    // the row caption last told
  bool m_rowDrawn = true;   // m_rowText is the text on the screen
  std::chrono::steady_clock::time_point m_lastRowDraw{};
};

}  // namespace velmora::ui
