// The shape the command lines of velmora-amova, velmora-pcoa and
// velmora-convert share: options before or among the operands, "--" ending
// them, --help (-h) and --version answering at once, flags taken whole and
// the other options with a value as NAME VALUE or NAME=VALUE. What an option
// means is each program's own.
#pragma once

#include <charconv>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::amova {

struct OptionScan {
  enum class Outcome { scanned, help, version, usageError };
  Outcome outcome = Outcome::scanned;
  std::string error;                  // the usage error, when the outcome is one
  std::vector<std::string> operands;  // in the order given
};

// Returns the operands of `arguments`, after handing every option of `flags`
// (value empty) and of `valued` (with its value) to `take` in the order
// given. The first fault ends the scan as a usage error: an unknown option, a
// value missing at the end, or the text `take` returned (empty: taken).
OptionScan scanOptions(const std::vector<std::string>& arguments, std::initializer_list<std::string_view> flags,
                       std::initializer_list<std::string_view> valued,
                       const std::function<std::string(const std::string& name, const std::string& value)>& take);

// Returns whether `text` is a whole number in [low, high], stored in `value`.
template <class Integer>
bool parseNumber(const std::string& text, Integer low, Integer high, Integer& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return !text.empty() && ec == std::errc() && ptr == end && value >= low && value <= high;
}

}  // namespace velmora::amova
