// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of the desktop program.
//
//   velmora [FILE]        starts the program; FILE is opened as File > Open Data File does
//   velmora --help        prints the usage and ends
//   velmora --version     prints the version and ends
//
// Qt's own options (-platform, -style, ...) are taken off by the application
// object before these are read; "--" ends the options, so a file whose name
// starts with "-" can be given after it.
#pragma once

#include <QString>
#include <QStringList>

namespace velmora::app {

struct DesktopCommandLine {
  enum class Action { start, help, version, usageError };
  Action action = Action::start;
  QString dataFile;  // for start: the data file to open, or empty
  QString error;     // for usageError: what is wrong
};

// Returns the parsed `arguments` (without the program name).
DesktopCommandLine parseDesktopCommandLine(const QStringList& arguments);

// Returns the --help text, ending in a line break.
QString desktopUsageText();

// Returns the --version text, ending in a line break.
QString desktopVersionText();

}  // namespace velmora::app
