// velmora-pcoa: the principal coordinates of the individuals in the files VELMORA writes.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "base/version.h"
#include "base/amova_file_error.h"
#include "runfiles/amova_files.h"
#include "base/analysis_control.h"
#include "analysis/pcoa/pcoa.h"
#include "cli/pcoa/pcoa_command_line.h"
#include "analysis/pcoa/pcoa_report.h"
#include "base/worker_group.h"
#include "runfiles/labels.h"

int main(int argc, char** argv) {
  using velmora::amova::PcoaCommandLine;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const PcoaCommandLine commandLine = velmora::amova::parsePcoaCommandLine(arguments);
  switch (commandLine.action) {
    case PcoaCommandLine::Action::help:
      std::fputs(velmora::amova::pcoaUsageText().c_str(), stdout);
      return 0;
    case PcoaCommandLine::Action::version:
      std::fputs(velmora::versionText("velmora-pcoa").c_str(), stdout);
      return 0;
    case PcoaCommandLine::Action::usageError:
      std::fprintf(stderr, "velmora-pcoa: %s\nTry 'velmora-pcoa --help'.\n", commandLine.error.c_str());
      return 2;
    case PcoaCommandLine::Action::run:
      break;
  }

  const int threads = velmora::effectiveThreadCount(static_cast<int>(commandLine.threadCount));
  // Progress only where someone watches; a pipe or a log stays clean.
  const bool showProgress = ::isatty(STDERR_FILENO) == 1;
  auto clearProgress = [&] {
    if (showProgress) std::fputs("\r\033[K", stderr);
  };
  try {
    if (showProgress) std::fputs("velmora-pcoa: reading the files ...\r", stderr);
    velmora::amova::PopulationNames names;
    if (!commandLine.labelsPath.empty()) names = velmora::Labels::read(commandLine.labelsPath).populationNames();
    const velmora::amova::AmovaInput input = velmora::amova::loadAmovaInput(
        commandLine.distancePath, commandLine.groupPath, commandLine.populationBase, static_cast<unsigned>(threads));
    velmora::AnalysisControl control;
    control.threadCount = threads;
    if (showProgress) {
      control.progress = [](const std::string& stage, int64_t done, int64_t total) {
        if (total > 0) {
          std::fprintf(stderr, "\r\033[Kvelmora-pcoa: %s %lld of %lld", stage.c_str(), static_cast<long long>(done),
                       static_cast<long long>(total));
        } else {
          std::fprintf(stderr, "\r\033[Kvelmora-pcoa: %s (%lld products)", stage.c_str(), static_cast<long long>(done));
        }
      };
    }
    velmora::amova::PcoaSettings settings;
    settings.axes = commandLine.axes;
    const velmora::amova::PcoaResult result = velmora::amova::principalCoordinates(input, control, settings);
    clearProgress();
    const std::string note = velmora::amova::euclideanNote(result.check);
    if (!note.empty()) std::fprintf(stderr, "velmora-pcoa: %s\n", note.c_str());
    std::string output;
    if (commandLine.csv) {
      // Notes go to the error stream so that the standard output stays CSV.
      for (const std::string& line : velmora::amova::pcoaNotes(result)) {
        std::fprintf(stderr, "velmora-pcoa: %s\n", line.c_str());
      }
      output = velmora::amova::formatPcoaCsv(result);
    } else {
      output = velmora::amova::formatPcoaReport(result, commandLine.distancePath, names);
    }
    std::fputs(output.c_str(), stdout);
    if (std::fflush(stdout) != 0) {
      std::fprintf(stderr, "velmora-pcoa: cannot write the output\n");
      return 1;
    }
    return 0;
  } catch (const velmora::AmovaFileError& error) {
    clearProgress();
    std::fprintf(stderr, "velmora-pcoa: %s\n", error.what());
    return 1;
  } catch (const velmora::AnalysisRefused& error) {
    clearProgress();
    std::fprintf(stderr, "velmora-pcoa: %s\n", error.what());
    return 1;
  } catch (const std::bad_alloc&) {
    clearProgress();
    std::fprintf(stderr, "velmora-pcoa: not enough memory\n");
    return 1;
  } catch (const std::exception& error) {
    clearProgress();
    std::fprintf(stderr, "velmora-pcoa: %s\n", error.what());
    return 1;
  }
}
