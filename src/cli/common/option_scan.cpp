// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/common/option_scan.h"

#include <algorithm>

namespace velmora::cli {

namespace {

// Walks the arguments once from left to right and sorts each into an operand, an immediate answer
// or an option for the caller's callback. The order of the tests matters: operands, "--", help and
// version, flags, then options with a value. A fault returns a fresh OptionScan, so operands
// gathered before it are dropped. takeRunFileOperands() is a later step for programs that need
// exactly three operands.
bool listed(std::initializer_list<std::string_view> names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

OptionScan usageError(std::string message) {
  OptionScan scan;
  scan.outcome = OptionScan::Outcome::usageError;
  scan.error = std::move(message);
  return scan;
}

}  // namespace

OptionScan scanOptions(const std::vector<std::string>& arguments, std::initializer_list<std::string_view> flags,
                       std::initializer_list<std::string_view> valued,
                       const std::function<std::string(const std::string& name, const std::string& value)>& take,
                       const ScanWording& wording) {
  OptionScan scan;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // An empty argument and a lone "-" count as operands. An operand such as -5 must come after
    // "--", or it is read as an option.
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      scan.operands.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    std::string name = argument;
    std::string value;
    bool hasValue = false;
    // Only the first '=' splits: --labels=a=b.csv gives the value a=b.csv. With --labels= the
    // value is empty but present, so the next argument is not consumed.
    if (const std::size_t equals = argument.find('='); equals != std::string::npos) {
      name = argument.substr(0, equals);
      value = argument.substr(equals + 1);
      hasValue = true;
    }
    const std::string& asked = wording.helpTakesAnyValue ? name : argument;
    // Later arguments are not looked at, but a fault in an earlier one has already ended the scan.
    if (asked == "--help" || (wording.shortHelp && asked == "-h")) {
      scan.outcome = OptionScan::Outcome::help;
      return scan;
    }
    if (asked == "--version") {
      scan.outcome = OptionScan::Outcome::version;
      return scan;
    }
    // Compared whole, so --csv=1 is no match and falls through to the fault tests below.
    if (listed(flags, argument)) {
      if (std::string error = take(argument, {}); !error.empty()) return usageError(std::move(error));
      continue;
    }
    if (hasValue && wording.flagWithValue != nullptr && listed(flags, name)) {
      return usageError(name + wording.flagWithValue);
    }
    if (!listed(valued, name)) {
      // An argument with a single dash is named whole under either wording: -x=1 is reported as
      // '-x=1'.
      const bool whole = wording.unknownNamesWhole || argument.compare(0, 2, "--") != 0;
      return usageError("unknown option '" + (whole ? argument : name) + "'");
    }
    if (!hasValue) {
      if (i + 1 == arguments.size()) {
        return usageError(wording.missingValueQuoted ? "option '" + name + "'" + wording.missingValue
                                                     : name + wording.missingValue);
      }
      // The next argument is taken whatever it looks like: --labels --csv makes "--csv" the value.
      value = arguments[++i];
    }
    if (std::string error = take(name, value); !error.empty()) return usageError(std::move(error));
  }
  return scan;
}

std::string takeRunFileOperands(const std::vector<std::string>& operands, std::string& distance, std::string& group,
                                std::string& populationBase) {
  // On a wrong count the three outputs stay as they were.
  if (operands.size() != 3) {
    return "expected DISTANCE_FILE GROUP_FILE POPULATION_BASE, got " + std::to_string(operands.size()) +
           (operands.size() == 1 ? " operand" : " operands");
  }
  distance = operands[0];
  group = operands[1];
  populationBase = operands[2];
  return {};
}

}  // namespace velmora::cli
