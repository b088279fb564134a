// Small helpers shared by the engine and command-line tests: a temporary
// directory per test, whole-file reads and writes, and a RunHost that records
// everything a run tells its front end.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine_error.h"
#include "engine/run_host.h"

namespace velmora::testing {

// A fresh directory under the system's temporary directory, removed afterwards.
class TemporaryDirectory {
 public:
  TemporaryDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-test-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    m_path = buffer.data();
  }
  ~TemporaryDirectory() {
    std::error_code ignored;
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(m_path, ignored);
  }
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  // Returns the directory followed by "/", as outputDirectory holds it.
  std::string prefix() const { return m_path.string() + "/"; }
  std::filesystem::path path() const { return m_path; }
  std::string file(const std::string& name) const { return (m_path / name).string(); }

  // Returns the names of the files in the directory, sorted.
  std::vector<std::string> fileNames() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_path)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path m_path;
};

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Returns `lines` joined with CR LF after each, as the output files end their lines.
inline std::string crlfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// A RunHost that records the run: every call as one line of `events`.
class RecordingHost : public RunHost {
 public:
  RunInputs inputs;
  bool editorEmpty = false;
  std::vector<std::string> events;    // "stage: X", "row: Row 3", "message: ...", "buttons: off", ...
  std::vector<std::string> messages;  // the texts of the messages alone
  std::string failureWhere;
  bool recordRows = true;

  RunInputs runInputs() override { return inputs; }
  bool editorIsEmpty() override { return editorEmpty; }
  void setStageCaption(std::string_view text) override { events.push_back("stage: " + std::string(text)); }
  void setRowCaption(std::string_view text, RowProgress) override {
    if (recordRows) events.push_back("row: " + std::string(text));
  }
  void setButtonsEnabled(bool enabled) override { events.push_back(enabled ? "buttons: on" : "buttons: off"); }
  void setBusyPointer(bool busy) override { events.push_back(busy ? "pointer: busy" : "pointer: arrow"); }
  void showMessage(std::string_view text) override {
    events.push_back("message: " + std::string(text));
    messages.emplace_back(text);
  }
  void closeDialog() override { events.push_back("close"); }
  void describeFailure(const EngineError& error) override { failureWhere = error.where(); }
};

}  // namespace velmora::testing
