// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

#include "base/engine_error.h"
#include "base/platform.h"

namespace velmora {

namespace {

constexpr std::size_t bufferSize = 1 << 20;

// Returns the directory part of `path` ("" for a bare name) and its file name.
std::pair<std::string, std::string> splitPath(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {"", path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

std::atomic<unsigned> temporaryCounter{0};

// Returns the start of the temporary names of `name`: "." + name + ".part-".
std::string temporaryPrefix(const std::string& shortName) { return "." + shortName + ".part-"; }

// Removes the temporary files of `shortName` in `directory` ("" for the
// working directory) that a process left which no longer runs: one killed
// outright (SIGKILL, power loss) cannot clean up after itself. A name is
// removed only when it is exactly prefix + PID + "-" + number and no process
// of that PID exists, so a run that is still writing keeps its file.
void removeStaleTemporaries(const std::string& directory, const std::string& shortName) {
  DIR* folder = ::opendir(directory.empty() ? "." : directory.c_str());
  if (folder == nullptr) return;
  const std::string prefix = temporaryPrefix(shortName);
  const pid_t self = ::getpid();
  while (const dirent* entry = ::readdir(folder)) {
    const std::string_view name(entry->d_name);
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string_view rest = name.substr(prefix.size());
    const std::size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == rest.size() || dash > 10) continue;
    const auto digits = [](std::string_view text) {
      return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digits(rest.substr(0, dash)) || !digits(rest.substr(dash + 1))) continue;
    const long pid = std::strtol(std::string(rest.substr(0, dash)).c_str(), nullptr, 10);
    if (pid <= 0 || pid == self || pid > std::numeric_limits<pid_t>::max()) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // alive, or not ours to judge
    ::unlinkat(::dirfd(folder), entry->d_name, 0);
  }
  ::closedir(folder);
}

}  // namespace

OutputFile::OutputFile(std::string path) : m_path(std::move(path)) {
  struct stat info {};
  if (m_path.empty() || m_path.back() == '/' ||
      (::stat(m_path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))) {
    throw EngineError(ErrorKind::cannotWrite, "cannot create " + m_path + ": it names a directory");
  }
  // Reserved before the temporary file exists: a constructor that throws
  // after creating it would leave it behind.
  m_buffer.reserve(bufferSize);
  auto [directory, name] = splitPath(m_path);
  // The temporary name must fit wherever the name itself fits (255 bytes on
  // most file systems), so it carries only the start of a long name.
  const std::string shortName = name.substr(0, std::min<std::size_t>(name.size(), 200));
  removeStaleTemporaries(directory, shortName);
  for (int attempt = 0; attempt < 100; ++attempt) {
    m_temporaryPath = directory + temporaryPrefix(shortName) + std::to_string(::getpid()) + "-" +
                      std::to_string(temporaryCounter.fetch_add(1));
    m_fd = ::open(m_temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (m_fd >= 0) break;
    if (errno != EEXIST) fail("create", errno);
  }
  if (m_fd < 0) fail("create", EEXIST);
}

OutputFile::~OutputFile() {
  if (m_fd >= 0) {
    ::close(m_fd);
    ::unlink(m_temporaryPath.c_str());
  }
}

void OutputFile::fail(const char* what, int error) {
  if (m_fd >= 0) {
    ::close(m_fd);
    ::unlink(m_temporaryPath.c_str());
    m_fd = -1;
  }
  throw EngineError(ErrorKind::cannotWrite, std::string("cannot ") + what + " " + m_path + ": " + std::strerror(error));
}

void OutputFile::write(std::string_view text) {
  if (m_buffer.size() + text.size() > bufferSize) {
    flush();
    if (text.size() > bufferSize) return writeDirect(text.data(), text.size());
  }
  m_buffer.append(text);
}

void OutputFile::writeDirect(const char* data, std::size_t size) {
  flush();
  writeAll(data, size);
}

void OutputFile::writeAll(const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t written = ::write(m_fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      fail("write", errno);
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

void OutputFile::flush() {
  if (m_buffer.empty()) return;
  writeAll(m_buffer.data(), m_buffer.size());
  m_buffer.clear();
}

void OutputFile::commit() {
  flush();
  int fd = m_fd;
  m_fd = -1;
  if (::close(fd) != 0) {
    int error = errno;
    ::unlink(m_temporaryPath.c_str());
    throw EngineError(ErrorKind::cannotWrite, "cannot close " + m_path + ": " + std::strerror(error));
  }
  if (const int error = platform::replaceByRename(m_temporaryPath, m_path); error != 0) {
    ::unlink(m_temporaryPath.c_str());
    throw EngineError(ErrorKind::cannotWrite, "cannot write " + m_path + ": " + std::strerror(error));
  }
}

}  // namespace velmora
