// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/text_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/engine_error.h"
#include "base/file_error.h"
#include "base/stop_flag.h"

namespace velmora {

namespace {

// Serves input bytes either from a file descriptor through one reused buffer, or straight from
// text the caller owns, with no descriptor. Both forms share the range from m_cursor to m_end:
// peek() calls refill() once that range is empty, and a descriptor of -1 makes refill() report the
// end at once. Faults go through fail(), where m_faults picks the exception type. A chunk is 1 <<
// 20 = 1048576 bytes.
constexpr std::size_t chunkSize = std::size_t{1} << 20;

}  // namespace

TextSource::TextSource(std::string path, int fd, std::string_view text)
    : m_path(std::move(path)), m_fd(fd), m_size(text.size()), m_cursor(text.data()), m_end(text.data() + text.size()) {}

void TextSource::fail(const char* action, const std::string& reason) const {
  if (m_faults == SourceFaults::run) {
    throw EngineError(ErrorKind::cannotOpen, std::string(action) + " " + m_path + ": " + reason);
  }
  throw FileError(m_path, 0, 0, std::string(action) + " the file: " + reason);
}

TextSource TextSource::openFile(const std::string& path, SourceFaults faults, const StopFlag* stop) {
  // Built before the file is opened, so that fail() already has the path and the fault style to
  // report with.
  TextSource source(path, -1, {});
  source.m_faults = faults;
  source.m_stop = stop;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) source.fail("cannot open", std::strerror(errno));
  source.m_fd = fd;  // from here the source closes the file, also when this fails
  struct stat info {};
  if (::fstat(fd, &info) == 0) {
    // Opening a directory read-only can succeed, so it is refused here and not at the first read.
    if (S_ISDIR(info.st_mode)) source.fail("cannot open", "it is a directory");
    if (S_ISREG(info.st_mode)) source.m_size = static_cast<std::size_t>(info.st_size);
  }
  source.m_buffer = std::make_unique<char[]>(chunkSize);
  // Equal pointers mean no bytes at hand, so the first peek() reads the first chunk.
  source.m_cursor = source.m_end = source.m_buffer.get();
  return source;
}

TextSource TextSource::fromText(std::string_view text, std::string path) { return TextSource(std::move(path), -1, text); }

// Moving the buffer's unique_ptr leaves the array where it is, so the copied m_cursor and m_end
// still point into it.
TextSource::TextSource(TextSource&& other) noexcept
    : m_path(std::move(other.m_path)),
      m_faults(other.m_faults),
      m_stop(other.m_stop),
      m_fd(other.m_fd),
      m_size(other.m_size),
      m_buffer(std::move(other.m_buffer)),
      m_cursor(other.m_cursor),
      m_end(other.m_end) {
  // Without this both objects would close the same descriptor.
  other.m_fd = -1;
  other.m_cursor = other.m_end = nullptr;
}

TextSource::~TextSource() {
  if (m_fd >= 0) ::close(m_fd);
}

// Each refill overwrites the buffer from its start, so a pointer taken from cursor() earlier must
// not be used after it.
bool TextSource::refill() {
  if (m_fd < 0) return false;
  throwIfStopRequested(m_stop);
  for (;;) {
    const ssize_t got = ::read(m_fd, m_buffer.get(), chunkSize);
    if (got > 0) {
      m_cursor = m_buffer.get();
      m_end = m_cursor + got;
      return true;
    }
    if (got == 0) return false;
    if (errno == EINTR) continue;
    fail("cannot read", std::strerror(errno));
  }
}

}  // namespace velmora
