// SPDX-License-Identifier: GPL-3.0-or-later
// What the tests of the Analysis dialogs and results windows share: the
// files of a run made by velmora-prep, the command lines run for what they
// print and their messages, the dialogs reached through the main window's
// menu and run, Save Figure, and what the figures draw.
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QImage>
#include <QLineEdit>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QSize>
#include <QSpinBox>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QtCharts/QChartView>
#include <algorithm>
#include <cstdint>

#include "ui/analysis/analysis_dialog.h"
#include "ui/analysis/results_window.h"
#include "ui/platform/file_dialog.h"
#include "ui/platform/message_box.h"
#include "widget_lookup.h"

namespace velmora::testing {

// What a command line printed, and how it ended.
struct ProgramRun {
  int status = -1;  // -1: not built, or did not end
  QByteArray out;
  QByteArray err;
};

// Returns what the program `name` of the build's bin/ folder printed for `arguments`.
inline ProgramRun runProgram(const QString& name, const QStringList& arguments) {
  ProgramRun run;
  const QString program = QStringLiteral(VELMORA_BIN_DIR "/") + name;
  if (!QFileInfo::exists(program)) {
    run.err = (program + " is not built").toUtf8();
    return run;
  }
  QProcess process;
  process.start(program, arguments);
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

// Returns the lines the command line `program` printed on its error stream,
// each without the program's name.
inline QStringList sideLines(const ProgramRun& run, const QString& program) {
  QStringList lines;
  for (QString line : QString::fromUtf8(run.err).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    if (line.startsWith(program + ": ")) line = line.mid(program.size() + 2);
    lines << line;
  }
  return lines;
}

// Returns the first line the command line `program` printed on its error
// stream, without the program's name: its message.
inline QString messageOf(const ProgramRun& run, const QString& program) {
  QString line = QString::fromUtf8(run.err).section(QLatin1Char('\n'), 0, 0);
  const QString prefix = program + QStringLiteral(": ");
  if (line.startsWith(prefix)) line = line.mid(prefix.size());
  return line;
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

// Triggers the action named `action` of the main window `window`; returns
// the analysis dialog named `name` it shows (a missing one ends the test
// program, as every later check would read nothing).
inline ui::AnalysisDialog* openAnalysisDialog(const QWidget* window, const char* action, const char* name) {
  trigger(window, action);
  ui::AnalysisDialog* dialog = analysisDialog(window, name);
  if (dialog == nullptr) qFatal("%s opened no dialog %s", action, name);
  return dialog;
}

// Presses OK of `dialog` and returns the results window the run opens, or
// nullptr when a message box or nothing came instead. The questions and
// refusals come at OK; a run disables OK until it ends.
inline ui::ResultsWindow* pressOk(ui::AnalysisDialog* dialog) {
  ui::ResultsWindow* shown = nullptr;
  const QMetaObject::Connection watch = QObject::connect(
      dialog, &ui::AnalysisDialog::resultsShown, [&](QWidget* window) { shown = qobject_cast<ui::ResultsWindow*>(window); });
  const qsizetype before = ui::MessageBox::shown().size();
  child<QPushButton>(dialog, "okButton")->click();
  const qsizetype asked = ui::MessageBox::shown().size();
  QElapsedTimer waited;
  waited.start();
  while (shown == nullptr && !child<QPushButton>(dialog, "okButton")->isEnabled() && waited.elapsed() < 60000) {
    QTest::qWait(10);
  }
  QObject::disconnect(watch);
  if (shown == nullptr && ui::MessageBox::shown().size() > std::max(before, asked)) {
    qWarning("the run said: %s", qPrintable(ui::MessageBox::shown().constLast().text));
  }
  return shown;
}

// Saves figure `figure` of `window` as `format` (0 PNG, 1 SVG) at `size` to
// `path` through Save Figure, titled `title` (a null string keeps the one proposed).
inline void saveFigure(ui::ResultsWindow* window, int figure, int format, const QSize& size, const QString& path,
                       const QString& title = QString()) {
  bool asked = false;
  QTimer::singleShot(0, window, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal->objectName() != "figureExportDialog") return;
    asked = true;
    child<QComboBox>(modal, "figureList")->setCurrentIndex(figure);
    if (!title.isNull()) child<QLineEdit>(modal, "titleField")->setText(title);
    child<QSpinBox>(modal, "widthBox")->setValue(size.width());
    child<QSpinBox>(modal, "heightBox")->setValue(size.height());
    child<QComboBox>(modal, "formatList")->setCurrentIndex(format);
    child<QPushButton>(modal, "okButton")->click();
  });
  ui::FileDialog::queuePath(path);
  child<QPushButton>(window, "saveFigureButton")->click();
  QVERIFY2(asked, "Save Figure asked nothing");
}

// Returns the share of the pixels of `image` that are not white.
inline double inkOf(const QImage& image) {
  int64_t ink = 0;
  for (int y = 0; y < image.height(); y += 3)
    for (int x = 0; x < image.width(); x += 3) ink += image.pixel(x, y) != qRgb(255, 255, 255);
  return static_cast<double>(ink) / (static_cast<double>(image.width()) * image.height() / 9.0);
}

// Returns the first text that `view` shows cut short (Qt Charts ends a cut
// axis title or label with "..." or an ellipsis), or an empty string.
inline QString cutText(const QChartView* view) {
  for (const QGraphicsItem* item : view->scene()->items()) {
    QString text;
    if (const auto* rich = dynamic_cast<const QGraphicsTextItem*>(item)) text = rich->toPlainText();
    if (const auto* plain = dynamic_cast<const QGraphicsSimpleTextItem*>(item)) text = plain->text();
    if (text.contains("...") || text.contains(QChar(0x2026))) return text;
  }
  return {};
}

// Returns the contents of the file at `path`.
inline QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace velmora::testing
