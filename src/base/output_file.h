// SPDX-License-Identifier: GPL-3.0-or-later
// An output file that appears under its name only when it is complete.
//
// The text goes to a temporary file beside the target; commit() closes it
// (checking every write and the close) and renames it over the target. A file
// that is destroyed without commit() removes its temporary file, so a failed
// run never leaves a half-written file under an output name, and an existing
// file of that name stays as it was. The temporary file is named
// ".NAME.part-PID-K"; creating a file also removes such files of the same
// NAME whose process no longer exists (a run killed outright), and only those.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace velmora {

class OutputFile {
 public:
  // Creates the temporary file for `path`. Throws EngineError(cannotWrite).
  explicit OutputFile(std::string path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Appends `text`. Throws EngineError(cannotWrite).
  void write(std::string_view text);
  // Appends `size` bytes at `data` straight to the file, bypassing the buffer.
  void writeDirect(const char* data, std::size_t size);
  // Flushes, closes and renames the file over its target. Throws EngineError(cannotWrite).
  void commit();

  const std::string& path() const { return m_path; }

 private:
  void flush();
  void writeAll(const char* data, std::size_t size);
  [[noreturn]] void fail(const char* what, int error);

  std::string m_path;
  std::string m_temporaryPath;
  int m_fd = -1;
  std::string m_buffer;
};

}  // namespace velmora
