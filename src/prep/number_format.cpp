// SPDX-License-Identifier: GPL-3.0-or-later
#include "prep/number_format.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace velmora {

namespace {

// Writes the decimal digits of `value` at `out`; returns their count.
std::size_t writeDigits(uint64_t value, char* out) noexcept {
  char reversed[20];
  std::size_t count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (std::size_t k = 0; k < count; ++k) out[k] = reversed[count - 1 - k];
  return count;
}

constexpr double powersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};

constexpr char twoDigits[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The general printer, for values the exact short path does not cover.
std::size_t formatWithToChars(float value, char* out) noexcept {
  auto result = std::to_chars(out, out + maxBareRealLength, value, std::chars_format::general, 7);
  return static_cast<std::size_t>(result.ptr - out);
}

}  // namespace

std::size_t formatBareNumber(int32_t value, char* out) noexcept {
  if (value < 0) {
    out[0] = '-';
    return 1 + writeDigits(static_cast<uint64_t>(-static_cast<int64_t>(value)), out + 1);
  }
  return writeDigits(static_cast<uint64_t>(value), out);
}

std::size_t formatBareReal(float value, char* out) noexcept {
  // Exact integer method for 1e-4 <= |v| < 1e7, the range of every distance:
  // with decimal exponent e (10^e <= v < 10^(e+1)), the seven significant
  // digits are v * 10^(6-e) rounded half to even, as printf rounds. A float has
  // 24 significant bits and 10^k = 2^k * 5^k with 5^k below 2^24 for k <= 10,
  // so the product is exact in a double and only the rounding remains.
  double v = value;
  std::size_t length = 0;
  if (std::signbit(value)) {
    out[length++] = '-';
    v = -v;
  }
  if (v == 0) {
    out[length++] = '0';
    return length;
  }
  if (!(v >= 1e-4 && v < 1e7)) return formatWithToChars(value, out);

  int exponent;
  if (v >= 1e3) {
    exponent = v >= 1e5 ? (v >= 1e6 ? 6 : 5) : (v >= 1e4 ? 4 : 3);
  } else if (v >= 1) {
    exponent = v >= 100 ? 2 : (v >= 10 ? 1 : 0);
  } else {
    exponent = v >= 0.1 ? -1 : (v >= 0.01 ? -2 : (v >= 0.001 ? -3 : -4));
  }
  // Adding and taking away 2^52 rounds a double below 2^52 to a whole number, half to even.
  constexpr double rounding = 0x1p52;
  double scaled = v * powersOfTen[6 - exponent];
  auto digits = static_cast<uint32_t>((scaled + rounding) - rounding);
  if (digits >= 10000000) {  // 9999999.5 and above carried into an eighth digit
    digits = 1000000;
    ++exponent;
    if (exponent >= 7) return formatWithToChars(value, out);
  }
  if (digits < 1000000) return formatWithToChars(value, out);  // guards a misjudged exponent

  char digitText[8];
  uint32_t high = digits / 10000;  // 100..999
  uint32_t low = digits % 10000;
  digitText[0] = static_cast<char>('0' + high / 100);
  std::memcpy(digitText + 1, twoDigits + 2 * (high % 100), 2);
  std::memcpy(digitText + 3, twoDigits + 2 * (low / 100), 2);
  std::memcpy(digitText + 5, twoDigits + 2 * (low % 100), 2);
  int significant = 7;
  while (significant > 1 && digitText[significant - 1] == '0') --significant;

  if (exponent >= 0) {
    int integerDigits = exponent + 1;
    if (significant <= integerDigits) {
      std::memcpy(out + length, digitText, static_cast<std::size_t>(integerDigits));
      return length + static_cast<std::size_t>(integerDigits);
    }
    std::memcpy(out + length, digitText, static_cast<std::size_t>(integerDigits));
    length += static_cast<std::size_t>(integerDigits);
    out[length++] = '.';
    std::memcpy(out + length, digitText + integerDigits, static_cast<std::size_t>(significant - integerDigits));
    return length + static_cast<std::size_t>(significant - integerDigits);
  }
  out[length++] = '0';
  out[length++] = '.';
  for (int k = 0; k < -exponent - 1; ++k) out[length++] = '0';
  std::memcpy(out + length, digitText, static_cast<std::size_t>(significant));
  return length + static_cast<std::size_t>(significant);
}

void appendSpacedNumber(std::string& text, int32_t value) {
  char digits[12];
  std::size_t length = formatBareNumber(value, digits);
  if (value >= 0) text.push_back(' ');
  text.append(digits, length);
  text.push_back(' ');
}

void appendBareNumber(std::string& text, int32_t value) {
  char digits[12];
  text.append(digits, formatBareNumber(value, digits));
}

}  // namespace velmora
