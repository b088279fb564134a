// SPDX-License-Identifier: GPL-3.0-or-later
// An analysis of the Analysis menu through its dialog and results window,
// against the command line on the same files: an AMOVA of 2000 individuals
// with 9999 permutations, and a PCoA of 5000 distinct fingerprints. The
// window's time runs from the press of OK to the results window standing
// (shown and painted); the command line's is velmora-amova or velmora-pcoa
// run whole as a process, with the same files, seed, options and threads.
// During each window run the progress the dialog shows (its stage line and
// its bar) is watched as painted: every paint of a state the user had not
// yet seen counts as one update.
//
//   velmora-bench-analysis-window [--threads T] [--repetitions R] [--dir DIR] [--only amova|pcoa]
//
// --threads T      threads of the analysis on both sides (default 0: every core)
// --repetitions R  runs of each side, taken in turns (default 5); medians are compared
// --dir DIR        where the data sets and their files go (default: a temporary folder)
// --only KIND      one of the two analyses
//
// Prints per analysis the medians, window/command line, the updates per
// second and the longest time without one. Runs on the offscreen platform
// unless QT_QPA_PLATFORM says otherwise; the data sets are generated (fixed
// seeds) and velmora-prep, velmora-amova and velmora-pcoa are taken from the
// folder of this program. Timings are only as good as the machine is quiet.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <random>
#include <set>
#include <vector>

#include "ui/analysis/analysis_dialog.h"
#include "ui/analysis/analysis_runner.h"
#include "ui/platform/message_box.h"

namespace {

using velmora::ui::AnalysisDialog;
using velmora::ui::AnalysisKind;
using velmora::ui::AnalysisRunner;

// One analysis of the benchmark: its data set and what both sides are asked.
struct Case {
  const char* name;
  AnalysisKind kind;
  int regions;            // 1: a two-level data set
  int populationsPerRegion;
  int individualsPerPopulation;
  int markers;
  double cloneShare;      // of the individuals, a copy of an earlier one of their population
};

const Case amovaCase{"AMOVA", AnalysisKind::amova, 4, 5, 100, 300, 0.1};
const Case pcoaCase{"PCoA", AnalysisKind::pcoa, 1, 20, 250, 200, 0.0};
constexpr int permutations = 9999;
constexpr int seed = 1;
constexpr int axes = 10;

// Returns a data set of `shape`: marker frequencies drawn per marker and
// drifted per region and per population, so that the levels differ as in
// field data; every row distinct but for the clones asked for.
QByteArray dataSet(const Case& shape, unsigned randomSeed) {
  std::mt19937_64 random(randomSeed);
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  std::normal_distribution<double> drift(0.0, 0.08);
  auto clamp = [](double p) { return std::clamp(p, 0.03, 0.97); };
  const int individuals = shape.regions * shape.populationsPerRegion * shape.individualsPerPopulation;
  const bool threeLevel = shape.regions > 1;
  QByteArray text = QByteArray::number(individuals) + ',' + QByteArray::number(shape.markers) + "\r\n1,0\r\n";
  std::vector<double> base(static_cast<std::size_t>(shape.markers));
  for (double& p : base) p = 0.1 + 0.8 * uniform(random);
  std::set<std::vector<char>> seen;
  for (int r = 1; r <= shape.regions; ++r) {
    std::vector<double> region(base.size());
    for (std::size_t m = 0; m < base.size(); ++m) region[m] = clamp(base[m] + drift(random));
    for (int p = 1; p <= shape.populationsPerRegion; ++p) {
      std::vector<double> population(base.size());
      for (std::size_t m = 0; m < base.size(); ++m) population[m] = clamp(region[m] + drift(random));
      std::vector<std::vector<char>> rows;
      for (int i = 0; i < shape.individualsPerPopulation; ++i) {
        std::vector<char> row(base.size());
        if (!rows.empty() && uniform(random) < shape.cloneShare) {
          row = rows[static_cast<std::size_t>(uniform(random) * static_cast<double>(rows.size()))];
        } else {
          do {
            for (std::size_t m = 0; m < base.size(); ++m) row[m] = uniform(random) < population[m] ? '1' : '0';
          } while (!seen.insert(row).second);
        }
        rows.push_back(row);
        if (threeLevel) text += QByteArray::number(r) + ',';
        text += QByteArray::number(threeLevel ? p : (r - 1) * shape.populationsPerRegion + p);
        for (char state : row) {
          text += ',';
          text += state;
        }
        text += "\r\n";
      }
    }
  }
  return text;
}

// The three files of a run.
struct RunFiles {
  QString distance;
  QString group;
  QString populationBase;
};

// Returns the path of the program `name` beside this one.
QString programPath(const char* name) { return QCoreApplication::applicationDirPath() + '/' + QLatin1String(name); }

// Returns the files velmora-prep makes of a data set of `shape` in
// `directory` (made once: kept when they stand), or nothing when it failed.
std::optional<RunFiles> prepare(const Case& shape, const QString& directory) {
  const QString folder = directory + '/' + QString::fromLatin1(shape.name).toLower();
  QDir().mkpath(folder);
  RunFiles files{folder + "/run.dis", folder + "/run.grp", folder + "/pop"};
  if (QFile::exists(files.distance) && QFile::exists(files.group)) return files;
  const QString dataPath = folder + "/data.dat";
  QFile data(dataPath);
  const QByteArray bytes = dataSet(shape, 20261222);
  if (!data.open(QIODevice::WriteOnly) || data.write(bytes) != bytes.size()) return std::nullopt;
  data.close();
  QProcess prep;
  prep.start(programPath("velmora-prep"),
             {"--levels", shape.regions > 1 ? "3" : "2", "--distance-file", "run.dis", "--group-file", "run.grp",
              "--population-name", "pop", "--measure", "huff", "--quiet", "--output-dir", folder + '/', dataPath});
  if (!prep.waitForFinished(-1) || prep.exitStatus() != QProcess::NormalExit || prep.exitCode() != 0) {
    std::fprintf(stderr, "velmora-prep failed: %s\n", prep.readAllStandardError().constData());
    return std::nullopt;
  }
  return files;
}

// Returns the seconds the command line took on `files`, or a negative number when it failed.
double commandLineSeconds(const Case& shape, const RunFiles& files, int threads) {
  QStringList arguments;
  if (shape.kind == AnalysisKind::amova) {
    arguments << "--permutations" << QString::number(permutations) << "--seed" << QString::number(seed);
  } else {
    arguments << "--axes" << QString::number(axes);
  }
  if (threads > 0) arguments << "--threads" << QString::number(threads);
  arguments << "--" << files.distance << files.group << files.populationBase;
  QProcess process;
  process.setStandardOutputFile(QProcess::nullDevice());
  QElapsedTimer clock;
  clock.start();
  process.start(programPath(shape.kind == AnalysisKind::amova ? "velmora-amova" : "velmora-pcoa"), arguments);
  const bool finished = process.waitForFinished(-1);
  const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    std::fprintf(stderr, "%s failed: %s\n", shape.name, process.readAllStandardError().constData());
    return -1;
  }
  return seconds;
}

// Watches the paints of the dialog's stage line and progress bar: a paint
// that shows a state not painted before is an update the user sees.
class ProgressWatch : public QObject {
 public:
  ProgressWatch(QLabel* stage, QProgressBar* bar, const QElapsedTimer& clock)
      : m_stage(stage), m_bar(bar), m_clock(clock) {
    stage->installEventFilter(this);
    bar->installEventFilter(this);
  }

  // Returns the times (seconds from the clock's start) of the updates.
  const std::vector<double>& updates() const { return m_updates; }
  // Returns when the bar was hidden: the analysis had ended, its results not yet shown.
  double hidden() const { return m_hidden; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Hide && watched == m_bar && m_hidden < 0)
      m_hidden = static_cast<double>(m_clock.nsecsElapsed()) / 1e9;
    if (event->type() == QEvent::Paint && (watched == m_stage || watched == m_bar)) {
      State now{m_stage->text(), m_bar->minimum(), m_bar->maximum(), m_bar->value()};
      if (!(now == m_last)) {
        m_last = now;
        m_updates.push_back(static_cast<double>(m_clock.nsecsElapsed()) / 1e9);
      }
    }
    return false;
  }

 private:
  struct State {
    QString text;
    int minimum = 0;
    int maximum = 0;
    int value = -2;
    bool operator==(const State&) const = default;
  };

  QLabel* m_stage;
  QProgressBar* m_bar;
  const QElapsedTimer& m_clock;
  State m_last;
  std::vector<double> m_updates;
  double m_hidden = -1;
};

// Records the time of the last paint of any widget of one window.
class PaintWatch : public QObject {
 public:
  PaintWatch(QWidget* window, const QElapsedTimer& clock) : m_window(window), m_clock(clock) {
    QCoreApplication::instance()->installEventFilter(this);
  }
  ~PaintWatch() override { QCoreApplication::instance()->removeEventFilter(this); }

  // Returns the seconds from the clock's start to the last paint, negative before the first.
  double lastPaint() const { return m_lastPaint; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == m_window)
      m_lastPaint = static_cast<double>(m_clock.nsecsElapsed()) / 1e9;
    return false;
  }

 private:
  QPointer<QWidget> m_window;
  const QElapsedTimer& m_clock;
  double m_lastPaint = -1;
};

// What one run through the window measured.
struct WindowRun {
  double shown = -1;     // seconds from OK to resultsShown
  double standing = -1;  // from OK to the last paint of the results window
  double running = 0;    // from OK to the end of the analysis (the dialog's progress shown meanwhile)
  double updatesPerSecond = 0;
  double longestGap = 0;  // seconds without an update while the analysis ran
};

// Runs `shape` on `files` through its dialog over `owner`; returns what it
// measured, or nothing when the run did not end with its results window.
std::optional<WindowRun> windowRun(const Case& shape, const RunFiles& files, int threads, QWidget& owner) {
  AnalysisDialog::Context context;
  context.files = {velmora::ui::filePath(files.distance), velmora::ui::filePath(files.group),
                   velmora::ui::filePath(files.populationBase), {}};
  context.threadCount = threads;
  QPointer<AnalysisDialog> dialog = new AnalysisDialog(shape.kind, context, &owner);
  dialog->show();
  QCoreApplication::processEvents();
  if (shape.kind == AnalysisKind::amova) {
    dialog->findChild<QLineEdit*>("permutationsField")->setText(QString::number(permutations));
    dialog->findChild<QLineEdit*>("seedField")->setText(QString::number(seed));
  }
  auto* runner = dialog->findChild<AnalysisRunner*>();
  auto* stage = dialog->findChild<QLabel*>("stageLabel");
  auto* bar = dialog->findChild<QProgressBar*>("progressBar");
  if (runner == nullptr || stage == nullptr || bar == nullptr) return std::nullopt;

  QElapsedTimer clock;
  WindowRun run;
  QEventLoop loop;
  QPointer<QWidget> results;
  bool failed = false;
  ProgressWatch progress(stage, bar, clock);
  QObject::connect(runner, &AnalysisRunner::ended, &loop, [&](AnalysisRunner::Outcome outcome) {
    if (outcome != AnalysisRunner::Outcome::succeeded) {
      failed = true;
      loop.quit();
    }
  });
  QObject::connect(dialog, &AnalysisDialog::resultsShown, &loop, [&](QWidget* window) {
    run.shown = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    results = window;
    loop.quit();
  });
  velmora::ui::MessageBox::clearTestState();
  QTimer::singleShot(0, &loop, [&] {
    clock.start();
    dialog->findChild<QPushButton*>("okButton")->click();
    if (!velmora::ui::MessageBox::shown().isEmpty()) {
      failed = true;
      loop.quit();
    }
  });
  loop.exec();
  if (failed || results == nullptr) {
    for (const auto& shown : velmora::ui::MessageBox::shown()) std::fprintf(stderr, "%s\n", qPrintable(shown.text));
    if (dialog) dialog->close();
    return std::nullopt;
  }

  // Standing: painted whole, which is when paints stop for a while.
  {
    PaintWatch paints(results, clock);
    QElapsedTimer quiet;
    quiet.start();
    double seen = -1;
    while (quiet.elapsed() < 300) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      if (paints.lastPaint() != seen) {
        seen = paints.lastPaint();
        quiet.restart();
      }
    }
    run.standing = paints.lastPaint();
  }

  run.running = progress.hidden();
  std::vector<double> times = progress.updates();
  times.erase(std::remove_if(times.begin(), times.end(), [&](double t) { return t > run.running; }), times.end());
  run.updatesPerSecond = run.running > 0 ? static_cast<double>(times.size()) / run.running : 0;
  double previous = 0;
  for (double t : times) {
    run.longestGap = std::max(run.longestGap, t - previous);
    previous = t;
  }
  run.longestGap = std::max(run.longestGap, run.running - previous);

  results->close();
  if (dialog) dialog->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
  return run;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Runs `shape` `repetitions` times on each side, in turns; prints the figures. Returns false when a run failed.
bool benchmark(const Case& shape, const QString& directory, int threads, int repetitions, QWidget& owner) {
  const std::optional<RunFiles> files = prepare(shape, directory);
  if (!files) return false;
  // Once unmeasured, so that both sides find the files in the cache.
  if (commandLineSeconds(shape, *files, threads) < 0) return false;
  std::vector<double> cli, shown, standing, rates, gaps;
  for (int r = 0; r < repetitions; ++r) {
    const double seconds = commandLineSeconds(shape, *files, threads);
    const std::optional<WindowRun> run = windowRun(shape, *files, threads, owner);
    if (seconds < 0 || !run) return false;
    cli.push_back(seconds);
    shown.push_back(run->shown);
    standing.push_back(run->standing);
    rates.push_back(run->updatesPerSecond);
    gaps.push_back(run->longestGap);
    std::printf("  %s run %d: command line %.3f s; window: analysis %.3f s, shown %.3f s, standing %.3f s, %.1f "
                "updates/s, longest gap %.3f s\n",
                shape.name, r + 1, seconds, run->running, run->shown, run->standing, run->updatesPerSecond,
                run->longestGap);
    std::fflush(stdout);
  }
  const double ratio = median(standing) / median(cli);
  const double fewest = *std::min_element(rates.begin(), rates.end());
  const double longest = *std::max_element(gaps.begin(), gaps.end());
  std::printf("%s: command line %.3f s, window %.3f s (shown %.3f s); window/command line %.3f (target 1.10: %s); "
              "progress %.1f updates/s median, %.1f fewest (target 10: %s), longest gap %.3f s\n",
              shape.name, median(cli), median(standing), median(shown), ratio, ratio <= 1.10 ? "met" : "MISSED",
              median(rates), fewest, fewest >= 10 ? "met" : "MISSED", longest);
  std::fflush(stdout);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  velmora::ui::MessageBox::setTestMode(true);

  int threads = 0;
  int repetitions = 5;
  QString directory;
  QString only;
  const QStringList arguments = QCoreApplication::arguments();
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& name = arguments[i];
    const bool hasValue = i + 1 < arguments.size();
    bool good = hasValue;
    if (name == "--threads" && hasValue) {
      threads = arguments[++i].toInt(&good);
    } else if (name == "--repetitions" && hasValue) {
      repetitions = arguments[++i].toInt(&good);
      good = good && repetitions > 0;
    } else if (name == "--dir" && hasValue) {
      directory = arguments[++i];
    } else if (name == "--only" && hasValue) {
      only = arguments[++i].toLower();
      good = only == "amova" || only == "pcoa";
    } else {
      good = false;
    }
    if (!good) {
      std::fprintf(stderr,
                   "usage: velmora-bench-analysis-window [--threads T] [--repetitions R] [--dir DIR] "
                   "[--only amova|pcoa]\n");
      return 2;
    }
  }
  QTemporaryDir temporary;
  if (directory.isEmpty()) directory = temporary.path();
  directory = QDir(directory).absolutePath();

  // The main window the dialogs and results windows belong to.
  QWidget owner;
  owner.resize(800, 600);
  owner.show();
  QCoreApplication::processEvents();

  std::printf("threads %d (0: every core), %d repetitions, files in %s\n", threads, repetitions,
              qPrintable(directory));
  bool good = true;
  for (const Case* shape : {&amovaCase, &pcoaCase}) {
    if (!only.isEmpty() && only != QString::fromLatin1(shape->name).toLower()) continue;
    good = benchmark(*shape, directory, threads, repetitions, owner) && good;
  }
  return good ? 0 : 1;
}
