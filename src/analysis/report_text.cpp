#include "analysis/report_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace velmora::amova {

std::string formatNumber(const char* format, double value) {
  if (!std::isfinite(value)) return std::isnan(value) ? "undefined" : (value > 0 ? "inf" : "-inf");
  return formatNumberOr(format, value, "");
}

std::string formatNumberOr(const char* format, double value, const std::string& missing) {
  if (!std::isfinite(value)) return missing;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

std::string csvNumber(double value) {
  if (!std::isfinite(value)) return "NA";
  // The shortest text that reads back to the very same double: 0.0026, not
  // 0.0025999999999999999.
  char buffer[64];
  const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string alignRight(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string alignLeft(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

}  // namespace velmora::amova
