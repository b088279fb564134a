// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/platform/close_reason.h"

#include <QCloseEvent>

namespace velmora::ui {

namespace {
// Empty while no scope is active: the event itself tells.
std::optional<CloseReason> currentReason;
}  // namespace

CloseReason closeReasonOf(const QCloseEvent* event) {
  if (currentReason) return *currentReason;
  // The window system's close arrives as a spontaneous event; QWidget::close() does not.
  return event != nullptr && event->spontaneous() ? CloseReason::closedByUser : CloseReason::closedByProgram;
}

CloseReasonScope::CloseReasonScope(CloseReason reason) : m_previous(currentReason) { currentReason = reason; }

CloseReasonScope::~CloseReasonScope() { currentReason = m_previous; }

}  // namespace velmora::ui
