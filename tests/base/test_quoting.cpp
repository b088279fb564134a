// SPDX-License-Identifier: GPL-3.0-or-later
// How messages quote a piece of their input, in each reader's form.
#include <gtest/gtest.h>

#include <string>

#include "base/file_error.h"

namespace velmora {
namespace {

// The styles differ in what they count and where the dots go. escapedCutAt40 counts bytes of the
// input, not of the output: \x01 takes four characters but counts as one, so 39 letters follow it,
// and the dots stand after the closing quote. plainCutTo37 leaves 40 bytes whole, but cuts 41 to
// 37 plus three dots inside the quotes, again 40.
TEST(Quoting, EachStyleKeepsItsForm) {
  const std::string forty(40, 'a');
  const std::string fortyOne = forty + "b";
  struct Case {
    const char* name;
    std::string text;
    QuoteStyle style;
    std::string quoted;
  } cases[] = {
      {"short, escaped", "x\t\"y\"\\\xC3\xA9", wholeEscaped, "\"x\\x09\\x22y\\x22\\x5C\\xC3\\xA9\""},
      {"long, escaped whole", fortyOne, wholeEscaped, "\"" + fortyOne + "\""},
      {"forty, escaped and cut", forty, escapedCutAt40, "\"" + forty + "\""},
      {"forty-one, escaped and cut", fortyOne, escapedCutAt40, "\"" + forty + "\"..."},
      {"a byte escaped before the cut", "\x01" + fortyOne, escapedCutAt40, "\"\\x01" + std::string(39, 'a') + "\"..."},
      {"forty, plain", forty, plainCutTo37, "\"" + forty + "\""},
      {"forty-one, plain, cut to 37", fortyOne, plainCutTo37, "\"" + std::string(37, 'a') + "...\""},
      {"plain keeps every byte", "x\t\"y\"", plainCutTo37, "\"x\t\"y\"\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(quotedForMessage(c.text, c.style), c.quoted);
  }
}

}  // namespace
}  // namespace velmora
