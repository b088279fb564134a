// SPDX-License-Identifier: GPL-3.0-or-later
// The one error type of the preparation engine.
//
// Every failure of a run travels as an EngineError: its kind decides which fixed
// message the user sees (the marker-code message or the general error message),
// and `where()` says in plain words what went wrong and where, for the command
// line's extra line and for tests. Malformed input and write failures are
// different kinds so that callers can tell a bad data file from a full disk.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace velmora {

enum class ErrorKind {
  markerCode,      // a marker state that equals neither code
  malformedInput,  // not a number, a missing field, a number out of its range
  limitExceeded,   // a count, region, population or code beyond the format's limits
  cannotOpen,      // the data file cannot be opened or read
  cannotWrite,     // an output file cannot be created, written or closed
  outOfMemory,     // a table that does not fit into memory
  interrupted,     // the run was asked to stop (a signal, the program ending)
};

// What the user can plainly do next about a failure. Each front end says it
// in its own words (the command line's option, the desktop's menu item).
struct NextStep {
  enum class Kind {
    none,
    keepMoreMarkers,  // every marker was left out by the default share of missing states
    giveMissingCode,  // a state that often marks a missing one (-1, 9) and no missing code
    tryThreeLevels,   // a two-level run of records that look three-level
    tryTwoLevels,     // a three-level run of records that look two-level
  };
  Kind kind = Kind::none;
  int32_t state = 0;  // giveMissingCode: the state as found
};

class EngineError : public std::runtime_error {
 public:
  EngineError(ErrorKind kind, std::string where, NextStep nextStep = {});

  // Returns the kind of failure.
  ErrorKind kind() const noexcept { return m_kind; }
  // Returns what went wrong and where, e.g. `line 7: "x" is not a number`.
  const std::string& where() const noexcept { return m_where; }
  // Returns what the user can do next; kind none when nothing is plain.
  const NextStep& nextStep() const noexcept { return m_nextStep; }

 private:
  ErrorKind m_kind;
  std::string m_where;
  NextStep m_nextStep;
};

// Returns a short name of the kind ("malformed input", "cannot write", ...).
const char* errorKindName(ErrorKind kind) noexcept;

}  // namespace velmora
