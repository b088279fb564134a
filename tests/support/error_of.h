// SPDX-License-Identifier: GPL-3.0-or-later
// The message of the error a call throws, for the tests that hold a refusal
// to its words. Shared by every GoogleTest suite of the project.
#pragma once

#include <exception>
#include <string>
#include <utility>

#include "base/file_error.h"

namespace velmora::testing {

// Returns the message of the error of type Error (a FileError unless said)
// that `run` throws, or "" when it throws none; an error of another type
// goes on up, failing the test.
template <class Error = FileError, class Run>
std::string errorOf(Run&& run) {
  try {
    std::forward<Run>(run)();
  } catch (const Error& error) {
    return error.what();
  }
  return "";
}

}  // namespace velmora::testing
