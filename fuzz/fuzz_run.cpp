// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: a whole run, from a data file on disk to the output files.
//
// The first byte of an input chooses the run, the rest is the data file:
//   bit 0   two-level (1) or three-level (0)
//   bits 1-2  distance measure 0, 1, 2 (3 counts as 0)
//   bit 3   a fingerprint file is named
//   bit 4   two threads instead of one
//   bit 6   the missing-value code 9, every marker and individual kept...
//   bit 5   ...or, with bit 6, those with more than 50 % missing left out
// Seeds start with a printable byte (' ' to '?', with missing data '@' to
// '~') for that reason.
//
// The host answers everything: fixed valid names, an editor that is not
// empty. After the run either every file it should write is there and
// complete, or the run ended with one of the two failure messages; in both
// cases no temporary file (".NAME.part-...") is left in the directory. A
// completed run's files are also checked against each other: the population
// files count the N individuals kept and every fingerprint, and with a
// fingerprint file every distance is recomputed here from the fingerprints'
// states (on the markers scored in both). Two threads must write the bytes of
// one. Any other outcome aborts so that libFuzzer, or
// the replay program, reports it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "prep/data_set_reader.h"
#include "base/engine_error.h"
#include "prep/messages.h"
#include "prep/missing_data.h"
#include "prep/run_driver.h"
#include "prep/run_host.h"

namespace {

namespace fs = std::filesystem;

// Aborts with `what` when `condition` is false.
void require(bool condition, const std::string& what) {
  if (!condition) {
    std::fprintf(stderr, "fuzz_run: %s\n", what.c_str());
    std::abort();
  }
}

// One scratch directory per process, emptied before every run.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = (fs::temp_directory_path() / "velmora-fuzz-run-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    require(::mkdtemp(buffer.data()) != nullptr, "cannot create a scratch directory");
    m_path = buffer.data();
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
  }

  const fs::path& path() const { return m_path; }

  // Removes everything in the directory.
  void empty() {
    for (const auto& entry : fs::directory_iterator(m_path)) fs::remove_all(entry.path());
  }

  // Returns the names of the files in the directory.
  std::vector<std::string> names() const {
    std::vector<std::string> result;
    for (const auto& entry : fs::directory_iterator(m_path)) result.push_back(entry.path().filename().string());
    return result;
  }

 private:
  fs::path m_path;
};

// Returns this process's scratch directory, made on first use.
ScratchDirectory& scratch() {
  static ScratchDirectory directory;
  return directory;
}

// A front end that says yes to everything and remembers the messages.
class AnsweringHost : public velmora::RunHost {
 public:
  explicit AnsweringHost(velmora::RunInputs inputs) : m_inputs(std::move(inputs)) {}

  velmora::RunInputs runInputs() override { return m_inputs; }
  bool editorIsEmpty() override { return false; }
  void setStageCaption(std::string_view) override {}
  void setRowCaption(std::string_view, velmora::RowProgress) override {}
  void setButtonsEnabled(bool) override {}
  void setBusyPointer(bool) override {}
  void showMessage(std::string_view text) override { messages.emplace_back(text); }
  void showSuccess(std::string_view text) override { messages.emplace_back(text); }
  void showNote(std::string_view text) override { notes.emplace_back(text); }
  void closeDialog() override { ++closes; }
  void describeFailure(const velmora::EngineError& error) override { failureWhere = error.where(); }

  std::vector<std::string> messages;
  std::vector<std::string> notes;  // after a completed run only
  std::string failureWhere;
  int closes = 0;

 private:
  velmora::RunInputs m_inputs;
};

// Returns the bytes of the file at `path` ("" when it cannot be read).
std::string readWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Splits `text` at CR LF; aborts on a line end of another kind or a last line without one.
std::vector<std::string> crlfLines(const std::string& text, const std::string& file) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    require(end != std::string::npos, file + ": the last line has no CR LF");
    std::string line = text.substr(start, end - start);
    require(line.find_first_of("\r\n") == std::string::npos, file + ": a stray CR or LF");
    lines.push_back(std::move(line));
    start = end + 2;
  }
  return lines;
}

// Returns the whole numbers of `line` in order; words between them are skipped.
std::vector<long> numbersOf(const std::string& line) {
  std::vector<long> numbers;
  std::istringstream in(line);
  std::string word;
  while (in >> word) {
    std::size_t used = 0;
    try {
      long value = std::stol(word, &used);
      if (used == word.size()) numbers.push_back(value);
    } catch (const std::logic_error&) {
    }
  }
  return numbers;
}

// Checks the distance file: F in the header, then F rows of 1..F values ending
// in 0; returns the values of each row as written (row i at index i - 1).
std::vector<std::vector<std::string>> checkDistanceFile(const fs::path& path) {
  const std::vector<std::string> lines = crlfLines(readWhole(path), "distance file");
  require(!lines.empty(), "distance file: empty");
  const std::vector<long> header = numbersOf(lines[0]);
  require(!header.empty(), "distance file: no header");
  const long f = header.back();
  require(static_cast<long>(header.size()) == f, "distance file: header does not count 1..F");
  require(static_cast<long>(lines.size()) == f + 1, "distance file: not F rows");
  std::vector<std::vector<std::string>> rows;
  for (long i = 1; i <= f; ++i) {
    std::istringstream in(lines[static_cast<std::size_t>(i)]);
    std::vector<std::string> values;
    std::string value;
    while (in >> value) values.push_back(value);
    require(static_cast<long>(values.size()) == i, "distance file: row " + std::to_string(i) + " has not i values");
    require(values.back() == "0", "distance file: diagonal not 0");
    rows.push_back(std::move(values));
  }
  return rows;
}

// Returns the distance text for two fingerprints' states under `measure`,
// computed here from the definitions, independently of the engine: on the
// markers scored in both (a state equal to `missing`, when there is one, is
// not scored), Excoffier's count scaled to all markers.
std::string expectedDistance(const std::vector<long>& x, const std::vector<long>& y, long presence,
                             std::optional<long> missing, int measure) {
  long a = 0, b = 0, c = 0, d = 0;
  for (std::size_t k = 0; k < x.size(); ++k) {
    if (missing && (x[k] == *missing || y[k] == *missing)) continue;
    const bool px = x[k] == presence;
    const bool py = y[k] == presence;
    a += px && py;
    b += px && !py;
    c += !px && py;
    d += !px && !py;
  }
  const long compared = a + b + c + d;
  require(compared > 0 || x.empty(), "a completed run with two fingerprints scored on no common marker");
  double distance = static_cast<double>(b + c);
  if (measure == 0 && compared > 0) {
    distance = static_cast<double>(b + c) * static_cast<double>(x.size()) / static_cast<double>(compared);
  } else if (measure == 1) {
    const long present = (a + b) + (a + c);
    distance = present == 0 ? 100.0 : 100.0 * (1.0 - static_cast<double>(2 * a) / static_cast<double>(present));
  } else if (measure == 2) {
    distance = 100.0 * (1.0 - static_cast<double>(a + d) / static_cast<double>(compared));
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.7g", static_cast<double>(static_cast<float>(distance)));
  return text;
}

// Checks the fingerprint file against the data set's header and the distance
// file: F distinct rows of M codes, and every distance as the definitions give it.
void checkFingerprintFile(const fs::path& path, const velmora::DataSet& header,
                          const std::vector<std::vector<std::string>>& distances, int measure) {
  const std::vector<std::string> lines = crlfLines(readWhole(path), "fingerprint file");
  require(lines.size() >= 10 && lines[9].empty(), "fingerprint file: explanation");
  std::vector<std::vector<long>> states;
  for (std::size_t i = 10; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const std::string number = " " + std::to_string(states.size() + 1) + "       ";
    require(line.compare(0, number.size(), number) == 0, "fingerprint file: row number");
    std::vector<long> row;
    std::istringstream in(line.substr(number.size()));
    std::string field;
    while (std::getline(in, field, ',')) {
      const long value = std::stol(field);
      require(value == header.presenceCode || value == header.absenceCode ||
                  (header.missingCode && value == *header.missingCode),
              "fingerprint file: a state of neither code");
      row.push_back(value);
    }
    require(static_cast<long>(row.size()) == header.markerCount || (header.markerCount == 0 && row.empty()),
            "fingerprint file: not M states");
    for (const std::vector<long>& earlier : states) require(earlier != row, "fingerprint file: a fingerprint twice");
    states.push_back(std::move(row));
  }
  require(states.size() == distances.size(), "fingerprint file and distance file differ in F");
  for (std::size_t i = 1; i < states.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      const std::string expected = expectedDistance(
          states[j], states[i], header.presenceCode,
          header.missingCode ? std::optional<long>(*header.missingCode) : std::nullopt, measure);
      require(distances[i][j] == expected, "distance " + std::to_string(j + 1) + "-" + std::to_string(i + 1) + " is " +
                                               distances[i][j] + ", not " + expected);
    }
  }
}

// Checks population file `path`: its header's count equals the sum of its
// rows' counts, and its fingerprints ascend within 1..F. Returns the count.
long checkPopulationFile(const fs::path& path, long number, long fingerprints, std::vector<bool>& seen) {
  const std::vector<std::string> lines = crlfLines(readWhole(path), path.filename().string());
  require(!lines.empty(), "population file without a header");
  const std::vector<long> header = numbersOf(lines[0]);
  require(header.size() == 2 && header[1] == number, "population file header");
  long members = 0;
  long previous = 0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<long> row = numbersOf(lines[i]);
    require(row.size() == 2 && row[1] >= 1, "population file row");
    require(row[0] > previous && row[0] <= fingerprints, "population file: fingerprints out of order or range");
    previous = row[0];
    seen[static_cast<std::size_t>(row[0])] = true;
    members += row[1];
  }
  require(members == header[0], "population file: counts do not add up to its size");
  return members;
}

// Checks that a completed run left every file it should, each complete and
// agreeing with the others and with the data set's `header`.
void checkCompletedRun(const fs::path& directory, const velmora::DataSet& header, bool fingerprintFile, int measure) {
  require(fs::is_regular_file(directory / "fuzz.dis"), "completed without the distance file");
  require(fs::is_regular_file(directory / "fuzz.grp"), "completed without the group file");
  require(fs::is_regular_file(directory / "fuzz.fp") == fingerprintFile, "fingerprint file present or missing");
  const std::vector<std::vector<std::string>> distances = checkDistanceFile(directory / "fuzz.dis");
  const long fingerprints = static_cast<long>(distances.size());
  if (fingerprintFile) checkFingerprintFile(directory / "fuzz.fp", header, distances, measure);

  const std::vector<std::string> group = crlfLines(readWhole(directory / "fuzz.grp"), "group file");
  require(!group.empty(), "group file: empty");
  const std::vector<long> regions = numbersOf(group[0].substr(0, group[0].find("regions")));
  const std::size_t totalAt = group[0].find("a total of");
  require(regions.size() == 1 && totalAt != std::string::npos, "group file header");
  const long populations = numbersOf(group[0].substr(totalAt + 10))[0];
  long members = 0;
  std::vector<bool> seen(static_cast<std::size_t>(fingerprints) + 1, false);
  for (long k = 1; k <= populations; ++k) {
    const fs::path file = directory / ("pop" + std::to_string(k) + ".pop");
    require(fs::is_regular_file(file), "completed without " + file.filename().string());
    members += checkPopulationFile(file, k, fingerprints, seen);
  }
  require(!fs::exists(directory / ("pop" + std::to_string(populations + 1) + ".pop")), "a population file too many");
  require(members == header.individualCount, "the population files do not count N individuals");
  for (long f = 1; f <= fingerprints; ++f) {
    require(seen[static_cast<std::size_t>(f)], "fingerprint " + std::to_string(f) + " in no population");
  }
}

// Returns the files of `directory` other than the data file, by name.
std::map<std::string, std::string> outputsIn(const fs::path& directory) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && name != "data.txt") files[name] = readWhole(entry.path());
  }
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned options = data[0];
  ScratchDirectory& directory = scratch();
  directory.empty();
  const fs::path dataFile = directory.path() / "data.txt";
  {
    std::ofstream out(dataFile, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    require(out.good(), "cannot write the data file");
  }

  velmora::RunInputs inputs;
  inputs.distanceFileName = "fuzz.dis";
  inputs.groupFileName = "fuzz.grp";
  inputs.populationName = "pop";
  const bool fingerprintFile = (options & 8) != 0;
  if (fingerprintFile) inputs.fingerprintFileName = "fuzz.fp";
  inputs.distanceMeasure = *velmora::measureAt(static_cast<int>((options >> 1) & 3) % 3);

  velmora::RunSettings settings;
  settings.dataFilePath = dataFile.string();
  settings.outputDirectory = directory.path().string() + "/";
  settings.twoLevelAnalysis = (options & 1) != 0;
  if ((options & 64) != 0) {
    const double limit = (options & 32) != 0 ? 50 : 100;
    settings.missingData = velmora::MissingDataChoice{9, limit, limit};
  }
  velmora::RunOptions runOptions;
  runOptions.threadCount = (options & 16) != 0 ? 2 : 1;

  AnsweringHost host(inputs);
  const velmora::RunOutcome outcome = velmora::startRun(host, settings, runOptions);

  for (const std::string& name : directory.names()) {
    require(name.find(".part-") == std::string::npos || name[0] != '.', "temporary file left: " + name);
  }
  require(host.closes == 1, "the dialog was not closed exactly once");
  require(!host.messages.empty(), "a run without a message");
  switch (outcome) {
    case velmora::RunOutcome::completed: {
      require(host.messages.back() == velmora::messages::filesCreated, "completed without its message");
      for (const std::string& note : host.notes) {
        require(note.starts_with("line ") && note.ends_with(" the header gives"), "a note of another form");
      }
      // The same bytes read in memory (and filtered) give the counts and codes to check the files against.
      velmora::DataSet header =
          velmora::readDataSetFromText(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1),
                                       settings.twoLevelAnalysis, settings.missingData.code);
      if (settings.missingData.code) {
        const velmora::MissingDataTally tally = velmora::applyMissingDataFilters(header, settings.missingData);
        const bool summarised = host.messages.size() >= 2 &&
                                host.messages[host.messages.size() - 2].rfind("Missing data: ", 0) == 0;
        require(summarised == (tally.missingStates > 0), "the missing data summarised or not as they were");
      }
      checkCompletedRun(directory.path(), header, fingerprintFile, static_cast<int>(inputs.distanceMeasure));
      if (runOptions.threadCount > 1) {
        // One thread must write the very same bytes as several.
        const fs::path single = directory.path() / "single";
        fs::create_directory(single);
        settings.outputDirectory = single.string() + "/";
        AnsweringHost again(inputs);
        require(velmora::startRun(again, settings, velmora::RunOptions{1}) == velmora::RunOutcome::completed,
                "a second run failed");
        require(outputsIn(single) == outputsIn(directory.path()), "one thread wrote other bytes than two");
      }
      break;
    }
    case velmora::RunOutcome::markerCodeError:
      require(host.messages.back() == velmora::messages::markerCode, "marker-code failure without its message");
      require(!fs::exists(directory.path() / "fuzz.dis"), "marker-code failure after writing");
      break;
    case velmora::RunOutcome::generalError:
      require(host.messages.back() == velmora::messages::generalError, "failure without the general message");
      require(!host.failureWhere.empty(), "failure that does not say what went wrong");
      break;
    default:
      require(false, "a name or data test failed on valid names");
  }
  return 0;
}
