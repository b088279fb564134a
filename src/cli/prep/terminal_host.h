// SPDX-License-Identifier: GPL-3.0-or-later
// The command line as the front end of a run.
//
// Messages go to standard error as one line each; the completion message
// goes to standard output; after a failure's message comes one
// line saying what went wrong and where. On a terminal (and without --quiet)
// standard error also shows the stage and a progress bar, redrawn at most a
// few times a second however often the run reports.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

#include "prep/run_host.h"

namespace velmora::cli {

class TerminalHost : public RunHost {
 public:
  // `showProgress`: draw the stage and progress bar on `errors` (a terminal).
  TerminalHost(RunInputs inputs, bool showProgress, std::FILE* output = stdout, std::FILE* errors = stderr);

  RunInputs runInputs() override { return m_inputs; }
  bool editorIsEmpty() override { return false; }  // the data set is always read from its file
  void setStageCaption(std::string_view text) override;
  void setRowCaption(std::string_view text, RowProgress progress) override;
  void setButtonsEnabled(bool) override {}
  void setBusyPointer(bool) override {}
  void showMessage(std::string_view text) override;
  void showSuccess(std::string_view text) override;
  void closeDialog() override;
  void describeFailure(const EngineError& error) override;
  // Prints "note: " and `text` on standard error.
  void showNote(std::string_view text) override;

 private:
  void draw(bool force);
  static void writeLine(std::FILE* stream, std::string_view text);
  void clearLine();

  RunInputs m_inputs;
  bool m_showProgress;
  std::FILE* m_output;
  std::FILE* m_errors;
  std::string m_stage;
  RowProgress m_progress;
  bool m_lineShown = false;
  std::chrono::steady_clock::time_point m_lastDraw{};
};

}  // namespace velmora::cli
