#include "cli/common/option_scan.h"

#include <algorithm>

namespace velmora::amova {

namespace {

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
                       const std::function<std::string(const std::string& name, const std::string& value)>& take) {
  OptionScan scan;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      scan.operands.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    if (argument == "--help" || argument == "-h") {
      scan.outcome = OptionScan::Outcome::help;
      return scan;
    }
    if (argument == "--version") {
      scan.outcome = OptionScan::Outcome::version;
      return scan;
    }
    std::string name = argument;
    std::string value;
    if (listed(flags, argument)) {
      if (std::string error = take(name, value); !error.empty()) return usageError(std::move(error));
      continue;
    }
    bool hasValue = false;
    if (const std::size_t equals = argument.find('='); equals != std::string::npos) {
      name = argument.substr(0, equals);
      value = argument.substr(equals + 1);
      hasValue = true;
    }
    if (!listed(valued, name)) return usageError("unknown option '" + argument + "'");
    if (!hasValue) {
      if (i + 1 == arguments.size()) return usageError("option '" + name + "' needs a value");
      value = arguments[++i];
    }
    if (std::string error = take(name, value); !error.empty()) return usageError(std::move(error));
  }
  return scan;
}

}  // namespace velmora::amova
