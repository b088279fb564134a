// SPDX-License-Identifier: GPL-3.0-or-later
// VELMORA's desktop program: the command line (app/command_line.h), the
// application object, the shared settings and the start-up sequence
// (app/start_up.h).

#include <QApplication>
#include <QFileInfo>
#include <cstdio>

#include "app/command_line.h"
#include "app/start_up.h"
#include "ui/main/main_window.h"
#include "ui/main/shared_settings.h"
#include "ui/platform/settings_store.h"

namespace {

// Returns the arguments after the program name, as the system gave them.
QStringList argumentsOf(int argc, char* argv[]) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
  return arguments;
}

// Prints `text` to `stream` and returns `status`.
int printed(std::FILE* stream, const QString& text, int status) {
  std::fputs(text.toLocal8Bit().constData(), stream);
  return status;
}

}  // namespace

int main(int argc, char* argv[]) {
  // --help and --version answer before the application object exists, so
  // they need no display.
  const velmora::app::DesktopCommandLine early = velmora::app::parseDesktopCommandLine(argumentsOf(argc, argv));
  if (early.action == velmora::app::DesktopCommandLine::Action::help)
    return printed(stdout, velmora::app::desktopUsageText(), 0);
  if (early.action == velmora::app::DesktopCommandLine::Action::version)
    return printed(stdout, velmora::app::desktopVersionText(), 0);

  QApplication application(argc, argv);
  QApplication::setApplicationName("VELMORA");
  // Lets the desktop match the windows to the installed menu entry.
  QGuiApplication::setDesktopFileName("io.github.velmora.Velmora");
  // What the dialogs remember from one use to the next, per user.
  velmora::ui::SettingsStore::useUserSettings();

  // Read again without Qt's own options, which the application object took off.
  const velmora::app::DesktopCommandLine commandLine =
      velmora::app::parseDesktopCommandLine(QCoreApplication::arguments().mid(1));
  if (commandLine.action == velmora::app::DesktopCommandLine::Action::usageError)
    return printed(stderr, "velmora: " + commandLine.error + "\nTry 'velmora --help'.\n", 2);

  // The main window makes the program's directory the working directory, so a
  // relative FILE is taken from where the program was started.
  const QString dataFile =
      commandLine.dataFile.isEmpty() ? QString() : QFileInfo(commandLine.dataFile).absoluteFilePath();

  // The program's one copy of the shared settings, alive as long as its windows.
  velmora::ui::SharedSettings settings;
  const std::unique_ptr<velmora::ui::MainWindow> mainWindow = velmora::app::startUp(settings, dataFile);
  return QApplication::exec();
}
