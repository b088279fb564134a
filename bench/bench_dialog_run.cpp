// SPDX-License-Identifier: GPL-3.0-or-later
// The Start command of the desktop program, timed from the press of Start to
// the end of the run, through the real main window and output-files dialog on
// the offscreen platform: the whole run with its status lines painted as the
// user sees them. Set beside velmora-prep --quiet on the same file, it shows
// what the dialog adds to a run.
//
//   velmora-bench-dialog [--benchmark_repetitions=N ...]
//
// Without VELMORA_DIALOG_TIMING_DATA the data sets are generated (random
// rows of 200 markers, 10 populations, a fixed seed). With it naming a data
// file, that file is run instead (read from disk as the editor could not hold
// it). The output files go to a temporary folder, or to
// VELMORA_DIALOG_TIMING_OUTPUT when set.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <random>

#include "prep/messages.h"
#include "ui/main/main_window.h"
#include "ui/platform/message_box.h"
#include "ui/prep/output_files_dialog.h"
#include "ui/main/shared_settings.h"

namespace {

using velmora::ui::MessageBox;
using velmora::ui::OutputFilesDialog;

// Returns a two-level data set of `individuals` random rows of `markers` states.
QByteArray randomDataSet(int individuals, int markers, unsigned seed = 7) {
  std::mt19937 random(seed);
  QByteArray text = QByteArray::number(individuals) + ' ' + QByteArray::number(markers) + "\r\n1 0\r\n";
  for (int i = 0; i < individuals; ++i) {
    text += QByteArray::number(i % 10 + 1);
    for (int m = 0; m < markers; ++m) text += (random() & 1) ? " 1" : " 0";
    text += "\r\n";
  }
  return text;
}

// Opens the dialog through "2-Level" of `window`, types the names and presses
// Start over the data file `settings` name; returns the milliseconds from
// Start to the end of the run, or -1 when it did not end with the completion
// message.
double timeOneRun(velmora::ui::SharedSettings& settings, velmora::ui::MainWindow& window) {
  MessageBox::clearTestState();
  double elapsed = -1;
  QTimer::singleShot(0, &window, [&] {
    auto* dialog = qobject_cast<OutputFilesDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    dialog->findChild<QLineEdit*>("distanceFileField")->setText("a.dis");
    dialog->findChild<QLineEdit*>("groupFileField")->setText("a.grp");
    dialog->findChild<QLineEdit*>("populationNameField")->setText("pop");
    QElapsedTimer clock;
    clock.start();
    dialog->findChild<QPushButton*>("startButton")->click();
    elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    if (dialog->isVisible()) dialog->reject();
  });
  settings.twoLevelAnalysis = true;
  window.findChild<QAction*>("twoLevelAction")->trigger();
  const QList<MessageBox::Shown> shown = MessageBox::shown();
  const bool completed = shown.size() == 1 && shown.first().text == QLatin1String(velmora::messages::filesCreated);
  return completed ? elapsed : -1;
}

// One data set through the dialog: generated with state.range(0) individuals,
// or the file named by VELMORA_DIALOG_TIMING_DATA.
void BM_DialogRun(benchmark::State& state) {
  QTemporaryDir work;
  const QString outputDirectory = qEnvironmentVariable("VELMORA_DIALOG_TIMING_OUTPUT", work.path());
  QString dataFile = qEnvironmentVariable("VELMORA_DIALOG_TIMING_DATA");
  if (!dataFile.isEmpty()) state.SetLabel(dataFile.toStdString());
  if (dataFile.isEmpty()) {
    dataFile = work.filePath("data.dat");
    QFile file(dataFile);
    const QByteArray bytes = randomDataSet(static_cast<int>(state.range(0)), 200);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
      state.SkipWithError("cannot write the data set");
      return;
    }
  }

  velmora::ui::SharedSettings settings;
  settings.dataFilePath = dataFile;
  settings.outputDirectory = QDir(outputDirectory).absolutePath() + "/";
  settings.dataFileTooLarge = 1;  // the run needs no text in the editor
  velmora::ui::MainWindow window(settings);
  window.show();

  for (auto _ : state) {
    const double milliseconds = timeOneRun(settings, window);
    if (milliseconds < 0) {
      state.SkipWithError("the run did not end with \"AMOVA imput files created.\"");
      return;
    }
    state.SetIterationTime(milliseconds / 1000);
  }
}

BENCHMARK(BM_DialogRun)->Arg(1000)->Arg(4000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  // Message boxes are answered at once and recorded: the benchmark reads the completion message.
  MessageBox::setTestMode(true);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
