// velmora-amova: the analysis of molecular variance of the files VELMORA writes.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "amova/amova_command_line.h"
#include "amova/amova_file_error.h"
#include "amova/amova_files.h"
#include "amova/amova_report.h"
#include "amova/amova_run.h"

// Exit status: 0 for success, help and version, 1 when the analysis or its output fails, 2 for a
// wrong command line. Only the run action leaves the switch; the others return from it.
int main(int argc, char** argv) {
  using velmora::amova::CommandLine;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const CommandLine commandLine = velmora::amova::parseCommandLine(arguments);
  switch (commandLine.action) {
    case CommandLine::Action::help:
      std::fputs(velmora::amova::usageText().c_str(), stdout);
      return 0;
    case CommandLine::Action::version:
      std::puts("velmora-amova (VELMORA) 1.01");
      return 0;
    case CommandLine::Action::usageError:
      std::fprintf(stderr, "velmora-amova: %s\nTry 'velmora-amova --help'.\n", commandLine.error.c_str());
      return 2;
    case CommandLine::Action::run:
      break;
  }

  unsigned threads = commandLine.threadCount;
  // A thread count of 0 means one per hardware thread. hardware_concurrency() may itself return 0
  // when the number is unknown, hence the lower bound of 1.
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  // Progress only where someone watches; a pipe or a log stays clean.
  const bool showProgress = ::isatty(STDERR_FILENO) == 1;
  try {
    // Ends in a carriage return, not a line break, so that the first progress message overwrites
    // it.
    if (showProgress) std::fputs("velmora-amova: reading the files ...\r", stderr);
    const velmora::amova::AmovaInput input = velmora::amova::loadAmovaInput(
        commandLine.distancePath, commandLine.groupPath, commandLine.populationBase, threads);
    velmora::amova::PermutationSettings settings;
    settings.permutations = commandLine.permutations;
    settings.seed = commandLine.seed;
    settings.threadCount = threads;
    // Stays empty when the error stream is no terminal, and analyseInput() then reports nothing.
    velmora::amova::TestProgress progress;
    if (showProgress) {
      progress = [](const std::string& test, int64_t done, int64_t total) {
        // The trailing spaces cover digits left from a longer message: going from "1000 of 1000"
        // of one test to "1 of 1000" of the next shortens the line by three characters. The casts
        // match %lld wherever int64_t is another type than long long.
        std::fprintf(stderr, "\rvelmora-amova: %s permutations %lld of %lld   ", test.c_str(),
                     static_cast<long long>(done), static_cast<long long>(total));
      };
    }
    const velmora::amova::AmovaReport report =
        velmora::amova::analyseInput(input, commandLine.distancePath, settings, progress);
    // Returns to the line start and erases the progress text before the result is printed.
    if (showProgress) std::fputs("\r\033[K", stderr);
    if (commandLine.csv) {
      // Notes go to the error stream so that the standard output stays CSV.
      for (const std::string& note : report.notes) std::fprintf(stderr, "velmora-amova: %s\n", note.c_str());
      std::fputs(velmora::amova::formatCsv(report).c_str(), stdout);
    } else {
      // No separate notes here: formatReport() already includes them.
      std::fputs(velmora::amova::formatReport(report).c_str(), stdout);
    }
    // Standard output is buffered, so a full disk may show only when the buffer is flushed;
    // without this check the program could return 0 with its output cut short.
    if (std::fflush(stdout) != 0) {
      std::fprintf(stderr, "velmora-amova: cannot write the output\n");
      return 1;
    }
    return 0;
  } catch (const velmora::amova::AmovaFileError& error) {
    if (showProgress) std::fputs("\r\033[K", stderr);
    std::fprintf(stderr, "velmora-amova: %s\n", error.what());
    // An expected failure of the input files ends here with its own message.
    return 1;
  } catch (const std::bad_alloc&) {
    // Has to stand before the std::exception handler, which would also catch std::bad_alloc.
    std::fprintf(stderr, "velmora-amova: not enough memory\n");
    return 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "velmora-amova: %s\n", error.what());
    return 1;
  }
}
