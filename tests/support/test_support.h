// SPDX-License-Identifier: GPL-3.0-or-later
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

#include "base/engine_error.h"
#include "prep/run_host.h"
#include "support/temporary_directory.h"

namespace velmora::testing {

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
  // The completion message is recorded as a message, where it stands in the run.
  void showSuccess(std::string_view text) override { showMessage(text); }
  void closeDialog() override { events.push_back("close"); }
  void describeFailure(const EngineError& error) override { failureWhere = error.where(); }
};

}  // namespace velmora::testing
