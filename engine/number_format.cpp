#include "engine/number_format.h"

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

constexpr double powersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12};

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
  // digits are nearbyint(v * 10^(6-e)). A float has 24 significant bits and
  // 10^k = 2^k * 5^k with 5^k below 2^28 for k <= 12, so the product is exact
  // in a double and nearbyint rounds the exact value half to even, as printf does.
  double v = value;
  bool negative = v < 0;
  if (negative) v = -v;
  if (v == 0) {
    if (std::signbit(value)) {
      out[0] = '-';
      out[1] = '0';
      return 2;
    }
    out[0] = '0';
    return 1;
  }
  if (!(v >= 1e-4 && v < 1e7)) return formatWithToChars(value, out);

  int exponent = 6;
  while (exponent > 0 && v < powersOfTen[exponent]) --exponent;
  if (v < 1.0) {
    exponent = -1;
    while (exponent > -4 && v < 1.0 / powersOfTen[-exponent]) --exponent;
  }
  double scaled = v * powersOfTen[6 - exponent];
  auto digits = static_cast<uint64_t>(std::nearbyint(scaled));
  if (digits >= 10000000) {  // rounding carried into an eighth digit: 9999999.5 -> 10000000
    digits /= 10;
    ++exponent;
    if (exponent >= 7) return formatWithToChars(value, out);
  }
  if (digits < 1000000) return formatWithToChars(value, out);  // guards a misjudged exponent

  char digitText[8];
  writeDigits(digits, digitText);  // exactly 7 digits
  int significant = 7;
  while (significant > 1 && digitText[significant - 1] == '0') --significant;

  std::size_t length = 0;
  if (negative) out[length++] = '-';
  if (exponent >= 0) {
    int integerDigits = exponent + 1;
    for (int k = 0; k < integerDigits; ++k) out[length++] = digitText[k];
    if (significant > integerDigits) {
      out[length++] = '.';
      for (int k = integerDigits; k < significant; ++k) out[length++] = digitText[k];
    }
  } else {
    out[length++] = '0';
    out[length++] = '.';
    for (int k = 0; k < -exponent - 1; ++k) out[length++] = '0';
    for (int k = 0; k < significant; ++k) out[length++] = digitText[k];
  }
  return length;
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
