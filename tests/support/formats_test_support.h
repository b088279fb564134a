// SPDX-License-Identifier: GPL-3.0-or-later
// What the tests of the formats share: the fixture folders and small helpers.
#pragma once

#include <string>
#include <string_view>

#include "base/file_error.h"
#include "formats/importers.h"
#include "support/error_of.h"
#include "support/test_support.h"

namespace velmora::formats::testing {

// errorOf: the message of the FileError a read throws, "" when it throws none.
using velmora::testing::errorOf;
using velmora::testing::readFile;
using velmora::testing::TemporaryDirectory;
using velmora::testing::writeFile;

inline const std::string dataDir = VELMORA_FORMATS_DATA_DIR;
inline const std::string expectedDir = VELMORA_FORMATS_EXPECTED_DIR;

// Returns `text` with LF line ends turned into CR LF, as the writers end lines.
inline std::string crlf(std::string_view text) {
  std::string result;
  for (char c : text) {
    if (c == '\n') result.push_back('\r');
    result.push_back(c);
  }
  return result;
}

}  // namespace velmora::formats::testing
