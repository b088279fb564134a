// SPDX-License-Identifier: GPL-3.0-or-later
// Running a command-line program of the build whole, as a shell runs it, for
// what it prints on each stream and how it ends; and the lines of a text.
// Shared by the tests of the command lines.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/temporary_directory.h"
#include "support/test_support.h"

namespace velmora::testing {

// What a program printed, and how it ended (-1: it did not end normally).
struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Returns the outcome of `executable` run with `arguments` (already quoted for the shell).
inline ProgramRun runCommandLine(const std::string& executable, const std::string& arguments) {
  TemporaryDirectory directory;
  const std::string command =
      "'" + executable + "' " + arguments + " >'" + directory.file("out") + "' 2>'" + directory.file("err") + "'";
  const int raw = std::system(command.c_str());
  ProgramRun run;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = readFile(directory.file("out"));
  run.err = readFile(directory.file("err"));
  return run;
}

// Returns the lines of `text`.
inline std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

}  // namespace velmora::testing
