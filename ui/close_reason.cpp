#include "ui/close_reason.h"

#include <QCloseEvent>

namespace velmora::ui {

namespace {
// -1: no scope is active, the event itself tells.
int currentReason = -1;
}  // namespace

int closeReasonOf(const QCloseEvent* event) {
  if (currentReason >= 0) return currentReason;
  // The window system's close arrives as a spontaneous event; QWidget::close() does not.
  return event != nullptr && event->spontaneous() ? closedByUser : closedByProgram;
}

CloseReasonScope::CloseReasonScope(int reason) : m_previous(currentReason) { currentReason = reason; }

CloseReasonScope::~CloseReasonScope() { currentReason = m_previous; }

}  // namespace velmora::ui
