// SPDX-License-Identifier: GPL-3.0-or-later
#include "runfiles/run_files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <vector>

#include "base/file_error.h"
#include "runfiles/labels.h"

namespace velmora {

namespace fs = std::filesystem;

// Builds and recognises the paths of a run's files, asking the file system where a name alone
// cannot decide. A population base is found by trying candidate bases against the files on disk,
// and the write-over check reuses that resolution to see through a base given as one of its own
// files. The labels file is found by deriving its name from the data file's and then testing its
// first bytes. Nothing is kept between calls, so each answer holds only for the disk as it was
// then.
std::string populationFilePath(const std::string& base, int32_t number) {
  return base + std::to_string(number) + ".pop";
}

namespace {

// Returns whether population files 1..populationTotal (1 when 0) of `base` all exist.
bool populationFilesExist(const std::string& base, int32_t populationTotal) {
  std::error_code error;
  for (int32_t number = 1; number <= std::max(populationTotal, 1); ++number) {
    // The error_code overload reports an unreadable path as "not a regular file" instead of
    // throwing, so a bad candidate is merely dropped.
    if (!fs::is_regular_file(populationFilePath(base, number), error)) return false;
  }
  return true;
}

// Returns "B1.pop .. BP.pop" (or "B1.pop") for messages.
std::string filesOf(const std::string& base, int32_t populationTotal) {
  if (populationTotal <= 1) return populationFilePath(base, 1);
  return populationFilePath(base, 1) + " .. " + populationFilePath(base, populationTotal);
}

}  // namespace

std::string populationBaseFor(const std::string& given, int32_t populationTotal) {
  if (!given.ends_with(".pop")) return given;
  std::vector<std::string> candidates = {given};
  const std::string stem = given.substr(0, given.size() - 4);
  // Each step gives one more trailing digit to the file number. For "p2015.pop" the candidates are
  // "p2015.pop", "p201", "p20", "p2" and "p"; "p2015" is not among them, since it would leave no
  // digit for the number.
  for (std::size_t cut = stem.size(); cut > 0 && stem[cut - 1] >= '0' && stem[cut - 1] <= '9'; --cut) {
    candidates.push_back(stem.substr(0, cut - 1));
  }
  std::vector<std::string> fitting;
  for (const std::string& candidate : candidates) {
    if (populationFilesExist(candidate, populationTotal)) fitting.push_back(candidate);
  }
  if (fitting.size() == 1) return fitting.front();
  std::string listed;
  // With no fit the message lists all that was tried, otherwise only the bases that compete.
  const std::vector<std::string>& named = fitting.empty() ? candidates : fitting;
  for (std::size_t k = 0; k < named.size(); ++k) {
    listed += (k == 0 ? "" : k + 1 == named.size() ? " and " : ", ") + filesOf(named[k], populationTotal);
  }
  if (fitting.empty()) {
    throw FileError(given, 0, "names a population file, but no set of population files fits it: looked for " +
                                       listed);
  }
  throw FileError(given, 0, "fits more than one set of population files: " + listed +
                                     "; give the base of the one meant (the path without the number and \".pop\")");
}

bool sameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return fs::equivalent(a, b, error) && !error;
}

bool isRunFile(const RunFiles& files, const std::string& path) {
  std::error_code error;
  // Comparing normalised absolute names also works for files that do not exist yet, where
  // sameFile() has nothing to compare.
  const auto normal = [&error](const std::string& name) { return fs::absolute(name, error).lexically_normal(); };
  const fs::path target = normal(path);
  for (const std::string& file : {files.distance, files.group}) {
    if (normal(file) == target || sameFile(path, file)) return true;
  }
  const std::string name = target.string();
  const auto isPopulationFileOf = [&](const std::string& given) {
    const std::string base = normal(given).string();
    // The length test demands at least one character between base and ".pop", without which
    // all_of() below would accept an empty number. With base "/d/p", "/d/p12.pop" has 10
    // characters, more than 4 + 4, and leaves "12".
    if (name.size() <= base.size() + 4 || name.compare(0, base.size(), base) != 0 || !name.ends_with(".pop")) {
      return false;
    }
    const std::string number = name.substr(base.size(), name.size() - base.size() - 4);
    return std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (isPopulationFileOf(files.populationBase)) return true;
  // A base given as one of its files (BASEk.pop) names the files of the base
  // the readers resolve it to; when it resolves to none, the base as given stands.
  if (!files.populationBase.ends_with(".pop")) return false;
  std::string resolved;
  try {
    // RunFiles carries no population total, so 0 is passed and a candidate fits as soon as its
    // file 1 exists.
    resolved = populationBaseFor(files.populationBase, 0);
  } catch (const FileError&) {
    return false;
  }
  return resolved != files.populationBase && isPopulationFileOf(resolved);
}

std::string labelsPathBeside(const std::string& dataFilePath) {
  const std::size_t slash = dataFilePath.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  std::string name = dataFilePath.substr(nameStart);
  // The dot is sought in the name alone, so that "runs.v2/data" becomes "runs.v2/data.labels.csv"
  // and the folder keeps its dot.
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return dataFilePath.substr(0, nameStart) + name + ".labels.csv";
}

bool isLabelsFile(const std::string& path) {
  std::error_code error;
  if (fs::is_directory(path, error)) return false;
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  // Three bytes more than the header, so that a whole header is still there once a byte-order mark
  // is removed.
  std::string start(labelsHeader.size() + 3, '\0');
  file.read(start.data(), static_cast<std::streamsize>(start.size()));
  start.resize(static_cast<std::size_t>(file.gcount()));
  if (start.starts_with("\xEF\xBB\xBF")) start.erase(0, 3);
  return start.starts_with(labelsHeader);
}

std::string existingLabelsBeside(const std::string& dataFilePath) {
  std::string path = labelsPathBeside(dataFilePath);
  return isLabelsFile(path) ? path : std::string();
}

}  // namespace velmora
