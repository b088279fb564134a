// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line.h"

#include "base/version.h"

namespace velmora::app {

// main() calls this twice. The first call sees Qt's own options too and may take them for unknown
// ones, so main() acts only on help and version there and reports usage errors from the second
// call. The first argument that decides the action ends the parse: "--help --foo" gives help,
// "--foo --help" a usage error.
DesktopCommandLine parseDesktopCommandLine(const QStringList& arguments) {
  DesktopCommandLine commandLine;
  QStringList files;
  bool optionsEnded = false;
  for (const QString& argument : arguments) {
    // Only the first "--" is taken as the end of the options; a second one is a file name.
    if (!optionsEnded && argument == QLatin1String("--")) {
      optionsEnded = true;
    } else if (!optionsEnded && (argument == QLatin1String("--help") || argument == QLatin1String("-h"))) {
      commandLine.action = DesktopCommandLine::Action::help;
      return commandLine;
    } else if (!optionsEnded && argument == QLatin1String("--version")) {
      commandLine.action = DesktopCommandLine::Action::version;
      return commandLine;
    } else if (!optionsEnded && argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
      // The size test above lets a lone "-" through as a file name.
      commandLine.action = DesktopCommandLine::Action::usageError;
      commandLine.error = QStringLiteral("unknown option %1").arg(argument);
      return commandLine;
    } else {
      files.append(argument);
    }
  }
  // Counted after the loop, so that "a b --help" still prints the help.
  if (files.size() > 1) {
    commandLine.action = DesktopCommandLine::Action::usageError;
    commandLine.error = QStringLiteral("one data file at most, not %1").arg(files.size());
    return commandLine;
  }
  if (!files.isEmpty()) commandLine.dataFile = files.constFirst();
  return commandLine;
}

// Written out by hand: an option added to parseDesktopCommandLine() has to be added here as well.
QString desktopUsageText() {
  return QStringLiteral(
      "Usage: velmora [FILE]\n"
      "       velmora --help | --version\n"
      "\n"
      "Starts VELMORA, the desktop program that prepares the input files of an\n"
      "analysis of molecular variance (AMOVA) from dominant-marker data. FILE, when\n"
      "given, is opened as File > Open Data File opens a data file: its text in the\n"
      "editor, the output files of a run beside it.\n"
      "\n"
      "  --help      print this help and end\n"
      "  --version   print the version and end\n"
      "  --          what follows is a file name, even when it starts with \"-\"\n"
      "\n"
      "The same preparation without windows: velmora-prep (see velmora-prep --help).\n");
}

QString desktopVersionText() { return QString::fromStdString(versionText("velmora")); }

}  // namespace velmora::app
