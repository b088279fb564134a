// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-help-picture: a picture of a results window, made by the program
// itself. It opens the main window with the files of a run as the last run's,
// chooses Analysis > PCoA (or the analysis --kind names), presses OK and, once
// the results window stands, saves what the window draws.
//
//   velmora-help-picture [--kind amova|pairwise|pcoa] DISTANCE GROUP POPULATION_BASE LABELS.csv OUT.png [WIDTH HEIGHT]
//
// LABELS.csv may be "-" for none. The dialogs' other fields keep their first
// values (9999 permutations for the AMOVA, 999 per pair, 10 axes).
//
// help/pcoa-window.png is the Aeut AFLP set (Gruenwald & Hoheisel 2006: 187
// isolates, 18 soil samples) imported from its GenAlEx sheet, at 1000 x 680:
//
//   velmora-convert --from genalex --levels 2 --labels aeut.labels.csv aeut-genalex.csv aeut.dat
//   velmora-prep --levels 2 --distance-file aeut.dis --group-file aeut.grp --population-name pop aeut.dat
//   QT_QPA_PLATFORM=offscreen velmora-help-picture aeut.dis aeut.grp pop aeut.labels.csv pcoa-window.png
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <cstdio>

#include "ui/analysis/analysis_dialog.h"
#include "ui/main/main_window.h"
#include "ui/platform/message_box.h"
#include "ui/analysis/results_window.h"
#include "ui/main/shared_settings.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QStringList arguments = QCoreApplication::arguments().mid(1);
  QString kind = QStringLiteral("pcoa");
  if (arguments.size() >= 2 && arguments[0] == QLatin1String("--kind")) {
    kind = arguments[1];
    arguments = arguments.mid(2);
  }
  const QStringList kinds = {QStringLiteral("amova"), QStringLiteral("pairwise"), QStringLiteral("pcoa")};
  if ((arguments.size() != 5 && arguments.size() != 7) || !kinds.contains(kind)) {
    std::fputs("usage: velmora-help-picture [--kind amova|pairwise|pcoa] DISTANCE GROUP POPULATION_BASE LABELS.csv "
               "OUT.png [WIDTH HEIGHT]\n",
               stderr);
    return 2;
  }
  if (arguments[3] == QLatin1String("-")) arguments[3].clear();
  const QSize size = arguments.size() == 7 ? QSize(arguments[5].toInt(), arguments[6].toInt()) : QSize(1000, 680);
  // The main window moves into the program's directory: the paths are taken as given here.
  for (int k = 0; k < 5; ++k) {
    if (!arguments[k].isEmpty()) arguments[k] = QFileInfo(arguments[k]).absoluteFilePath();
  }
  // A box the program would show ends the tool with its text instead of waiting for a click.
  velmora::ui::MessageBox::setTestMode(true);
  velmora::ui::SharedSettings settings;
  settings.lastRunFiles = {velmora::ui::filePath(arguments[0]), velmora::ui::filePath(arguments[1]),
                           velmora::ui::filePath(arguments[2]), velmora::ui::filePath(arguments[3])};
  settings.labelsFilePath = arguments[3];
  velmora::ui::MainWindow window(settings);
  window.show();
  window.findChild<QAction*>(kind + QStringLiteral("Action"))->trigger();
  auto* dialog = window.findChild<velmora::ui::AnalysisDialog*>(kind + QStringLiteral("Dialog"));
  QWidget* results = nullptr;
  QObject::connect(dialog, &velmora::ui::AnalysisDialog::resultsShown, [&](QWidget* shown) { results = shown; });
  dialog->findChild<QPushButton*>("okButton")->click();
  QElapsedTimer waited;
  waited.start();
  while (results == nullptr && velmora::ui::MessageBox::shown().isEmpty() && waited.elapsed() < 120000)
    QTest::qWait(20);
  for (const auto& box : velmora::ui::MessageBox::shown()) {
    std::fprintf(stderr, "velmora-help-picture: %s\n", qPrintable(box.text));
    return 1;
  }
  if (results == nullptr) {
    std::fputs("velmora-help-picture: the analysis did not end within two minutes\n", stderr);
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
