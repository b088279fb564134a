// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/platform.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <new>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/mman.h>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace velmora::platform {

int64_t fileSize(std::FILE* file) noexcept {
#ifdef _WIN32
  if (_fseeki64(file, 0, SEEK_END) != 0) return -1;
  return _ftelli64(file);
#else
  if (::fseeko(file, 0, SEEK_END) != 0) return -1;
  return static_cast<int64_t>(::ftello(file));
#endif
}

bool seekTo(std::FILE* file, int64_t offset) noexcept {
#ifdef _WIN32
  return _fseeki64(file, offset, SEEK_SET) == 0;
#else
  return ::fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

int replaceByRename(const std::string& from, const std::string& to) noexcept {
#ifdef _WIN32
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
  // MoveFileExA reports its failures through GetLastError, not errno, so every failure becomes
  // this one errno value, which callers can pass to strerror.
  return EACCES;
#else
  // POSIX rename works only within one file system; OutputFile meets this by creating its
  // temporary file in the target's directory.
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
#endif
}

bool errorStreamIsTerminal() noexcept {
#ifdef _WIN32
  return _isatty(_fileno(stderr)) != 0;
#else
  return ::isatty(STDERR_FILENO) == 1;
#endif
}

std::string signalName(int number) {
#if defined(__GLIBC__)
  // A number unknown to glibc gives null here and falls through to the decimal form at the end.
  if (const char* name = sigabbrev_np(number)) return name;
#else
  switch (number) {
    case SIGINT: return "INT";
    case SIGTERM: return "TERM";
#ifdef SIGHUP
    case SIGHUP: return "HUP";
#endif
    default: break;
  }
#endif
  return std::to_string(number);
}

void* allocateLarge(std::size_t bytes) {
  constexpr std::size_t hugePageBytes = std::size_t{2} << 20;
  // malloc(0) may return null, which the check below would take for exhausted memory.
  bytes = bytes == 0 ? 1 : bytes;
#ifndef _WIN32
  // Requests from 4 MiB up take this path; smaller ones go to malloc. Both results can be released
  // with std::free.
  if (bytes >= 2 * hugePageBytes) {
    // Rounds up to whole 2 MiB units, as aligned_alloc may require a size that is a multiple of
    // the alignment: 5 MiB becomes 6 MiB.
    std::size_t rounded = (bytes + hugePageBytes - 1) / hugePageBytes * hugePageBytes;
    void* memory = std::aligned_alloc(hugePageBytes, rounded);
    if (memory == nullptr) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    ::madvise(memory, rounded, MADV_HUGEPAGE);  // a hint: without it the pages are small
#endif
    return memory;
  }
#endif
  void* memory = std::malloc(bytes);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

}  // namespace velmora::platform
