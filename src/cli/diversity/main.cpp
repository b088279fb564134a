// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-diversity: the genetic diversity and differentiation of a data set.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "analysis/diversity/diversity_csv.h"
#include "analysis/jobs/diversity_job.h"
#include "base/analysis_control.h"
#include "base/engine_error.h"
#include "base/version.h"
#include "base/worker_group.h"
#include "cli/diversity/diversity_command_line.h"

int main(int argc, char** argv) {
  using velmora::cli::DiversityCommandLine;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const DiversityCommandLine commandLine = velmora::cli::parseDiversityCommandLine(arguments);
  switch (commandLine.action) {
    case DiversityCommandLine::Action::help:
      std::fputs(velmora::cli::diversityUsageText().c_str(), stdout);
      return 0;
    case DiversityCommandLine::Action::version:
      std::fputs(velmora::versionText("velmora-diversity").c_str(), stdout);
      return 0;
    case DiversityCommandLine::Action::usageError:
      std::fprintf(stderr, "velmora-diversity: %s\nTry 'velmora-diversity --help'.\n", commandLine.error.c_str());
      return 2;
    case DiversityCommandLine::Action::run:
      break;
  }

  // Progress only where someone watches; a pipe or a log stays clean.
  const bool showProgress = ::isatty(STDERR_FILENO) == 1;
  auto clearProgress = [&] {
    if (showProgress) std::fputs("\r\033[K", stderr);
  };
  velmora::AnalysisControl control;
  control.threadCount = velmora::effectiveThreadCount(commandLine.threadCount);
  if (showProgress) {
    control.progress = [](const std::string& stage, int64_t done, int64_t total) {
      if (total > 0) {
        std::fprintf(stderr, "\r\033[Kvelmora-diversity: %s %lld of %lld", stage.c_str(), static_cast<long long>(done),
                     static_cast<long long>(total));
      } else {
        std::fprintf(stderr, "\r\033[Kvelmora-diversity: %s ...", stage.c_str());
      }
    };
  }
  const std::string& dataFile = commandLine.request.source.dataFilePath;
  try {
    const velmora::jobs::DiversityResults results = velmora::jobs::runDiversityJob(commandLine.request, control);
    clearProgress();
    std::string output;
    if (commandLine.csvTable) {
      // Notes go to the error stream so that the standard output stays CSV.
      for (const std::string& note : results.notes) std::fprintf(stderr, "velmora-diversity: %s\n", note.c_str());
      output = velmora::diversity::formatDiversityCsv(results.report, *commandLine.csvTable);
    } else {
      output = results.text;
    }
    std::fwrite(output.data(), 1, output.size(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
      std::fprintf(stderr, "velmora-diversity: cannot write the output\n");
      return 1;
    }
    return 0;
  } catch (const velmora::EngineError& error) {
    clearProgress();
    std::fprintf(stderr, "velmora-diversity: %s: %s: %s\n", dataFile.c_str(), velmora::errorKindName(error.kind()),
                 error.where().c_str());
    return 1;
  } catch (const std::bad_alloc&) {
    clearProgress();
    std::fprintf(stderr, "velmora-diversity: not enough memory\n");
    return 1;
  } catch (const std::exception& error) {
    clearProgress();
    std::fprintf(stderr, "velmora-diversity: %s\n", error.what());
    return 1;
  }
}
