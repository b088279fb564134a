// SPDX-License-Identifier: GPL-3.0-or-later
// The one scanner of every command line: options before or among the
// operands, "--" ending them, --help and --version answering at once, flags
// taken whole and the other options with a value as NAME VALUE or
// NAME=VALUE, each handed to the program in the order given. What an option
// means is each program's own.
//
// How a fault is worded is part of each program's interface (scripts and
// users know the words), so the wording is a parameter: velmora-prep keeps
// its own, the analysis programs share theirs.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora::cli {

struct ScanWording {
  bool shortHelp;           // -h asks for the help too
  bool helpTakesAnyValue;   // --help=x and --version=x answer as --help and --version
  bool unknownNamesWhole;   // an unknown --NAME=VALUE is named whole (else by --NAME alone)
  const char* missingValue;  // after the option's name when its value is missing at the end
  bool missingValueQuoted;   // the name in quotes after "option " ("option '--x' needs a value")
  const char* flagWithValue;  // after a flag's name given a value; null: such an argument is unknown
};

// velmora-amova, -pcoa, -convert and every later program: "unknown option
// '--x=1'", "option '--labels' needs a value"; -h is --help.
inline constexpr ScanWording analysisWording{true, false, true, " needs a value", true, nullptr};
// velmora-prep: "unknown option '--x'", "--levels needs a value", "--quiet takes no value".
inline constexpr ScanWording prepWording{false, true, false, " needs a value", false, " takes no value"};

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
                       const std::function<std::string(const std::string& name, const std::string& value)>& take,
                       const ScanWording& wording = analysisWording);

// Sets `distance`, `group` and `populationBase` to the three operands of an
// analysis of a run's files (DISTANCE_FILE GROUP_FILE POPULATION_BASE);
// returns the usage error when there are not three, "" when there are.
std::string takeRunFileOperands(const std::vector<std::string>& operands, std::string& distance, std::string& group,
                                std::string& populationBase);

// Returns a command line of type CommandLine that is the usage error `message`.
template <class CommandLine>
CommandLine usageErrorOf(std::string message) {
  CommandLine commandLine;
  commandLine.action = decltype(CommandLine::action)::usageError;
  commandLine.error = std::move(message);
  return commandLine;
}

// Gives `commandLine` what a scan that ended before the operands asks for
// (--help, --version, or a usage error in place of all else); returns
// whether the scan ended so.
template <class CommandLine>
bool endedBeforeOperands(const OptionScan& scan, CommandLine& commandLine) {
  switch (scan.outcome) {
    case OptionScan::Outcome::scanned: return false;
    case OptionScan::Outcome::help: commandLine.action = decltype(CommandLine::action)::help; return true;
    case OptionScan::Outcome::version: commandLine.action = decltype(CommandLine::action)::version; return true;
    case OptionScan::Outcome::usageError: commandLine = usageErrorOf<CommandLine>(scan.error); return true;
  }
  return false;
}

}  // namespace velmora::cli
