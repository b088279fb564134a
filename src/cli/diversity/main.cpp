// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-diversity: the genetic diversity and differentiation of a data set.
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/diversity/diversity_csv.h"
#include "analysis/jobs/diversity_job.h"
#include "base/engine_error.h"
#include "base/worker_group.h"
#include "cli/common/next_step_words.h"
#include "cli/common/program.h"
#include "cli/diversity/diversity_command_line.h"

int main(int argc, char** argv) {
  const velmora::cli::Program program("velmora-diversity");
  const velmora::cli::DiversityCommandLine commandLine =
      velmora::cli::parseDiversityCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (auto status = program.answer(commandLine.action, commandLine.error, velmora::cli::diversityUsageText())) {
    return *status;
  }

  const velmora::cli::ProgressLine progress(program);
  return program.guard(
      [&] {
        velmora::AnalysisControl control;
        control.threadCount = velmora::effectiveThreadCount(static_cast<int>(commandLine.threadCount));
        if (progress.shown()) {
          control.progress = [&](const std::string& stage, int64_t done, int64_t total) {
            // Reading and fingerprinting say their stage alone: their work is not known ahead.
            if (total > 0) {
              progress.show(stage, done, total);
            } else {
              progress.clear();
              progress.showText(stage + " ...");
            }
          };
        }
        velmora::jobs::DiversityResults results;
        try {
          results = velmora::jobs::runDiversityJob(commandLine.request, control);
        } catch (const velmora::EngineError& error) {
          // The reader's and the filters' messages say where in the data file, not which file.
          progress.clear();
          program.printLine(commandLine.request.source.dataFilePath + ": " + velmora::errorKindName(error.kind()) +
                            ": " + error.where());
          if (const std::string next = velmora::cli::nextStepLine(error.nextStep()); !next.empty()) {
            program.printLine(next);
          }
          return 1;
        }
        progress.clear();
        if (!commandLine.csvTable) return program.writeOutput(results.text);
        // Notes go to the error stream so that the standard output stays CSV.
        program.printLines(results.notes);
        return program.writeOutput(velmora::diversity::formatDiversityCsv(results.report, *commandLine.csvTable));
      },
      [&] { progress.clear(); });
}
