// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-convert: imports from and exports to the formats users already hold.
//
// SIGINT, SIGTERM and SIGHUP stop a conversion (base/stop_signals.h): its
// temporary files go, one line says so, and the program ends by the signal.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/platform.h"
#include "base/stop_signals.h"
#include "cli/common/program.h"
#include "cli/convert/convert_command_line.h"

int main(int argc, char** argv) {
  const velmora::cli::Program program("velmora-convert");
  const velmora::formats::ConvertCommandLine commandLine =
      velmora::formats::parseConvertCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (auto status = program.answer(commandLine.action, commandLine.error, velmora::formats::convertUsageText())) {
    return *status;
  }
  velmora::installStopSignalHandlers();
  const int status = velmora::formats::runConvert(commandLine, stdout, stderr, &velmora::stopSignalFlag());
  if (velmora::caughtStopSignal() != 0) {
    std::fprintf(stderr, "velmora-convert: interrupted by SIG%s; no temporary file is left\n",
                 velmora::platform::signalName(velmora::caughtStopSignal()).c_str());
    velmora::endByCaughtSignal();
  }
  return status;
}
