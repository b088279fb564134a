// The bytes of an input file, read forward in chunks, or of a text in memory.
//
// Importers never hold a whole file: they take one row at a time from this
// source, so that the memory they use grows with the table they build and not
// with the file, whatever the file claims or however long its lines are.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace velmora {

class TextSource {
 public:
  // Returns a source over the file at `path`. Throws FormatError when it
  // cannot be opened or is a directory.
  static TextSource openFile(const std::string& path);
  // Returns a source over `text`, which must outlive it; `path` names it in messages.
  static TextSource fromText(std::string_view text, std::string path);

  TextSource(TextSource&& other) noexcept;
  TextSource& operator=(TextSource&&) = delete;
  TextSource(const TextSource&) = delete;
  TextSource& operator=(const TextSource&) = delete;
  ~TextSource();

  // Returns the next byte (0..255) without taking it, or -1 at the end.
  int peek() {
    if (m_cursor == m_end && !refill()) return -1;
    return static_cast<unsigned char>(*m_cursor);
  }
  // Takes the byte peek() returned.
  void advance() { ++m_cursor; }

  // Returns the path the messages name.
  const std::string& path() const { return m_path; }

 private:
  TextSource(std::string path, int fd, std::string_view text);
  bool refill();

  std::string m_path;
  int m_fd = -1;
  std::unique_ptr<char[]> m_buffer;
  const char* m_cursor = nullptr;
  const char* m_end = nullptr;
};

}  // namespace velmora
