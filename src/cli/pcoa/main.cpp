// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-pcoa: the principal coordinates of the individuals in the files VELMORA writes.
#include <string>
#include <vector>

#include "analysis/jobs/amova_job.h"
#include "analysis/pcoa/pcoa_report.h"
#include "base/worker_group.h"
#include "cli/common/program.h"
#include "cli/pcoa/pcoa_command_line.h"

// Runs a principal coordinates analysis from the arguments to the exit status. Unlike a command
// line that already holds a job request, this one holds plain fields, which are copied into a
// PcoaRequest inside guard. The job's results then go out as the report text or, with --csv, as
// tables on the standard output with the notes kept apart. The progress line is cleared before any
// of this is printed, and by guard's second function.
int main(int argc, char** argv) {
  const velmora::cli::Program program("velmora-pcoa");
  const velmora::amova::PcoaCommandLine commandLine =
      velmora::amova::parsePcoaCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (auto status = program.answer(commandLine.action, commandLine.error, velmora::amova::pcoaUsageText())) {
    return *status;
  }

  const velmora::cli::ProgressLine progress(program);
  return program.guard(
      [&] {
        progress.showText("reading the files ...");
        velmora::jobs::PcoaRequest request;
        // The four strings are matched by position: distance, group, population base, labels.
        // Swapping two of them would still compile.
        request.input.files = {commandLine.distancePath, commandLine.groupPath, commandLine.populationBase,
                               commandLine.labelsPath};
        request.axes = commandLine.axes;
        request.individualsPath = commandLine.individualsPath;
        velmora::AnalysisControl control;
        control.threadCount = velmora::effectiveThreadCount(static_cast<int>(commandLine.threadCount));
        control.progress = progress.callback();
        const velmora::jobs::PcoaJobResults results = velmora::jobs::runPcoaJob(request, control);
        progress.clear();
        if (!results.notes.euclideanNote.empty()) program.printLine(results.notes.euclideanNote);
        if (!commandLine.csv) return program.writeOutput(results.reportText);
        // Notes go to the error stream so that the standard output stays CSV.
        program.printLines(velmora::amova::pcoaNotes(results.result));
        // Giving --individuals changes what the CSV lists: rows for the individuals the job
        // returned instead of rows for the fingerprints.
        return program.writeOutput(commandLine.individualsPath.empty()
                                       ? velmora::amova::formatPcoaCsv(results.result)
                                       : velmora::amova::formatPcoaIndividualsCsv(results.result, results.individuals));
      },
      [&] { progress.clear(); });
}
