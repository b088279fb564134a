// SPDX-License-Identifier: GPL-3.0-or-later
// What the tests of the Analysis dialogs and results windows share: the
// files of a run made by velmora-prep, the command lines run for what they
// print, and the dialogs reached through the main window's menu.
#pragma once

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTest>

#include "ui/analysis/analysis_dialog.h"
#include "ui/analysis/results_window.h"
#include "widget_lookup.h"

namespace velmora::testing {

// What a command line printed, and how it ended.
struct ProgramRun {
  int status = -1;
  QByteArray out;
  QByteArray err;
};

// Returns what the program `name` of the build printed for `arguments`.
inline ProgramRun runProgram(const QString& name, const QStringList& arguments) {
  ProgramRun run;
  QProcess process;
  process.start(QStringLiteral(VELMORA_BIN_DIR "/") + name, arguments);
  if (!process.waitForFinished(120000)) {
    process.kill();
    process.waitForFinished();
    return run;
  }
  run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.out = process.readAllStandardOutput();
  run.err = process.readAllStandardError();
  return run;
}

// The three files of a run, as an analysis dialog asks for them.
struct RunFiles {
  QString distance;
  QString group;
  QString populationBase;

  // Returns the three as the command lines' operands.
  QStringList operands() const { return {distance, group, populationBase}; }
};

// Returns the files velmora-prep writes into `directory` for the data set
// `dataFile` of `levels` levels (empty paths when it failed).
inline RunFiles prepareRun(const QString& dataFile, int levels, const QString& directory,
                           const QStringList& extra = {}) {
  QDir().mkpath(directory);
  QStringList arguments = {"--levels",    QString::number(levels), "--distance-file", "run.dis",
                           "--group-file", "run.grp",               "--population-name", "pop",
                           "--output-dir", directory + "/",         "--quiet"};
  arguments << extra << dataFile;
  const ProgramRun run = runProgram(QStringLiteral("velmora-prep"), arguments);
  if (run.status != 0) {
    qWarning("velmora-prep failed: %s", run.err.constData());
    return {};
  }
  return {directory + "/run.dis", directory + "/run.grp", directory + "/pop"};
}

// Returns the last shown of the windows of type T named `name` that `window`
// holds (a closed one waits for its deletion hidden), or nullptr.
template <typename T>
T* shownChild(const QWidget* window, const QString& name) {
  T* last = nullptr;
  for (T* found : window->findChildren<T*>(name, Qt::FindDirectChildrenOnly))
    if (found->isVisible()) last = found;
  return last;
}

// Returns the analysis dialog named `name` that the main window `window` shows, or nullptr.
inline ui::AnalysisDialog* analysisDialog(const QWidget* window, const QString& name) {
  return shownChild<ui::AnalysisDialog>(window, name);
}

// Returns the results window named `name` that `window` shows, the last opened, or nullptr.
inline ui::ResultsWindow* resultsWindow(const QWidget* window, const QString& name) {
  return shownChild<ui::ResultsWindow>(window, name);
}

// Returns the contents of the file at `path`.
inline QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace velmora::testing
