// SPDX-License-Identifier: GPL-3.0-or-later
// The files of a run, written without a terminal or dialog.
#include "analysis/jobs/run_files_job.h"

#include <optional>
#include <stop_token>

#include "base/engine_error.h"
#include "base/output_file.h"
#include "base/stop_flag.h"
#include "prep/run_driver.h"

namespace velmora::jobs {

namespace {

// Keeps what the run shows; a failure is kept for the caller to throw.
class KeepingHost : public RunHost {
 public:
  explicit KeepingHost(RunInputs inputs) : m_inputs(std::move(inputs)) {}

  RunInputs runInputs() override { return m_inputs; }
  bool editorIsEmpty() override { return false; }
  void setStageCaption(std::string_view) override {}
  void setRowCaption(std::string_view, RowProgress) override {}
  void setButtonsEnabled(bool) override {}
  void setBusyPointer(bool) override {}
  void showMessage(std::string_view text) override { results.messages.emplace_back(text); }
  void showSuccess(std::string_view text) override { results.messages.emplace_back(text); }
  void closeDialog() override {}
  void showFailure(std::string_view, const EngineError& error) override { failure = error; }
  void showNote(std::string_view text) override { results.notes.emplace_back(text); }

  RunFilesResults results;
  std::optional<EngineError> failure;

 private:
  RunInputs m_inputs;
};

}  // namespace

RunFilesResults writeRunFiles(const RunFilesRequest& request, const AnalysisControl& control) {
  if (request.records) {
    OutputFile data(request.settings.dataFilePath);
    data.write(dataSetTextOf(*request.records));
    data.commit();
  }
  // The run looks at a flag; a stop asked through the control sets it.
  StopFlag stop;
  const std::stop_callback onStop(control.stop, [&stop] { stop.request(); });
  RunOptions options;
  options.threadCount = control.threadCount;
  options.stop = &stop;
  options.nameLengthLimits = false;  // as velmora-prep: no dialog fields to fit
  KeepingHost host(request.inputs);
  switch (startRun(host, request.settings, options)) {
    case RunOutcome::completed: return std::move(host.results);
    case RunOutcome::nameRejected:
    case RunOutcome::declined:
    case RunOutcome::noDataSet:
      throw AnalysisRefused(host.results.messages.empty() ? "no run" : host.results.messages.back());
    case RunOutcome::interrupted: throw AnalysisCancelled();
    case RunOutcome::markerCodeError:
    case RunOutcome::generalError: break;
  }
  if (host.failure) throw *host.failure;
  throw EngineError(ErrorKind::malformedInput, "the run failed");
}

}  // namespace velmora::jobs
