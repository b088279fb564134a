// velmora-convert: imports from and exports to the formats users already hold.
#include <cstdio>
#include <string>
#include <vector>

#include "formats/convert_command_line.h"

// Turns the arguments into an action and the action into an exit status: help and version print to
// standard output and give 0, a usage error goes to standard error and gives 2, and a run returns
// whatever runConvert reports.
int main(int argc, char** argv) {
  using velmora::formats::ConvertCommandLine;
  // Starts at argv + 1 to leave out the program name, which needs argc to be at least 1.
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const ConvertCommandLine commandLine = velmora::formats::parseConvertCommandLine(arguments);
  switch (commandLine.action) {
    case ConvertCommandLine::Action::help:
      std::fputs(velmora::formats::convertUsageText().c_str(), stdout);
      return 0;
    case ConvertCommandLine::Action::version:
      std::puts("velmora-convert (VELMORA) 1.01");
      return 0;
    case ConvertCommandLine::Action::usageError:
      std::fprintf(stderr, "velmora-convert: %s\nTry 'velmora-convert --help'.\n", commandLine.error.c_str());
      return 2;
    case ConvertCommandLine::Action::run:
      break;
  }
  return velmora::formats::runConvert(commandLine, stdout, stderr);
}
