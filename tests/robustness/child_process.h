// SPDX-License-Identifier: GPL-3.0-or-later
// Runs velmora-prep (or another program of the build) in a child process
// under resource limits, with variables added to its environment.
//
// The limits are set in the forked child before exec, so the test process
// itself keeps its own. A limit on file size comes with SIGXFSZ ignored, so
// that a write past it fails with EFBIG as it would on a full disk instead of
// killing the program. Under AddressSanitizer a limit on address space cannot
// work (the sanitizer reserves terabytes of shadow memory), so there the same
// bound is given to the sanitizer as its hard limit on resident memory.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace velmora::testing {

struct ChildLimits {
  rlim_t addressSpaceBytes = 0;  // 0: no limit
  rlim_t fileSizeBytes = 0;      // 0: no limit
  // A program still running after this many seconds is ended by SIGALRM, so
  // that one that never ends fails its test instead of holding it. 0: never.
  unsigned alarmSeconds = 0;
};

// A variable set in the child's environment.
struct EnvironmentVariable {
  std::string name;
  std::string value;
};

struct ProgramResult {
  int status = -1;  // exit status, or -1 when the child did not exit normally
  int signal = 0;   // the signal that ended it, if one did
  std::string out;
  std::string err;
};

// Returns true when the programs of this build run under AddressSanitizer.
constexpr bool underAddressSanitizer() {
#if defined(VELMORA_PREP_SANITIZED) || defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

// Runs `program` with `arguments` in `directory` under `limits`, with
// `environment` added to its own; returns how it ended.
inline ProgramResult runProgramLimited(const std::string& program, const std::vector<std::string>& arguments,
                                       const std::string& directory, const ChildLimits& limits,
                                       const std::vector<EnvironmentVariable>& environment = {}) {
  TemporaryDirectory capture;
  const std::string outPath = capture.file("out.txt");
  const std::string errPath = capture.file("err.txt");
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());

  pid_t child = ::fork();
  if (child == 0) {
    int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int in = ::open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || in < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 || ::dup2(in, 0) < 0 ||
        ::chdir(directory.c_str()) != 0) {
      ::_exit(126);
    }
    if (limits.fileSizeBytes != 0) {
      ::signal(SIGXFSZ, SIG_IGN);
      struct rlimit limit {limits.fileSizeBytes, limits.fileSizeBytes};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
    }
    if (limits.addressSpaceBytes != 0) {
      if (underAddressSanitizer()) {
        std::string options = "hard_rss_limit_mb=" + std::to_string(limits.addressSpaceBytes >> 20);
        if (const char* given = std::getenv("ASAN_OPTIONS")) options = std::string(given) + ":" + options;
        ::setenv("ASAN_OPTIONS", options.c_str(), 1);
      } else {
        struct rlimit limit {limits.addressSpaceBytes, limits.addressSpaceBytes};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
      }
    }
    for (const EnvironmentVariable& variable : environment) ::setenv(variable.name.c_str(), variable.value.c_str(), 1);
    if (limits.alarmSeconds != 0) {
      ::signal(SIGALRM, SIG_DFL);
      ::alarm(limits.alarmSeconds);  // a pending alarm outlives exec
    }
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ProgramResult result;
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return result;
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.out = readFile(outPath);
  result.err = readFile(errPath);
  return result;
}

// Runs velmora-prep with `arguments` in `directory` under `limits`; returns how it ended.
inline ProgramResult runPrepLimited(const std::vector<std::string>& arguments, const std::string& directory,
                                    const ChildLimits& limits, const std::vector<EnvironmentVariable>& environment = {}) {
  return runProgramLimited(VELMORA_BIN_DIR "/velmora-prep", arguments, directory, limits, environment);
}

// A program of the build running in a child process, for tests that act
// while it works (signals). Its standard output and error go to files read
// when it ends.
class RunningProgram {
 public:
  // Starts `program` with `arguments` in `directory`, with VELMORA_THREADS=`threads`.
  RunningProgram(const std::string& program, const std::vector<std::string>& arguments, const std::string& directory,
                 int threads) {
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    const std::string outPath = m_capture.file("out.txt");
    const std::string errPath = m_capture.file("err.txt");
    m_child = ::fork();
    if (m_child == 0) {
      int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int in = ::open("/dev/null", O_RDONLY);
      if (out < 0 || err < 0 || in < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 || ::dup2(in, 0) < 0 ||
          ::chdir(directory.c_str()) != 0) {
        ::_exit(126);
      }
      ::setenv("VELMORA_THREADS", std::to_string(threads).c_str(), 1);
      std::vector<char*> argv;
      for (std::string& word : words) argv.push_back(word.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
  }
  ~RunningProgram() {
    if (m_child > 0) {
      ::kill(m_child, SIGKILL);
      ::waitpid(m_child, nullptr, 0);
    }
  }
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  // Returns the child's process id (-1 when it could not be started).
  pid_t pid() const { return m_child; }
  // Returns true while the child has not ended.
  bool running() {
    if (m_child <= 0 || m_ended) return false;
    int status = 0;
    if (::waitpid(m_child, &status, WNOHANG) == m_child) {
      record(status);
      return false;
    }
    return true;
  }
  // Waits for the child to end; returns how it ended.
  ProgramResult finish() {
    if (m_child > 0 && !m_ended) {
      int status = 0;
      if (::waitpid(m_child, &status, 0) == m_child) record(status);
    }
    m_result.out = readFile(m_capture.file("out.txt"));
    m_result.err = readFile(m_capture.file("err.txt"));
    return m_result;
  }

 private:
  void record(int status) {
    m_ended = true;
    if (WIFEXITED(status)) m_result.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) m_result.signal = WTERMSIG(status);
    m_child = -m_child;  // reaped: the destructor must not signal a reused pid
  }

  TemporaryDirectory m_capture;
  pid_t m_child = -1;
  bool m_ended = false;
  ProgramResult m_result;
};

// Returns the names in `directory` that look like a run's temporary files (".NAME.part-...").
inline std::vector<std::string> temporaryFilesIn(const std::filesystem::path& directory) {
  std::vector<std::string> found;
  if (!std::filesystem::is_directory(directory)) return found;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".") && name.find(".part-") != std::string::npos) found.push_back(name);
  }
  return found;
}

}  // namespace velmora::testing
