// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/platform/pointer.h"

#include <QGuiApplication>
#include <QWidget>

namespace velmora::ui {

namespace {

struct State {
  bool busy = false;
  bool testMode = false;
  QList<Pointer::Change> changes;
};

State& state() {
  static State s;
  return s;
}

}  // namespace

void Pointer::setBusy(QWidget* over, bool busy) {
  State& s = state();
  if (s.testMode) s.changes.append({over != nullptr ? over->objectName() : QString(), busy});
  if (busy == s.busy) return;
  s.busy = busy;
  // The override cursor takes effect without a trip through the event loop,
  // which a run does not make until it ends.
  if (busy)
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QGuiApplication::restoreOverrideCursor();
}

bool Pointer::isBusy() { return state().busy; }

void Pointer::setTestMode(bool on) { state().testMode = on; }

QList<Pointer::Change> Pointer::changes() { return state().changes; }

void Pointer::clearTestState() { state().changes.clear(); }

}  // namespace velmora::ui
