// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/platform/termination_watch.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QPointer>
#include <QSessionManager>
#include <QSocketNotifier>
#include <csignal>

namespace velmora::ui {

namespace {

// Brings SIGTERM and the session's end to one handler on the event loop. The signal handler sets
// the stop flag and writes a byte; a socket notifier wakes on it, drains the pipe and hands the
// reason on. The session's end arrives as a Qt signal and needs no pipe. The descriptors and
// signal action are made once and serve later applications, while the notifier is made for each.
int pipeEnds[2] = {-1, -1};  // [0] written by the handler, [1] read by the event loop

StopFlag stopFlag;

void onSigterm(int) {
  stopFlag.request();
  const char byte = 1;
  // Only async-signal-safe calls here; a full pipe already holds a wake-up.
  [[maybe_unused]] const ssize_t written = ::write(pipeEnds[0], &byte, 1);
}

}  // namespace

StopFlag& terminationStopFlag() { return stopFlag; }

namespace {

TerminationHandler& theHandler() {
  static TerminationHandler handler;
  return handler;
}

void handOn(CloseReason reason) {
  if (theHandler()) theHandler()(reason);
}

QPointer<QSocketNotifier>& notifier() {
  static QPointer<QSocketNotifier> instance;
  return instance;
}

void drainPipe() {
  char bytes[64];
  // Reading ends when the non-blocking end is empty, so several signals waiting together lead to
  // one call.
  while (::read(pipeEnds[1], bytes, sizeof bytes) > 0) {
  }
}

}  // namespace

void installTerminationWatch(TerminationHandler handler) {
  // Stored before the early returns, so a later call still replaces the handler.
  theHandler() = std::move(handler);
  auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (application == nullptr || notifier()) return;

  if (pipeEnds[0] < 0) {
    // A socket pair carries data both ways, so end 0 can be the written one; in a pipe() it would
    // be the reading end.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pipeEnds) != 0) return;
    for (int end : pipeEnds) {
      ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK);
      ::fcntl(end, F_SETFD, FD_CLOEXEC);
    }
    // The signal action comes after the descriptors are ready, so onSigterm never writes to -1.
    struct sigaction action {};
    action.sa_handler = onSigterm;
    sigemptyset(&action.sa_mask);
    // System calls that can be restarted go on after the signal instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
  }

  // The notifier belongs to the application, so a later application gets its own.
  notifier() = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, application);
  QObject::connect(notifier(), &QSocketNotifier::activated, application, [] {
    drainPipe();
    handOn(CloseReason::terminatedByTaskManager);
  });
  QObject::connect(application, &QGuiApplication::commitDataRequest, application,
                   [](QSessionManager&) { handOn(CloseReason::sessionEnding); });
}

}  // namespace velmora::ui
