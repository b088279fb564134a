// SPDX-License-Identifier: GPL-3.0-or-later
// The number forms of the output files, above all the bare real: it must give
// printf("%.7g") digits of the stored float, never a shortest round trip.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <bit>
#include <cstring>
#include <random>
#include <string>

#include "prep/distances.h"
#include "prep/number_format.h"

namespace velmora {
namespace {

// The string takes its extent from the formatter's return value, so nothing here relies on a
// terminating zero in the buffer. maxBareRealLength must therefore cover the longest text the
// formatter can write.
std::string bareReal(float value) {
  char text[maxBareRealLength];
  return std::string(text, formatBareReal(value, text));
}

// Widening a float to double is exact, so the digits are those of the stored float. The longest
// finite result, such as "-1.234568e-05", has 13 characters and cannot be truncated here.
std::string printfReal(float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.7g", static_cast<double>(value));
  return text;
}

// Each row is checked against its literal and against printf. The float nearest 66.666667 is about
// 66.666664, hence "66.66666" at seven digits. The form follows the exponent after rounding:
// 9.9999999e-5 rounds up to 0.0001 and stays fixed, while 9.99999e-5 keeps exponent -5 and turns
// exponential.
TEST(BareReal, KnownValues) {
  struct Case {
    float value;
    const char* text;
  } cases[] = {
      {60.0f, "60"},
      {100.0f, "100"},
      {0.0f, "0"},
      {3.0f, "3"},
      {static_cast<float>(100.0 * (1.0 - 2.0 / 6.0)), "66.66666"},
      {static_cast<float>(100.0 * (1.0 - 4.0 / 6.0)), "33.33333"},
      {static_cast<float>(100.0 * (1.0 - 8.0 / 14.0)), "42.85714"},
      {0.5f, "0.5"},
      {0.0030518f, "0.0030518"},
      {32767.0f, "32767"},
      {99.99999f, "99.99999"},
      {1e-4f, "0.0001"},
      {9.9999999e-5f, "0.0001"}, {9.99999e-5f, "9.99999e-05"},
      {12345678.0f, "1.234568e+07"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(bareReal(c.value), c.text);
    EXPECT_EQ(bareReal(c.value), printfReal(c.value));
  }
}

// Drawing the exponent evenly exercises both sides of the switches to exponential form, below 1e-4
// and from 1e7 up.
TEST(BareReal, EqualsPrintfOverRandomFloats) {
  std::mt19937 random(12345);
  std::uniform_real_distribution<double> exponent(-6.0, 8.0);
  for (int k = 0; k < 2000000; ++k) {
    float value = static_cast<float>(std::pow(10.0, exponent(random)));
    if (k % 3 == 0) value = -value;
    // The bits identify the failing float exactly, which seven digits may not.
    ASSERT_EQ(bareReal(value), printfReal(value)) << "value bits " << std::hex << std::bit_cast<uint32_t>(value);
  }
}

TEST(BareReal, EqualsPrintfForEveryDistanceOfSmallDataSets) {
  // Every value the three measures can take for up to 80 markers.
  for (int32_t markers = 1; markers <= 80; ++markers) {
    for (int32_t ni = 0; ni <= markers; ++ni) {
      for (int32_t nj = 0; nj <= markers; ++nj) {
        // Two fingerprints must share at least ni + nj - markers present markers: with 4 and 3
        // present out of 5, a runs from 2 to 3.
        for (int32_t a = std::max(0, ni + nj - markers); a <= std::min(ni, nj); ++a) {
          for (DistanceMeasure measure : {DistanceMeasure::huff, DistanceMeasure::simpleMatching}) {
            float value = distanceFor(measure, a, ni, nj, markers);
            ASSERT_EQ(bareReal(value), printfReal(value)) << markers << " " << ni << " " << nj << " " << a;
          }
        }
      }
    }
  }
}

TEST(IntegerForms, SpacedAndBare) {
  struct Case {
    int32_t value;
    const char* spaced;
    const char* bare;
  } cases[] = {
      {7, " 7 ", "7"},
      {0, " 0 ", "0"},
      {12, " 12 ", "12"},
      {-5, "-5 ", "-5"},
      {2147483647, " 2147483647 ", "2147483647"},
      {-2147483647 - 1, "-2147483648 ", "-2147483648"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bare);
    // Both functions append, so each row needs empty strings.
    std::string spaced, bare;
    appendSpacedNumber(spaced, c.value);
    appendBareNumber(bare, c.value);
    EXPECT_EQ(spaced, c.spaced);
    EXPECT_EQ(bare, c.bare);
  }
}

}  // namespace
}  // namespace velmora
