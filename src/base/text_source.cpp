#include "base/text_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/format_error.h"
#include "base/stop_check.h"

namespace velmora {

namespace {

constexpr std::size_t chunkSize = std::size_t{1} << 20;

}  // namespace

TextSource::TextSource(std::string path, int fd, std::string_view text)
    : m_path(std::move(path)), m_fd(fd), m_cursor(text.data()), m_end(text.data() + text.size()) {}

TextSource TextSource::openFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw FormatError(path, 0, 0, std::string("cannot open the file: ") + std::strerror(errno));
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    throw FormatError(path, 0, 0, "cannot open the file: it is a directory");
  }
  TextSource source(path, fd, {});
  source.m_buffer = std::make_unique<char[]>(chunkSize);  // on failure the source closes the file
  source.m_cursor = source.m_end = source.m_buffer.get();
  return source;
}

TextSource TextSource::fromText(std::string_view text, std::string path) { return TextSource(std::move(path), -1, text); }

TextSource::TextSource(TextSource&& other) noexcept
    : m_path(std::move(other.m_path)),
      m_fd(other.m_fd),
      m_buffer(std::move(other.m_buffer)),
      m_cursor(other.m_cursor),
      m_end(other.m_end) {
  other.m_fd = -1;
  other.m_cursor = other.m_end = nullptr;
}

TextSource::~TextSource() {
  if (m_fd >= 0) ::close(m_fd);
}

bool TextSource::refill() {
  if (m_fd < 0) return false;
  checkStop();
  for (;;) {
    const ssize_t got = ::read(m_fd, m_buffer.get(), chunkSize);
    if (got > 0) {
      m_cursor = m_buffer.get();
      m_end = m_cursor + got;
      return true;
    }
    if (got == 0) return false;
    if (errno == EINTR) continue;
    throw FormatError(m_path, 0, 0, std::string("cannot read the file: ") + std::strerror(errno));
  }
}

}  // namespace velmora
