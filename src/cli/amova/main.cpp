// velmora-amova: the analysis of molecular variance of the files VELMORA writes.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "base/version.h"
#include "cli/amova/amova_command_line.h"
#include "base/amova_file_error.h"
#include "runfiles/amova_files.h"
#include "analysis/amova/amova_report.h"
#include "analysis/jobs/amova_run.h"
#include "base/analysis_control.h"
#include "analysis/amova/pairwise_report.h"
#include "base/worker_group.h"
#include "runfiles/labels.h"

namespace {

// Prints `lines` on the error stream, each after the program's name.
void printSideLines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) std::fprintf(stderr, "velmora-amova: %s\n", line.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  using velmora::amova::CommandLine;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const CommandLine commandLine = velmora::amova::parseCommandLine(arguments);
  switch (commandLine.action) {
    case CommandLine::Action::help:
      std::fputs(velmora::amova::usageText().c_str(), stdout);
      return 0;
    case CommandLine::Action::version:
      std::fputs(velmora::versionText("velmora-amova").c_str(), stdout);
      return 0;
    case CommandLine::Action::usageError:
      std::fprintf(stderr, "velmora-amova: %s\nTry 'velmora-amova --help'.\n", commandLine.error.c_str());
      return 2;
    case CommandLine::Action::run:
      break;
  }

  const int threads = velmora::effectiveThreadCount(static_cast<int>(commandLine.threadCount));
  // Progress only where someone watches; a pipe or a log stays clean.
  const bool showProgress = ::isatty(STDERR_FILENO) == 1;
  auto clearProgress = [&] {
    if (showProgress) std::fputs("\r\033[K", stderr);
  };
  try {
    // Read first: a labels file that cannot be read ends the run before the long work.
    velmora::amova::PopulationNames names;
    if (!commandLine.labelsPath.empty()) names = velmora::Labels::read(commandLine.labelsPath).populationNames();
    if (showProgress) std::fputs("velmora-amova: reading the files ...\r", stderr);
    const velmora::amova::AmovaInput input = velmora::amova::loadAmovaInput(
        commandLine.distancePath, commandLine.groupPath, commandLine.populationBase, static_cast<unsigned>(threads));
    velmora::amova::AnalysisOptions options;
    options.permutations = commandLine.permutations;
    options.seed = commandLine.seed;
    options.cloneCorrect = commandLine.cloneCorrect;
    options.correction = commandLine.correction;
    velmora::AnalysisControl control;
    control.threadCount = threads;
    if (showProgress) {
      control.progress = [](const std::string& stage, int64_t done, int64_t total) {
        if (total > 0) {
          std::fprintf(stderr, "\r\033[Kvelmora-amova: %s %lld of %lld", stage.c_str(), static_cast<long long>(done),
                       static_cast<long long>(total));
        } else {
          std::fprintf(stderr, "\r\033[Kvelmora-amova: %s (%lld products)", stage.c_str(),
                       static_cast<long long>(done));
        }
      };
    }
    const bool corrected = commandLine.correction != velmora::amova::DistanceCorrection::none;
    std::string output;
    if (commandLine.pairwise) {
      velmora::amova::PairwiseReport report =
          velmora::amova::runPairwise(input, commandLine.distancePath, options, control);
      report.populationNames = names;
      clearProgress();
      const std::string note = velmora::amova::euclideanNote(report.check, !corrected);
      if (!note.empty()) printSideLines({note});
      if (commandLine.csv) {
        printSideLines(velmora::amova::sideLines(report));
        output = velmora::amova::formatPairwiseCsv(report);
      } else {
        output = velmora::amova::formatPairwiseReport(report);
      }
    } else {
      velmora::amova::AmovaReport report =
          velmora::amova::runAmova(input, commandLine.distancePath, options, control);
      report.populationNames = names;
      clearProgress();
      const std::string note = velmora::amova::euclideanNote(report.check, !corrected);
      if (!note.empty()) printSideLines({note});
      if (commandLine.csv) {
        // Notes go to the error stream so that the standard output stays CSV.
        printSideLines(velmora::amova::sideLines(report));
        output = velmora::amova::formatCsv(report);
      } else {
        output = velmora::amova::formatReport(report);
      }
    }
    std::fputs(output.c_str(), stdout);
    if (std::fflush(stdout) != 0) {
      std::fprintf(stderr, "velmora-amova: cannot write the output\n");
      return 1;
    }
    return 0;
  } catch (const velmora::AmovaFileError& error) {
    clearProgress();
    std::fprintf(stderr, "velmora-amova: %s\n", error.what());
    return 1;
  } catch (const velmora::AnalysisRefused& error) {
    clearProgress();
    std::fprintf(stderr, "velmora-amova: %s\n", error.what());
    return 1;
  } catch (const std::bad_alloc&) {
    clearProgress();
    std::fprintf(stderr, "velmora-amova: not enough memory\n");
    return 1;
  } catch (const std::exception& error) {
    clearProgress();
    std::fprintf(stderr, "velmora-amova: %s\n", error.what());
    return 1;
  }
}
