// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/engine_error.h"

namespace velmora {

// The base class is built first and copies the text for what(), so the later move into m_where
// still finds it whole.
EngineError::EngineError(ErrorKind kind, std::string where, NextStep nextStep)
    : std::runtime_error(where), m_kind(kind), m_where(std::move(where)), m_nextStep(nextStep) {}

const char* errorKindName(ErrorKind kind) noexcept {
  switch (kind) {
    case ErrorKind::markerCode: return "marker code";
    case ErrorKind::malformedInput: return "malformed input";
    case ErrorKind::limitExceeded: return "limit exceeded";
    case ErrorKind::cannotOpen: return "cannot open";
    case ErrorKind::cannotWrite: return "cannot write";
    case ErrorKind::outOfMemory: return "out of memory";
    case ErrorKind::interrupted: return "interrupted";
  }
  // Reached only by a value outside the named kinds, since the switch returns for each of them.
  return "error";
}

}  // namespace velmora
