// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes of an input file, read forward in chunks, or of a text in memory:
// the one source of every reader of the project's own and other programs'
// files (the data set reader, the importers, the labels file).
//
// Readers never hold a whole file: they take one field or row at a time from
// this source, so that the memory they use grows with the tables they build
// and not with the file, whatever the file claims or however long its lines
// are. A fast reader may scan the bytes at hand, [cursor(), end()), directly.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace velmora {

class StopFlag;

// How a source reports a file it cannot open or read: as a FileError of
// the file as a whole ("PATH: cannot open the file: REASON"), for the imports
// and the labels file, or as the run's EngineError(cannotOpen) ("cannot open
// PATH: REASON"), for the data set a run reads.
enum class SourceFaults { format, run };

class TextSource {
 public:
  // Returns a source over the file at `path`. Throws as `faults` says when it
  // cannot be opened, is a directory, or cannot be read later.
  // A stop asked through `stop` (may be null) throws Interrupted at the next chunk.
  static TextSource openFile(const std::string& path, SourceFaults faults = SourceFaults::format,
                             const StopFlag* stop = nullptr);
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

  // The bytes at hand: [cursor(), end()) needs no refill.
  const char* cursor() const { return m_cursor; }
  const char* end() const { return m_end; }
  // Takes the bytes up to `cursor`, within [cursor(), end()].
  void setCursor(const char* cursor) { m_cursor = cursor; }

  // Returns the size of the whole input when known (0 when not: a pipe, a device).
  std::size_t size() const { return m_size; }

  // Returns the path the messages name.
  const std::string& path() const { return m_path; }

 private:
  TextSource(std::string path, int fd, std::string_view text);
  bool refill();
  [[noreturn]] void fail(const char* action, const std::string& reason) const;

  std::string m_path;
  SourceFaults m_faults = SourceFaults::format;
  const StopFlag* m_stop = nullptr;
  int m_fd = -1;
  std::size_t m_size = 0;
  std::unique_ptr<char[]> m_buffer;
  const char* m_cursor = nullptr;
  const char* m_end = nullptr;
};

}  // namespace velmora
