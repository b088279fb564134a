// SPDX-License-Identifier: GPL-3.0-or-later
// What every command-line program does the same way: answering --help and
// --version, a usage error (its line, "Try 'PROGRAM --help'.", exit 2), the
// failure line ("PROGRAM: what went wrong", exit 1), notes on the error
// stream, and a progress line that only a terminal sees.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmora::cli {

// What a command line asks for.
enum class Action { run, help, version, usageError };

class Program {
 public:
  explicit Program(std::string name) : m_name(std::move(name)) {}

  const std::string& name() const { return m_name; }

  // Answers a command line that asks for no run: prints the help, the
  // version or the usage error; returns the exit status (0, 0, 2), or
  // nothing for a run.
  std::optional<int> answer(Action action, const std::string& usageError, const std::string& helpText) const;

  // Prints "PROGRAM: `message`" on the error stream.
  void printLine(const std::string& message) const;
  // Prints each of `lines` as printLine() does.
  void printLines(const std::vector<std::string>& lines) const;

  // Writes `text` on the standard output and flushes it; returns 0, or 1
  // after the failure line when it could not be written.
  int writeOutput(const std::string& text) const;

  // Returns the exit status of `body`: what it returns, or 1 after the
  // failure line of the exception it let out (a file the user named that is
  // malformed, an analysis that cannot be done, memory). `cleanUp` runs first
  // on every failure (the progress line's clear()).
  int guard(const std::function<int()>& body, const std::function<void()>& cleanUp = {}) const;

 private:
  std::string m_name;
};

// The progress of a long analysis on the error stream, one line redrawn in
// place, only when the error stream is a terminal: a pipe or a log stays clean.
class ProgressLine {
 public:
  explicit ProgressLine(const Program& program);
  ProgressLine(const Program& program, bool shown);

  bool shown() const { return m_shown; }
  // Shows `text` ("reading the files ...") until the next line.
  void showText(const std::string& text) const;
  // Shows `stage` with `done` of `total`, or with `done` products when `total` is 0.
  void show(const std::string& stage, int64_t done, int64_t total) const;
  // Wipes the line.
  void clear() const;
  // Returns show() as an analysis's progress callback; empty when not shown.
  std::function<void(const std::string&, int64_t, int64_t)> callback() const;

 private:
  const Program& m_program;
  bool m_shown;
};

}  // namespace velmora::cli
