// velmora-help-picture: the picture of the PCoA window in the help file, made
// by the program itself. It opens the main window with the files of a run as
// the last run's, chooses Analysis > PCoA, presses OK and, once the results
// window stands, saves what the window draws.
//
//   velmora-help-picture DISTANCE GROUP POPULATION_BASE LABELS.csv OUT.png [WIDTH HEIGHT]
//
// help/pcoa-window.png is made from the Aeut AFLP set of the published data
// (see README of the data), with QT_QPA_PLATFORM=offscreen and 1000 x 680.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <cstdio>

#include "ui/analysis_dialog.h"
#include "ui/main_window.h"
#include "ui/results_window.h"
#include "ui/shared_settings.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const QStringList arguments = QCoreApplication::arguments().mid(1);
  if (arguments.size() != 5 && arguments.size() != 7) {
    std::fputs("usage: velmora-help-picture DISTANCE GROUP POPULATION_BASE LABELS.csv OUT.png [WIDTH HEIGHT]\n", stderr);
    return 2;
  }
  const QSize size = arguments.size() == 7 ? QSize(arguments[5].toInt(), arguments[6].toInt()) : QSize(1000, 680);
  velmora::ui::SharedSettings settings;
  settings.lastRunFiles = {arguments[0], arguments[1], arguments[2], arguments[3]};
  settings.labelsFilePath = arguments[3];
  velmora::ui::MainWindow window(settings);
  window.show();
  window.findChild<QAction*>("pcoaAction")->trigger();
  auto* dialog = window.findChild<velmora::ui::AnalysisDialog*>("pcoaDialog");
  QWidget* results = nullptr;
  QObject::connect(dialog, &velmora::ui::AnalysisDialog::resultsShown, [&](QWidget* shown) { results = shown; });
  dialog->findChild<QPushButton*>("okButton")->click();
  QElapsedTimer waited;
  waited.start();
  while (results == nullptr && waited.elapsed() < 120000) QTest::qWait(20);
  if (results == nullptr) {
    std::fputs("velmora-help-picture: the PCoA did not end\n", stderr);
    return 1;
  }
  results->resize(size);
  QTest::qWait(500);  // laid out and drawn at that size
  if (!results->grab().save(arguments[4], "PNG")) {
    std::fprintf(stderr, "velmora-help-picture: cannot write %s\n", qPrintable(arguments[4]));
    return 1;
  }
  return 0;
}
