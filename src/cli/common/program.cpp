// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/common/program.h"

#include <cstdio>
#include <exception>
#include <new>

#include "base/platform.h"
#include "base/version.h"

namespace velmora::cli {

// Turns a parsed command line or a body of work into an exit status and keeps results apart from
// messages: help, version and output text go to standard output, failure lines, notes and progress
// to the error stream under the program's name. A caller asks answer() first and goes on to its
// work only when that returns nothing; work run through guard() has its exceptions turned into
// status 1. A progress line holds a reference to its Program, so the Program must outlive it.
std::optional<int> Program::answer(Action action, const std::string& usageError, const std::string& helpText) const {
  switch (action) {
    case Action::help:
      std::fputs(helpText.c_str(), stdout);
      return 0;
    case Action::version:
      std::fputs(versionText(m_name).c_str(), stdout);
      return 0;
    case Action::usageError:
      std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", m_name.c_str(), usageError.c_str(), m_name.c_str());
      return 2;
    case Action::run:
      break;
  }
  return std::nullopt;
}

void Program::printLine(const std::string& message) const {
  std::fprintf(stderr, "%s: %s\n", m_name.c_str(), message.c_str());
}

void Program::printLines(const std::vector<std::string>& lines) const {
  for (const std::string& line : lines) printLine(line);
}

int Program::writeOutput(const std::string& text) const {
  std::fputs(text.c_str(), stdout);
  if (std::fflush(stdout) != 0) {
    printLine("cannot write the output");
    return 1;
  }
  return 0;
}

// The handler for bad_alloc has to stand first, because that type derives from std::exception and
// the first match wins. `cleanUp` runs before the message so that the failure line does not land
// on a half-drawn progress line.
int Program::guard(const std::function<int()>& body, const std::function<void()>& cleanUp) const {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    if (cleanUp) cleanUp();
    printLine("not enough memory");
  } catch (const std::exception& error) {
    if (cleanUp) cleanUp();
    printLine(error.what());
  }
  return 1;
}

ProgressLine::ProgressLine(const Program& program) : ProgressLine(program, platform::errorStreamIsTerminal()) {}

ProgressLine::ProgressLine(const Program& program, bool shown) : m_program(program), m_shown(shown) {}

// The carriage return at the end leaves the cursor at the start of the text, so whatever is
// printed next overwrites it.
void ProgressLine::showText(const std::string& text) const {
  if (m_shown) std::fprintf(stderr, "%s: %s\r", m_program.name().c_str(), text.c_str());
}

void ProgressLine::show(const std::string& stage, int64_t done, int64_t total) const {
  if (!m_shown) return;
  if (total > 0) {
    std::fprintf(stderr, "\r\033[K%s: %s %lld of %lld", m_program.name().c_str(), stage.c_str(),
                 static_cast<long long>(done), static_cast<long long>(total));
  } else {
    std::fprintf(stderr, "\r\033[K%s: %s (%lld products)", m_program.name().c_str(), stage.c_str(),
                 static_cast<long long>(done));
  }
}

void ProgressLine::clear() const {
  if (m_shown) std::fputs("\r\033[K", stderr);
}

// The returned function captures `this`: it must not be called after the ProgressLine is gone.
std::function<void(const std::string&, int64_t, int64_t)> ProgressLine::callback() const {
  if (!m_shown) return {};
  return [this](const std::string& stage, int64_t done, int64_t total) { show(stage, done, total); };
}

}  // namespace velmora::cli
