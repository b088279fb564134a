// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-tree: a dendrogram with bootstrap support of the individuals or populations of a data set.
#include <string>
#include <vector>

#include "analysis/jobs/tree_job.h"
#include "base/output_file.h"
#include "base/worker_group.h"
#include "cli/common/program.h"
#include "cli/tree/tree_command_line.h"

// Runs one tree job from the parsed command line and prints its report. A status from
// program.answer ends the program first; otherwise the job runs inside program.guard, with its
// progress shown through the control's callback. The second function passed to guard clears the
// progress line.
int main(int argc, char** argv) {
  const velmora::cli::Program program("velmora-tree");
  const velmora::cli::TreeCommandLine commandLine =
      velmora::cli::parseTreeCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (auto status = program.answer(commandLine.action, commandLine.error, velmora::cli::treeUsageText())) {
    return *status;
  }

  const velmora::cli::ProgressLine progress(program);
  return program.guard(
      [&] {
        velmora::AnalysisControl control;
        control.threadCount = velmora::effectiveThreadCount(static_cast<int>(commandLine.threadCount));
        control.progress = progress.callback();
        const velmora::jobs::TreeResults results = velmora::jobs::runTreeJob(commandLine.request, control);
        // Cleared before the report is written, so that the two do not share a line.
        progress.clear();
        // An empty path means that --newick was not given.
        if (!commandLine.newickPath.empty()) {
          velmora::OutputFile newick(commandLine.newickPath);
          newick.write(results.report.newick);
          newick.commit();
        }
        return program.writeOutput(results.text);
      },
      [&] { progress.clear(); });
}
