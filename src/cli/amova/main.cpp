// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-amova: the analysis of molecular variance of the files VELMORA writes.
#include <string>
#include <vector>

#include "analysis/amova/amova_report.h"
#include "analysis/amova/pairwise_report.h"
#include "analysis/jobs/amova_job.h"
#include "base/worker_group.h"
#include "cli/amova/amova_command_line.h"
#include "cli/common/program.h"

// Carries one analysis from the command line to its printed result. A CommandLine that asks for
// help or version, or holds a usage error, is answered at once; otherwise its fields are copied
// into a job request and the job runs inside program.guard(). The pairwise and the plain branch
// take the same steps: run the job, clear the progress line, print the notes, format the report.
// Both fill one output string, which is written at the end.
int main(int argc, char** argv) {
  const velmora::cli::Program program("velmora-amova");
  const velmora::amova::CommandLine commandLine =
      velmora::amova::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (auto status = program.answer(commandLine.action, commandLine.error, velmora::amova::usageText())) return *status;

  const velmora::cli::ProgressLine progress(program);
  return program.guard(
      [&] {
        velmora::jobs::AmovaRequest request;
        // The paths are matched by position, so their order matters; the last one is empty without
        // --labels.
        request.input.files = {commandLine.distancePath, commandLine.groupPath, commandLine.populationBase,
                               commandLine.labelsPath};
        request.options.permutations = commandLine.permutations;
        request.options.seed = commandLine.seed;
        request.options.cloneCorrect = commandLine.cloneCorrect;
        request.options.correction = commandLine.correction;
        request.options.adjustment = commandLine.adjustment;
        velmora::AnalysisControl control;
        // A threadCount of 0, the default, becomes the number of cores here, or 1 when that is
        // unknown.
        control.threadCount = velmora::effectiveThreadCount(static_cast<int>(commandLine.threadCount));
        control.progress = progress.callback();
        progress.showText("reading the files ...");
        std::string output;
        if (commandLine.pairwise) {
          const velmora::jobs::PairwiseJobResults results = velmora::jobs::runPairwiseJob(request, control);
          // Cleared before the first note is printed, so that the progress text is gone by then.
          progress.clear();
          if (!results.notes.euclideanNote.empty()) program.printLine(results.notes.euclideanNote);
          if (commandLine.csv) {
            // Notes go to the error stream so that the standard output stays CSV.
            program.printLines(velmora::amova::sideLines(results.report));
            output = velmora::amova::formatPairwiseCsv(results.report);
          } else {
            output = velmora::amova::formatPairwiseReport(results.report);
          }
        } else {
          const velmora::jobs::AmovaJobResults results = velmora::jobs::runAmovaJob(request, control);
          progress.clear();
          if (!results.notes.euclideanNote.empty()) program.printLine(results.notes.euclideanNote);
          if (commandLine.csv) {
            program.printLines(velmora::amova::sideLines(results.report));
            output = velmora::amova::formatCsv(results.report);
          } else {
            output = velmora::amova::formatReport(results.report);
          }
        }
        // Written once, after the formatting is done, so a job or formatter that throws leaves no
        // partial result behind.
        return program.writeOutput(output);
      },
      [&] { progress.clear(); });
}
