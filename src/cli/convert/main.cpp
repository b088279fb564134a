// velmora-convert: imports from and exports to the formats users already hold.
//
// SIGINT, SIGTERM and SIGHUP stop a conversion (base/stop_signals.h): its
// temporary files go, one line says so, and the program ends by the signal.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/version.h"
#include "base/stop_signals.h"
#include "cli/convert/convert_command_line.h"
#include "base/stop_check.h"

int main(int argc, char** argv) {
  using velmora::formats::ConvertCommandLine;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const ConvertCommandLine commandLine = velmora::formats::parseConvertCommandLine(arguments);
  switch (commandLine.action) {
    case ConvertCommandLine::Action::help:
      std::fputs(velmora::formats::convertUsageText().c_str(), stdout);
      return 0;
    case ConvertCommandLine::Action::version:
      std::fputs(velmora::versionText("velmora-convert").c_str(), stdout);
      return 0;
    case ConvertCommandLine::Action::usageError:
      std::fprintf(stderr, "velmora-convert: %s\nTry 'velmora-convert --help'.\n", commandLine.error.c_str());
      return 2;
    case ConvertCommandLine::Action::run:
      break;
  }
  velmora::installStopSignalHandlers();
  velmora::watchStopFlag(&velmora::stopSignalFlag());
  const int status = velmora::formats::runConvert(commandLine, stdout, stderr);
  if (velmora::caughtStopSignal() != 0) {
    std::fprintf(stderr, "velmora-convert: interrupted by SIG%s; no temporary file is left\n",
                 sigabbrev_np(velmora::caughtStopSignal()));
    velmora::endByCaughtSignal();
  }
  return status;
}
