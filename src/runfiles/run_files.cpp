#include "runfiles/run_files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "runfiles/labels.h"

namespace velmora {

namespace fs = std::filesystem;

std::string populationFilePath(const std::string& base, int32_t number) {
  return base + std::to_string(number) + ".pop";
}

bool isRunFile(const RunFiles& files, const std::string& path) {
  std::error_code error;
  const auto normal = [&error](const std::string& name) { return fs::absolute(name, error).lexically_normal(); };
  const fs::path target = normal(path);
  for (const std::string& file : {files.distance, files.group}) {
    std::error_code sameError;
    if (normal(file) == target || (fs::equivalent(path, file, sameError) && !sameError)) return true;
  }
  const std::string base = normal(files.populationBase).string();
  const std::string name = target.string();
  if (name.size() <= base.size() + 4 || name.compare(0, base.size(), base) != 0 || !name.ends_with(".pop")) return false;
  const std::string number = name.substr(base.size(), name.size() - base.size() - 4);
  return std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string labelsPathBeside(const std::string& dataFilePath) {
  const std::size_t slash = dataFilePath.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  std::string name = dataFilePath.substr(nameStart);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return dataFilePath.substr(0, nameStart) + name + ".labels.csv";
}

bool isLabelsFile(const std::string& path) {
  std::error_code error;
  if (fs::is_directory(path, error)) return false;
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::string start(labelsHeader.size() + 3, '\0');
  file.read(start.data(), static_cast<std::streamsize>(start.size()));
  start.resize(static_cast<std::size_t>(file.gcount()));
  if (start.starts_with("\xEF\xBB\xBF")) start.erase(0, 3);
  return start.starts_with(labelsHeader);
}

}  // namespace velmora
