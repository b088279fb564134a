// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/importers.h"

namespace velmora::formats {

// Turns a format name into its enumerator and back, and hands a text source to the importer for
// the chosen format. Reading a file and reading text in memory differ only in how the source is
// made; both end in importTable. Names match exactly, so "CSV" gives nullopt.
std::optional<InputFormat> inputFormatNamed(std::string_view name) {
  if (name == "genalex") return InputFormat::genalex;
  if (name == "csv") return InputFormat::csv;
  if (name == "structure") return InputFormat::structure;
  return std::nullopt;
}

const char* inputFormatName(InputFormat format) {
  switch (format) {
    case InputFormat::genalex: return "genalex";
    case InputFormat::csv: return "csv";
    case InputFormat::structure: return "structure";
  }
  return "csv";
}

MarkerTable importTable(InputFormat format, TextSource& source) {
  switch (format) {
    case InputFormat::genalex: return importGenAlEx(source);
    case InputFormat::csv: return importCsv(source);
    case InputFormat::structure: return importStructure(source);
  }
  // Reached only when `format` holds a value outside the enumerators, since each case above
  // returns; such a value is read as CSV.
  return importCsv(source);
}

MarkerTable importFile(InputFormat format, const std::string& path, const StopFlag* stop) {
  TextSource source = TextSource::openFile(path, SourceFaults::format, stop);
  return importTable(format, source);
}

MarkerTable importText(InputFormat format, std::string_view text, const std::string& path) {
  TextSource source = TextSource::fromText(text, path);
  return importTable(format, source);
}

}  // namespace velmora::formats
