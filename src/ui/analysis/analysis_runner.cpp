// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/analysis/analysis_runner.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <new>

#include "base/worker_group.h"

namespace velmora::ui {

AnalysisRunner::AnalysisRunner(QObject* parent) : QObject(parent) {}

AnalysisRunner::~AnalysisRunner() {
  // The group's destructor asks the job to stop and joins its thread; a
  // delivery the job queued meanwhile goes with this object.
  if (m_group) m_group->requestStop();
  m_group.reset();
}

QString AnalysisRunner::failureMessage(const std::exception& error) {
  if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) return QStringLiteral("not enough memory");
  return QString::fromUtf8(error.what());
}

std::pair<AnalysisRunner::Outcome, QString> AnalysisRunner::runJob(const Job& job,
                                                                   const velmora::AnalysisControl& control) {
  try {
    job(control);
    // A stop asked after the last check is still a cancel: the window must not
    // show a result the user has given up.
    if (control.stop.stop_requested()) return {Outcome::cancelled, QString()};
    return {Outcome::succeeded, QString()};
  } catch (const velmora::AnalysisCancelled&) {
    return {Outcome::cancelled, QString()};
  } catch (const std::exception& error) {
    if (control.stop.stop_requested()) return {Outcome::cancelled, QString()};
    return {Outcome::failed, failureMessage(error)};
  } catch (...) {
    return {Outcome::failed, QStringLiteral("the analysis failed")};
  }
}

void AnalysisRunner::start(Job job, int threadCount) {
  if (m_running) return;
  m_running = true;
  {
    std::lock_guard<std::mutex> lock(m_progressMutex);
    m_progress = Progress();
  }
  m_group = std::make_unique<WorkerGroup>();
  auto makeControl = [this, threadCount](std::stop_token stop) {
    velmora::AnalysisControl control;
    control.threadCount = threadCount;
    control.stop = std::move(stop);
    control.progress = [this](const std::string& stage, int64_t done, int64_t total) { report(stage, done, total); };
    return control;
  };
  auto work = [this, job, makeControl](int, std::stop_token stop) {
    const auto [outcome, message] = runJob(job, makeControl(std::move(stop)));
    QMetaObject::invokeMethod(
        this, [this, outcome = outcome, message = message] { finish(outcome, message); }, Qt::QueuedConnection);
  };
  m_onCallingThread = m_group->spawn(1, work) == 0;
  if (m_onCallingThread) {
    // No thread to be had: the job runs here, and the windows are repainted
    // between its reports (they take no input until it ends).
    const auto [outcome, message] = runJob(job, makeControl(m_group->stopToken()));
    QMetaObject::invokeMethod(
        this, [this, outcome = outcome, message = message] { finish(outcome, message); }, Qt::QueuedConnection);
  }
}

void AnalysisRunner::cancel() {
  if (m_running && m_group) m_group->requestStop();
}

void AnalysisRunner::report(const std::string& stage, int64_t done, int64_t total) {
  if (m_onCallingThread) {
    emit progressed(QString::fromStdString(stage), done, total);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return;
  }
  std::lock_guard<std::mutex> lock(m_progressMutex);
  m_progress.stage = QString::fromStdString(stage);
  m_progress.done = done;
  m_progress.total = total;
  if (m_progress.pending) return;
  m_progress.pending = true;
  QMetaObject::invokeMethod(this, &AnalysisRunner::deliverProgress, Qt::QueuedConnection);
}

void AnalysisRunner::deliverProgress() {
  Progress progress;
  {
    std::lock_guard<std::mutex> lock(m_progressMutex);
    progress = m_progress;
    m_progress.pending = false;
  }
  // A report queued before the job ended is stale once it has.
  if (m_running) emit progressed(progress.stage, progress.done, progress.total);
}

void AnalysisRunner::finish(Outcome outcome, const QString& message) {
  // The job's thread has nothing left to do but end.
  m_group.reset();
  m_running = false;
  emit ended(outcome, message);
}

}  // namespace velmora::ui
