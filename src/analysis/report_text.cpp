// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/report_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace velmora::amova {

std::string formatNumber(const char* format, double value) {
  // NaN is told apart first, because it fails value > 0 and would otherwise print as "-inf". The
  // empty `missing` below is therefore never used.
  if (!std::isfinite(value)) return std::isnan(value) ? "undefined" : (value > 0 ? "inf" : "-inf");
  return formatNumberOr(format, value, "");
}

std::string formatNumberOr(const char* format, double value, const std::string& missing) {
  if (!std::isfinite(value)) return missing;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  std::string text = buffer;
  // -0.00003 at four decimals is no negative number a reader should see.
  if (const std::size_t minus = text.find('-');
      minus != std::string::npos && text.find_first_of("123456789", minus) == std::string::npos) {
    // Padded to a width, it stays that wide.
    if (minus > 0) {
      // With "%8.4f", -0.00003 prints as " -0.0000" and becomes "  0.0000", still eight wide.
      text[minus] = ' ';
    } else {
      text.erase(0, 1);
    }
  }
  return text;
}

std::string decimalsFormat(int decimals) { return "%." + std::to_string(decimals) + "f"; }

int pValueDecimals(int64_t permutations, int maxDecimals) {
  int decimals = 3;
  // 999 permutations stop at once with 3 decimals, as 1000 < 1000 fails; 1000 permutations give 4.
  // maxDecimals also ends the loop before `bound` can grow without limit.
  for (int64_t bound = 1000; bound < permutations + 1 && decimals < maxDecimals; bound *= 10) ++decimals;
  return decimals;
}

std::string csvNumber(double value) {
  if (!std::isfinite(value)) return "NA";
  if (value == 0.0) return "0";  // and -0 too
  // The shortest text that reads back to the very same double: 0.0026, not
  // 0.0025999999999999999.
  char buffer[64];
  // to_chars writes no terminating zero, so the end of the text has to come from result.ptr.
  const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string counted(int64_t count, const std::string& one, const std::string& many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::size_t characterCount(const std::string& text) {
  std::size_t count = 0;
  // UTF-8 continuation bytes have the top bits 10 and are not counted: "é" is two bytes, but one
  // character.
  for (unsigned char c : text) count += (c & 0xC0) != 0x80;
  return count;
}

std::string firstCharacters(const std::string& text, std::size_t count) {
  std::size_t seen = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;
    // Cuts where the next character begins, so no multi-byte character is split.
    if (seen == count) return text.substr(0, at);
    ++seen;
  }
  return text;
}

std::string alignRight(const std::string& text, std::size_t width) {
  const std::size_t length = characterCount(text);
  // The comparison comes first because width - length is unsigned and would wrap for a longer
  // text.
  return length >= width ? text : std::string(width - length, ' ') + text;
}

std::string alignLeft(const std::string& text, std::size_t width) {
  const std::size_t length = characterCount(text);
  return length >= width ? text : text + std::string(width - length, ' ');
}

}  // namespace velmora::amova
