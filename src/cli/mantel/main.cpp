// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-mantel: the Mantel test of isolation by distance of the files VELMORA writes.
#include <string>
#include <string_view>
#include <vector>

#include "analysis/jobs/mantel_job.h"
#include "analysis/mantel/mantel_report.h"
#include "base/output_file.h"
#include "base/worker_group.h"
#include "cli/common/program.h"
#include "cli/mantel/mantel_command_line.h"

// Carries one Mantel test from the arguments to the exit status. The parsed command line either
// ends the program at once, with the status that answer gives, or supplies the request for the
// job. The job and all writing run inside guard, whose second function clears the progress line.
// The pairs table is committed before the report or the CSV is written to the standard output.
int main(int argc, char** argv) {
  const velmora::cli::Program program("velmora-mantel");
  const velmora::cli::MantelCommandLine commandLine =
      velmora::cli::parseMantelCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (auto status = program.answer(commandLine.action, commandLine.error, velmora::cli::mantelUsageText())) {
    return *status;
  }

  const velmora::cli::ProgressLine progress(program);
  return program.guard(
      [&] {
        velmora::AnalysisControl control;
        // Without --threads the count is 0, which stands for every core.
        control.threadCount = velmora::effectiveThreadCount(static_cast<int>(commandLine.threadCount));
        control.progress = progress.callback();
        progress.showText("reading the files ...");
        const velmora::jobs::MantelJobResults results = velmora::jobs::runMantelJob(commandLine.request, control);
        progress.clear();
        if (!results.notes.euclideanNote.empty()) program.printLine(results.notes.euclideanNote);
        if (!commandLine.pairsPath.empty()) {
          velmora::OutputFile pairs(commandLine.pairsPath);
          // The table reaches the file in pieces through this callback. An exception on the way
          // skips the commit that follows.
          velmora::mantel::writeMantelPairs(results.report, [&](std::string_view piece) { pairs.write(piece); });
          pairs.commit();
        }
        if (!commandLine.csv) return program.writeOutput(results.reportText);
        // Notes go to the error stream so that the standard output stays CSV.
        program.printLines(velmora::mantel::sideLines(results.report));
        return program.writeOutput(velmora::mantel::formatMantelCsv(results.report));
      },
      [&] { progress.clear(); });
}
