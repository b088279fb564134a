// SPDX-License-Identifier: GPL-3.0-or-later
// Runs one analysis of the amova library off the window's thread, so that the
// windows stay responsive and repaint while it works.
//
// The job runs on a thread of the worker group (base/worker_group.h) with an
// AnalysisControl whose stop token is the group's: cancel() asks it to stop,
// and the analysis, which looks at the token between small pieces of work,
// ends within a fraction of a second by throwing AnalysisCancelled. What the
// job computed is handed over only when it ended normally, so a cancelled run
// leaves nothing behind. The progress the analysis reports on its thread
// reaches the window's thread as queued signals, the latest report only when
// the window is busy. A machine that cannot give a thread runs the job on the
// calling thread instead: slower to answer, never hung.
//
// The runner belongs to the window that started it; destroying it (the
// window closed, the program ending) stops the job and waits for its thread.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>

#include "base/analysis_control.h"

namespace velmora {
class WorkerGroup;
}

namespace velmora::ui {

class AnalysisRunner : public QObject {
  Q_OBJECT

 public:
  enum class Outcome { succeeded, cancelled, failed };
  Q_ENUM(Outcome)

  // What runs: the analysis under `control`; what it throws decides the outcome.
  using Job = std::function<void(const velmora::AnalysisControl& control)>;

  explicit AnalysisRunner(QObject* parent = nullptr);
  // Stops a running job and waits for its thread.
  ~AnalysisRunner() override;

  // Starts `job` with `threadCount` threads for the analysis (0: every core);
  // returns at once. One job at a time: ignored while one runs.
  void start(Job job, int threadCount = 0);
  // Asks the running job to stop; ended(cancelled) follows. Nothing when none runs.
  void cancel();
  // Returns true from start() until ended() is emitted.
  bool isRunning() const { return m_running; }

  // Returns the message of a failure thrown by a job: its what(), "not enough
  // memory" for std::bad_alloc, as velmora-amova prints them.
  static QString failureMessage(const std::exception& error);

 signals:
  // The analysis reached `done` of `total` (0: not known in advance) in `stage`.
  void progressed(const QString& stage, qint64 done, qint64 total);
  // The job ended; `message` says why it failed (empty otherwise).
  void ended(velmora::ui::AnalysisRunner::Outcome outcome, const QString& message);

 private:
  // The latest progress report, handed from the job's thread to the window's.
  struct Progress {
    QString stage;
    qint64 done = 0;
    qint64 total = 0;
    bool pending = false;  // a delivery is queued
  };

  // Runs the job on the current thread; returns how it ended and why.
  std::pair<Outcome, QString> runJob(const Job& job, const velmora::AnalysisControl& control);
  // Takes a report of the job's thread; queues its delivery unless one is queued.
  void report(const std::string& stage, int64_t done, int64_t total);
  // Emits the latest report (on the window's thread).
  void deliverProgress();
  // Joins the job's thread and emits ended() (on the window's thread).
  void finish(Outcome outcome, const QString& message);

  std::unique_ptr<WorkerGroup> m_group;
  std::mutex m_progressMutex;
  Progress m_progress;  // guarded by m_progressMutex
  bool m_running = false;
  bool m_onCallingThread = false;  // no thread could be had for the running job
};

}  // namespace velmora::ui
