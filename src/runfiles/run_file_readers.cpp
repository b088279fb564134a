// SPDX-License-Identifier: GPL-3.0-or-later
#include "runfiles/run_file_readers.h"

#include "base/file_error.h"
#include "base/platform.h"
#include "runfiles/run_files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <new>
#include <stop_token>
#include <string_view>

#include "base/analysis_control.h"
#include "base/worker_group.h"

namespace velmora::amova {

namespace {

constexpr std::size_t readBlockSize = std::size_t{4} << 20;
// Below this many bytes of rows one thread reads the whole distance file.
constexpr int64_t bytesPerReaderThread = int64_t{8} << 20;

struct FileCloser {
  void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Returns `path` opened for binary reading; throws FileError when it cannot be opened.
FileHandle openForReading(const std::string& path) {
  FileHandle file(std::fopen(path.c_str(), "rb"));
  if (!file) throw FileError(path, 0, std::string("cannot open the file: ") + std::strerror(errno));
  return file;
}

// Returns the size of the open file in bytes.
int64_t sizeOf(std::FILE* file, const std::string& path) {
  const int64_t size = platform::fileSize(file);
  if (size < 0) throw FileError(path, 0, "cannot read the file");
  return size;
}

// Returns the whole file as text (for the small group and population files).
std::string readWholeFile(const std::string& path) {
  FileHandle file = openForReading(path);
  std::string text;
  char buffer[65536];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) text.append(buffer, got);
  if (std::ferror(file.get())) throw FileError(path, 0, std::string("cannot read the file: ") + std::strerror(errno));
  return text;
}

// Returns the lines of `text` without their CR LF or LF ends.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = next;
  }
  return lines;
}

// Returns whether `c` separates the items of a line.
inline bool isBlank(char c) noexcept { return c == ' ' || c == '\t'; }

// Returns the blank-separated items of `line`.
std::vector<std::string_view> splitItems(std::string_view line) {
  std::vector<std::string_view> items;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && isBlank(line[i])) ++i;
    std::size_t start = i;
    while (i < line.size() && !isBlank(line[i])) ++i;
    if (i > start) items.push_back(line.substr(start, i - start));
  }
  return items;
}

// Returns the item quoted for a message, shortened when long.
std::string quoted(std::string_view item) { return quotedForMessage(item, plainCutTo37); }

// Returns whether `item` is a whole number (optional minus, digits) that fits `value`.
template <class Integer>
bool parseWhole(std::string_view item, Integer& value) {
  const char* end = item.data() + item.size();
  auto [ptr, ec] = std::from_chars(item.data(), end, value);
  return ec == std::errc() && ptr == end;
}

// Returns whether `item` is a distance: a finite number >= 0, stored as the nearest float.
bool parseDistance(std::string_view item, float& value) {
  // Fast path for what the distance file holds: up to 7 significant digits with
  // an optional point. A mantissa below 2^24 and a power of ten up to 10^10 are
  // both exact floats, so one division rounds correctly, as from_chars would.
  static constexpr float powersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  uint32_t mantissa = 0;
  int fractionDigits = 0;
  int digits = 0;
  bool point = false;
  bool fast = item.size() <= 12;
  for (std::size_t i = 0; fast && i < item.size(); ++i) {
    const char c = item[i];
    if (c >= '0' && c <= '9') {
      mantissa = mantissa * 10 + static_cast<uint32_t>(c - '0');
      ++digits;
      if (point) ++fractionDigits;
      if (mantissa > (1u << 24)) fast = false;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      fast = false;
    }
  }
  if (fast && digits > 0 && fractionDigits <= 10) {
    value = static_cast<float>(mantissa) / powersOfTen[fractionDigits];
    return true;
  }
  const char* end = item.data() + item.size();
  auto [ptr, ec] = std::from_chars(item.data(), end, value);
  if (ec != std::errc() || ptr != end) return false;
  if (!(value >= 0.0f) || value > 3.4e38f) return false;  // negative, NaN or infinite
  value += 0.0f;  // -0 becomes 0
  return true;
}

// Calls onLine(text, lineStart, nextLineStart) for each line of `file` that
// starts at a byte offset in [begin, end), `begin` being a line start; lines
// may run past `end`. Stops when onLine returns false. CR before LF is dropped.
template <class OnLine>
void forEachLine(std::FILE* file, const std::string& path, int64_t begin, int64_t end, OnLine&& onLine) {
  if (!platform::seekTo(file, begin)) throw FileError(path, 0, "cannot read the file");
  std::vector<char> buffer(readBlockSize);
  std::size_t filled = 0;     // bytes held in buffer
  std::size_t lineStart = 0;  // start of the current line in buffer
  std::size_t scanFrom = 0;   // where to look for its end
  int64_t bufferOffset = begin;
  bool atEnd = false;
  for (;;) {
    if (bufferOffset + static_cast<int64_t>(lineStart) >= end) return;
    const void* found = scanFrom < filled ? std::memchr(buffer.data() + scanFrom, '\n', filled - scanFrom) : nullptr;
    if (found != nullptr || (atEnd && lineStart < filled)) {
      const std::size_t lineEnd = found ? static_cast<const char*>(found) - buffer.data() : filled;
      std::size_t length = lineEnd - lineStart;
      if (length > 0 && buffer[lineStart + length - 1] == '\r') --length;
      const int64_t start = bufferOffset + static_cast<int64_t>(lineStart);
      const int64_t next = bufferOffset + static_cast<int64_t>(lineEnd) + 1;
      if (!onLine(std::string_view(buffer.data() + lineStart, length), start, next)) return;
      lineStart = scanFrom = lineEnd + 1;
      continue;
    }
    if (atEnd) return;
    // Keep the unfinished line, then read more behind it.
    std::size_t kept = filled - lineStart;
    if (lineStart > 0) std::memmove(buffer.data(), buffer.data() + lineStart, kept);
    bufferOffset += static_cast<int64_t>(lineStart);
    scanFrom = kept;
    lineStart = 0;
    filled = kept;
    if (filled == buffer.size()) buffer.resize(buffer.size() * 2);
    const std::size_t got = std::fread(buffer.data() + filled, 1, buffer.size() - filled, file);
    if (got == 0) {
      if (std::ferror(file)) throw FileError(path, 0, std::string("cannot read the file: ") + std::strerror(errno));
      atEnd = true;
    }
    filled += got;
  }
}

// The first fault a reader thread met, by line (counted from 1).
struct LineFault {
  int64_t line = 0;  // 0: none
  std::string problem;
};

// Parses row `rowNumber` (1..F) of the distance file into `distances`; returns a problem or "".
std::string parseRow(std::string_view line, int32_t rowNumber, DistanceTriangle& distances) {
  float* row = distances.row(rowNumber - 1);
  int32_t count = 0;
  std::size_t i = 0;
  std::string_view last;
  float diagonal = 0.0f;
  while (i < line.size()) {
    while (i < line.size() && isBlank(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !isBlank(line[i])) ++i;
    if (i == start) break;
    const std::string_view item = line.substr(start, i - start);
    ++count;
    if (count > rowNumber) {
      return "row " + std::to_string(rowNumber) + " holds more than its " + std::to_string(rowNumber) +
             " values (the distances to fingerprints 1.." + std::to_string(rowNumber - 1) + " and the diagonal 0)";
    }
    float value;
    if (!parseDistance(item, value)) return quoted(item) + " is not a distance (a number from 0 up)";
    if (count < rowNumber) {
      row[count - 1] = value;
    } else {
      last = item;  // the diagonal, checked once the row is known not to be too long
      diagonal = value;
    }
  }
  if (count == rowNumber && diagonal != 0.0f) {
    return "the last value of row " + std::to_string(rowNumber) + ", the diagonal, is " + quoted(last) +
           " instead of 0";
  }
  if (count < rowNumber) {
    return "row " + std::to_string(rowNumber) + " holds " + std::to_string(count) + " values instead of " +
           std::to_string(rowNumber) + " (the distances to fingerprints 1.." + std::to_string(rowNumber - 1) +
           " and the diagonal 0)";
  }
  return {};
}

// Returns whether the line holds blanks only.
bool isBlankLine(std::string_view line) {
  return std::all_of(line.begin(), line.end(), [](char c) { return isBlank(c); });
}

// Runs work(k, worker) for k = 0..count-1 on up to `count` threads, the
// calling one among them as worker 0; each k is claimed by one thread and runs
// to its end, so the first failure by k is the one thrown, however many
// threads could start.
template <class Work>
void runOnThreads(unsigned count, Work&& work) {
  std::vector<std::exception_ptr> failures(count);
  std::atomic<unsigned> next{0};
  runInParallel(static_cast<int>(count), [&](int worker, std::stop_token) {
    for (unsigned k; (k = next.fetch_add(1)) < count;) {
      try {
        work(k, worker);
      } catch (...) {
        failures[k] = std::current_exception();
      }
    }
  });
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

// The first line of a distance file: 1 2 3 ... F.
struct DistanceHeader {
  int32_t fingerprintCount = 0;
  int64_t dataBegin = -1;  // where the rows start
};

// Returns the header of the distance file `file` (named `path` in messages).
DistanceHeader readDistanceHeader(std::FILE* file, const std::string& path) {
  int32_t fingerprintCount = 0;
  int64_t dataBegin = -1;
  forEachLine(file, path, 0, 1, [&](std::string_view line, int64_t, int64_t next) {
    std::size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && isBlank(line[i])) ++i;
      const std::size_t start = i;
      while (i < line.size() && !isBlank(line[i])) ++i;
      if (i == start) break;
      const std::string_view item = line.substr(start, i - start);
      int32_t number = 0;
      if (fingerprintCount == INT32_MAX || !parseWhole(item, number) || number != fingerprintCount + 1) {
        throw FileError(path, 1, "the first line must list the fingerprint numbers 1, 2, 3, ...; item " +
                                          std::to_string(fingerprintCount + 1) + " is " + quoted(item));
      }
      ++fingerprintCount;
    }
    dataBegin = next;
    return false;
  });
  if (fingerprintCount == 0) throw FileError(path, 1, "the first line lists no fingerprint numbers");
  return {fingerprintCount, dataBegin};
}

// Returns the distance file at `path` (see readDistanceFile()), stopped by
// `control` when it is not null.
DistanceTriangle readDistanceRows(const std::string& path, unsigned threadCount, const AnalysisControl* control) {
  FileHandle file = openForReading(path);
  const int64_t fileSize = sizeOf(file.get(), path);
  const auto [fingerprintCount, dataBegin] = readDistanceHeader(file.get(), path);
  auto stopped = [control] { return control != nullptr && control->stop.stop_requested(); };

  DistanceTriangle distances;
  try {
    distances = DistanceTriangle(fingerprintCount);
  } catch (const std::bad_alloc&) {
    throw FileError(path, 0, "the distances of " + std::to_string(fingerprintCount) +
                                      " fingerprints do not fit into memory");
  }

  // Each chunk owns the lines that start right after a line feed inside it
  // (chunk 0 also the first row). A first pass counts the line feeds of every
  // chunk, which gives each chunk the number of its first line; the second
  // pass parses the chunks side by side.
  const int64_t dataSize = std::max<int64_t>(0, fileSize - std::min(dataBegin, fileSize));
  const unsigned chunkCount = static_cast<unsigned>(
      std::clamp<int64_t>(dataSize / bytesPerReaderThread, 1, std::max(1u, threadCount)));
  std::vector<int64_t> chunkBegin(chunkCount + 1);
  for (unsigned k = 0; k <= chunkCount; ++k) chunkBegin[k] = dataBegin + dataSize * k / chunkCount;
  std::vector<int64_t> lineFeeds(chunkCount, 0);
  std::vector<int64_t> firstLineFeed(chunkCount, -1);
  // The bytes of both passes; the calling thread (worker 0) reports them.
  const AnalysisControl silent;
  ProgressMeter meter(control != nullptr ? *control : silent, "reading the distance file",
                      chunkCount > 1 ? 2 * dataSize : dataSize);
  if (chunkCount > 1) {
    runOnThreads(chunkCount, [&](unsigned k, int worker) {
      FileHandle own = openForReading(path);
      if (!platform::seekTo(own.get(), chunkBegin[k])) throw FileError(path, 0, "cannot read the file");
      std::vector<char> buffer(readBlockSize);
      int64_t offset = chunkBegin[k];
      while (offset < chunkBegin[k + 1]) {
        const std::size_t wanted = static_cast<std::size_t>(std::min<int64_t>(buffer.size(), chunkBegin[k + 1] - offset));
        const std::size_t got = std::fread(buffer.data(), 1, wanted, own.get());
        if (got == 0) throw FileError(path, 0, "cannot read the file");
        const char* p = buffer.data();
        const char* end = p + got;
        while ((p = static_cast<const char*>(std::memchr(p, '\n', end - p))) != nullptr) {
          if (firstLineFeed[k] < 0) firstLineFeed[k] = offset + (p - buffer.data());
          ++lineFeeds[k];
          ++p;
        }
        offset += static_cast<int64_t>(got);
        meter.add(static_cast<int64_t>(got));
        if (worker == 0) meter.poll();
        if (stopped()) return;
      }
    });
  }
  if (stopped()) throw AnalysisCancelled();

  std::vector<LineFault> faults(chunkCount);
  std::vector<int64_t> rowsRead(chunkCount, 0);
  std::vector<int64_t> lastLine(chunkCount, 0);
  std::vector<int64_t> firstLineNumber(chunkCount, 1);  // 0-based index of the chunk's first line; header is 0
  {
    int64_t lineFeedsBefore = 0;
    for (unsigned k = 0; k < chunkCount; ++k) {
      firstLineNumber[k] = k == 0 ? 1 : 1 + lineFeedsBefore + 1;
      lineFeedsBefore += lineFeeds[k];
    }
  }
  runOnThreads(chunkCount, [&](unsigned k, int worker) {
    int64_t begin = chunkBegin[k];
    if (k > 0) {
      if (firstLineFeed[k] < 0) return;  // no line starts in this chunk
      begin = firstLineFeed[k] + 1;
    }
    // The line starting right after the chunk's last byte still belongs to it.
    const int64_t end = k + 1 < chunkCount ? chunkBegin[k + 1] + 1 : fileSize + 1;
    if (begin >= fileSize) return;
    FileHandle own = k == 0 ? nullptr : openForReading(path);
    std::FILE* handle = k == 0 ? file.get() : own.get();
    int64_t lineIndex = firstLineNumber[k];
    forEachLine(handle, path, begin, end, [&](std::string_view line, int64_t start, int64_t next) {
      meter.add(next - start);
      if (worker == 0) meter.poll();
      if (stopped()) return false;
      std::string problem;
      if (lineIndex <= fingerprintCount) {
        problem = parseRow(line, static_cast<int32_t>(lineIndex), distances);
        if (problem.empty()) ++rowsRead[k];
      } else if (!isBlankLine(line)) {
        problem = "the header lists " + std::to_string(fingerprintCount) +
                  " fingerprints, so the rows end on line " + std::to_string(fingerprintCount + 1) +
                  "; this line is one too many";
      }
      lastLine[k] = lineIndex;
      if (!problem.empty()) {
        faults[k] = {lineIndex + 1, problem};
        return false;
      }
      ++lineIndex;
      return true;
    });
  });
  // A stopped reader reads no further, so what it did not read is no fault.
  if (stopped()) throw AnalysisCancelled();
  for (const LineFault& fault : faults) {
    if (fault.line > 0) throw FileError(path, fault.line, fault.problem);
  }
  int64_t rows = 0;
  for (int64_t count : rowsRead) rows += count;
  if (rows < fingerprintCount) {
    const int64_t lastRow = *std::max_element(lastLine.begin(), lastLine.end());
    throw FileError(path, lastRow + 2,
                         "the file ends after row " + std::to_string(lastRow) + ", but the header lists " +
                             std::to_string(fingerprintCount) + " fingerprints");
  }
  return distances;
}

}  // namespace

DistanceTriangle readDistanceFile(const std::string& path, unsigned threadCount, const AnalysisControl* control) {
  if (control == nullptr) return readDistanceRows(path, threadCount, nullptr);
  try {
    return readDistanceRows(path, threadCount, control);
  } catch (const FileError&) {
    // A chunk stopped half-way can look like a file that ends too early.
    if (control->stop.stop_requested()) throw AnalysisCancelled();
    throw;
  }
}

GroupFile readGroupFile(const std::string& path) {
  const std::string text = readWholeFile(path);
  const std::vector<std::string_view> lines = splitLines(text);
  GroupFile group;
  const std::string headerForm = "the first line must read \" R regions containing a total of P populations \"";
  if (lines.empty()) throw FileError(path, 1, "the file is empty; " + headerForm);
  {
    const std::vector<std::string_view> items = splitItems(lines[0]);
    static constexpr std::string_view words[] = {"", "regions", "containing", "a", "total", "of", "", "populations"};
    bool ok = items.size() == 8 && parseWhole(items[0], group.regionCount) && parseWhole(items[6], group.populationTotal);
    for (std::size_t i = 0; ok && i < 8; ++i) {
      if (!words[i].empty() && items[i] != words[i]) ok = false;
    }
    if (!ok) throw FileError(path, 1, headerForm);
    if (group.regionCount < 1) throw FileError(path, 1, "the header counts no regions");
    if (group.populationTotal < 1) throw FileError(path, 1, "the header counts no populations");
  }
  std::vector<int64_t> listedOn(static_cast<std::size_t>(group.populationTotal) + 1, 0);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const int64_t lineNumber = static_cast<int64_t>(i) + 1;
    const std::vector<std::string_view> items = splitItems(lines[i]);
    if (items.empty()) continue;
    if (static_cast<int32_t>(group.regions.size()) == group.regionCount) {
      throw FileError(path, lineNumber, "the header counts " + std::to_string(group.regionCount) +
                                                 " regions, but this is region line " +
                                                 std::to_string(group.regions.size() + 1));
    }
    std::vector<int32_t> populations;
    for (std::string_view item : items) {
      int32_t number = 0;
      if (!parseWhole(item, number)) throw FileError(path, lineNumber, quoted(item) + " is not a population number");
      if (number < 1 || number > group.populationTotal) {
        throw FileError(path, lineNumber, "population " + std::string(item) + " is not among the populations 1.." +
                                                   std::to_string(group.populationTotal) + " of the header");
      }
      if (listedOn[number] != 0) {
        throw FileError(path, lineNumber, "population " + std::to_string(number) +
                                                   " is listed a second time (first on line " +
                                                   std::to_string(listedOn[number]) + ")");
      }
      listedOn[number] = lineNumber;
      populations.push_back(number);
    }
    group.regions.push_back(std::move(populations));
    group.regionLines.push_back(lineNumber);
  }
  for (int32_t number = 1; number <= group.populationTotal; ++number) {
    if (listedOn[number] == 0) {
      throw FileError(path, 1, "the header counts " + std::to_string(group.populationTotal) +
                                        " populations, but population " + std::to_string(number) +
                                        " is on no region line");
    }
  }
  return group;
}

PopulationFile readPopulationFile(const std::string& path, int32_t number, int32_t fingerprintCount) {
  const std::string text = readWholeFile(path);
  const std::vector<std::string_view> lines = splitLines(text);
  const std::string headerForm =
      "the first line must read \" n fingerprints in population " + std::to_string(number) + " \"";
  if (lines.empty()) throw FileError(path, 1, "the file is empty; " + headerForm);
  PopulationFile population;
  {
    const std::vector<std::string_view> items = splitItems(lines[0]);
    bool ok = items.size() == 5 && parseWhole(items[0], population.declaredSize) && items[1] == "fingerprints" &&
              items[2] == "in" && items[3] == "population" && parseWhole(items[4], population.number);
    if (!ok) throw FileError(path, 1, headerForm);
    if (population.number != number) {
      throw FileError(path, 1, "the header names population " + std::to_string(population.number) +
                                        ", but this is the file of population " + std::to_string(number));
    }
    if (population.declaredSize < 0) throw FileError(path, 1, "the number of individuals is negative");
  }
  std::map<int32_t, int64_t> seenOn;
  int64_t total = 0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const int64_t lineNumber = static_cast<int64_t>(i) + 1;
    const std::vector<std::string_view> items = splitItems(lines[i]);
    if (items.empty()) continue;
    FingerprintCount entry;
    if (items.size() != 2 || !parseWhole(items[0], entry.fingerprint) || !parseWhole(items[1], entry.count)) {
      throw FileError(path, lineNumber, "a line must hold a fingerprint number and a count");
    }
    if (entry.fingerprint < 1 || entry.fingerprint > fingerprintCount) {
      throw FileError(path, lineNumber, "fingerprint " + std::to_string(entry.fingerprint) +
                                                 " is not among the fingerprints 1.." + std::to_string(fingerprintCount) +
                                                 " of the distance file");
    }
    if (entry.count < 0) throw FileError(path, lineNumber, "the count is negative");
    if (entry.count > (int64_t{1} << 40) || total + entry.count > (int64_t{1} << 40)) {
      throw FileError(path, lineNumber, "the count is too large");
    }
    auto [it, inserted] = seenOn.emplace(entry.fingerprint, lineNumber);
    if (!inserted) {
      throw FileError(path, lineNumber, "fingerprint " + std::to_string(entry.fingerprint) +
                                                 " is listed a second time (first on line " +
                                                 std::to_string(it->second) + ")");
    }
    total += entry.count;
    if (entry.count > 0) population.fingerprints.push_back(entry);
  }
  if (total != population.declaredSize) {
    throw FileError(path, 1, "the header counts " + std::to_string(population.declaredSize) +
                                      " individuals, but the counts of the lines below add up to " +
                                      std::to_string(total));
  }
  std::sort(population.fingerprints.begin(), population.fingerprints.end(),
            [](const FingerprintCount& a, const FingerprintCount& b) { return a.fingerprint < b.fingerprint; });
  return population;
}

AmovaDesign buildDesign(const GroupFile& group, const std::string& groupPath,
                        const std::vector<PopulationFile>& populations, int32_t fingerprintCount) {
  AmovaDesign design;
  design.fingerprintCount = fingerprintCount;
  std::vector<std::string> regionNotes;
  for (std::size_t r = 0; r < group.regions.size(); ++r) {
    Region region;
    region.number = static_cast<int32_t>(r) + 1;
    region.firstPopulation = static_cast<int32_t>(design.populations.size());
    for (int32_t number : group.regions[r]) {
      const PopulationFile& file = populations.at(static_cast<std::size_t>(number) - 1);
      if (file.declaredSize == 0) {
        design.notes.push_back("Note: population " + std::to_string(number) + " has no individuals and takes no part.");
        continue;
      }
      Population population;
      population.number = number;
      population.size = file.declaredSize;
      for (const FingerprintCount& entry : file.fingerprints) {
        population.fingerprints.push_back(entry.fingerprint - 1);
        population.counts.push_back(entry.count);
      }
      region.size += population.size;
      design.populations.push_back(std::move(population));
    }
    region.populationCount = static_cast<int32_t>(design.populations.size()) - region.firstPopulation;
    if (region.populationCount == 0) {
      regionNotes.push_back("Note: region " + std::to_string(region.number) + " (line " +
                            std::to_string(group.regionLines[r]) + " of the group file) has no individuals and takes no part.");
      continue;
    }
    design.individualCount += region.size;
    design.regions.push_back(region);
  }
  design.notes.insert(design.notes.end(), regionNotes.begin(), regionNotes.end());
  if (static_cast<int32_t>(group.regions.size()) < group.regionCount) {
    design.notes.push_back("Note: the group file counts " + std::to_string(group.regionCount) +
                           " regions, but only " + std::to_string(group.regions.size()) +
                           " have populations; the others take no part.");
  }
  if (design.individualCount == 0) throw FileError(groupPath, 0, "the populations hold no individuals");
  if (design.regions.size() == 1 && group.regions.size() > 1) {
    design.notes.push_back("Note: only one region has individuals, so the analysis has two levels.");
  }
  if (design.populations.size() == 1) {
    design.notes.push_back("Note: only one population has individuals, so there is no variation among populations to estimate.");
  } else if (design.regions.size() > 1 && design.populations.size() == design.regions.size()) {
    design.notes.push_back("Note: every region holds a single population, so the variation among populations within "
                           "regions cannot be estimated.");
  }
  return design;
}

namespace {

// Reads the files of a run in the one order of every reader, so that the
// first fault met is the same whatever is read: the small group file first,
// so that a wrong name fails before the long read, then the population files'
// base, then the distances (`readDistances` reads what it needs and returns
// the fingerprint count), then the population files, which go to
// `populations`.
template <typename ReadDistances>
RunFilesChecked readInOrder(const RunFiles& files, ReadDistances readDistances, const AnalysisControl* control,
                            std::vector<PopulationFile>& populations) {
  RunFilesChecked checked;
  checked.group = readGroupFile(files.group);
  checked.populationBase = populationBaseFor(files.populationBase, checked.group.populationTotal);
  const int32_t fingerprintCount = readDistances();
  for (int32_t number = 1; number <= checked.group.populationTotal; ++number) {
    if (control != nullptr) throwIfCancelled(*control);
    populations.push_back(
        readPopulationFile(populationFilePath(checked.populationBase, number), number, fingerprintCount));
  }
  checked.design = buildDesign(checked.group, files.group, populations, fingerprintCount);
  return checked;
}

}  // namespace

RunFilesRead readRunFiles(const RunFiles& files, unsigned threadCount, const AnalysisControl* control) {
  RunFilesRead read;
  RunFilesChecked checked = readInOrder(
      files,
      [&] {
        read.input.distances = readDistanceFile(files.distance, threadCount, control);
        return read.input.distances.fingerprintCount();
      },
      control, read.populations);
  read.group = std::move(checked.group);
  read.input.design = std::move(checked.design);
  return read;
}

AmovaInput loadAmovaInput(const std::string& distancePath, const std::string& groupPath,
                          const std::string& populationBase, unsigned threadCount, const AnalysisControl* control) {
  return std::move(readRunFiles({distancePath, groupPath, populationBase, {}}, threadCount, control).input);
}

RunFilesChecked checkRunFiles(const RunFiles& files) {
  std::vector<PopulationFile> populations;
  return readInOrder(
      files,
      [&] { return readDistanceHeader(openForReading(files.distance).get(), files.distance).fingerprintCount; },
      nullptr, populations);
}

AmovaDesign checkAmovaFiles(const std::string& distancePath, const std::string& groupPath,
                            const std::string& populationBase) {
  return checkRunFiles({distancePath, groupPath, populationBase, {}}).design;
}

}  // namespace velmora::amova
