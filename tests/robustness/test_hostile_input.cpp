// SPDX-License-Identifier: GPL-3.0-or-later
// Hostile data files under a memory limit: each must end the run (or the
// import of another format) with the general error message (the import's
// message) and a clear reason, in bounded memory, whatever its header claims
// and however large it is.
//
// The bound: velmora-prep and velmora-convert run with 64 MiB of address space
// (RLIMIT_AS), less than the 100 MB files they are given, so a reader that
// held a whole file or line, or sized its tables from the header's counts
// (32767 x 32767 states), would run out of memory and say so instead of
// naming the fault in the file. Under
// AddressSanitizer, which cannot run under a limit on address space, the same
// 64 MiB is the sanitizer's hard limit on resident memory, its own shadow
// memory included. Time is bounded by ctest's timeout, never by a clock in the
// test.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "prep/messages.h"
#include "robustness/child_process.h"
#include "support/test_support.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::ChildLimits;
using testing::ProgramResult;
using testing::runPrepLimited;
using testing::runProgramLimited;
using testing::TemporaryDirectory;

constexpr rlim_t memoryBound = rlim_t{64} << 20;
constexpr std::size_t hundredMegabytes = 100'000'000;

// Writes `head`, then `unit` repeated until the file holds `size` bytes.
void writeRepeated(const fs::path& path, const std::string& head, const std::string& unit, std::size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(head.data(), 1, head.size(), file);
  std::string block;
  while (block.size() < (1u << 20)) block += unit;
  for (std::size_t written = head.size(); written < size;) {
    const std::size_t n = std::min(block.size(), size - written);
    ASSERT_EQ(std::fwrite(block.data(), 1, n, file), n);
    written += n;
  }
  ASSERT_EQ(std::fclose(file), 0);
}

// Writes `size` bytes of reproducible noise, every byte value included.
void writeGarbage(const fs::path& path, std::size_t size) {
  std::string bytes(size, '\0');
  uint32_t state = 12345;
  for (char& byte : bytes) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<char>(state >> 23);
  }
  testing::writeFile(path.string(), bytes);
}

// Returns ASCII `text` as UTF-16 (little or big endian), with a byte-order mark when asked.
std::string utf16(const std::string& text, bool byteOrderMark, bool bigEndian) {
  std::string result = byteOrderMark ? (bigEndian ? "\xFE\xFF" : "\xFF\xFE") : "";
  for (char c : text) {
    if (bigEndian) result += '\0';
    result += c;
    if (!bigEndian) result += '\0';
  }
  return result;
}

// Returns `unit` `count` times.
std::string repeated(const std::string& unit, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += unit;
  return text;
}

const std::string example = "5 4\r\n1 0\r\n1 1 0 1 0\r\n1 1 0 1 0\r\n1 0 1 1 1\r\n2 1 0 1 0\r\n2 0 0 0 1\r\n";

TEST(HostileInput, EndsWithAClearMessageInBoundedMemory) {
  struct Case {
    const char* name;
    const char* levels;
    std::function<void(const fs::path&)> make;
    int status;
    std::string whereHas;  // in the line after the message
    std::string dataFile = "data.dat";
  } cases[] = {
      {"a valid data set, to show the bound leaves room for a run", "2",
       [](const fs::path& p) { testing::writeFile(p.string(), example); }, 0, ""},
      {"a header that claims the largest data set over a tiny file", "2",
       [](const fs::path& p) { testing::writeFile(p.string(), "32767 32767\n1 0\n1 1 0 1 0\n"); }, 1,
       "the file ends in record 1 of 32767"},
      {"the same at three levels", "3",
       [](const fs::path& p) { testing::writeFile(p.string(), "32767 32767\n1 0\n1 1 1 0 1 0\n"); }, 1,
       "the file ends in record 1 of 32767"},
      {"one endless line of valid fields", "2",
       [](const fs::path& p) { writeRepeated(p, "32767 32767 1 0 ", "1 ", hundredMegabytes); }, 1,
       "the file ends in record 1526 of 32767"},
      {"100 MB of digits without separators", "2",
       [](const fs::path& p) { writeRepeated(p, "", "1234567890", hundredMegabytes); }, 1,
       "line 1: \"123456789012345678901234\"... is outside the 32-bit range"},
      {"100 MB of digits after a valid header", "3",
       [](const fs::path& p) { writeRepeated(p, "5 4\n1 0\n", "9876543210", hundredMegabytes); }, 1,
       "line 3: \"987654321098765432109876\"... is outside the 32-bit range"},
      {"binary garbage", "2", [](const fs::path& p) { writeGarbage(p, 16u << 20); }, 1, "is not a number"},
      {"UTF-16 with a byte-order mark", "2",
       [](const fs::path& p) { testing::writeFile(p.string(), utf16(example, true, false)); }, 1,
       "the file is UTF-16 text"},
      {"UTF-16 big endian with a byte-order mark", "2",
       [](const fs::path& p) { testing::writeFile(p.string(), utf16(example, true, true)); }, 1,
       "the file is UTF-16 text"},
      {"UTF-16 without a byte-order mark", "2",
       [](const fs::path& p) { testing::writeFile(p.string(), utf16(example, false, false)); }, 1,
       "line 1: \"5\\x00\" is not a number"},
      {"an endless stream of zero bytes", "2", [](const fs::path&) {}, 1,
       "line 1: \"" + repeated("\\x00", 24) + "\"... is not a number",
       "/dev/zero"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory directory;
    c.make(directory.path() / "data.dat");
    ProgramResult result = runPrepLimited({"--levels", c.levels, "--distance-file", "d.dis", "--group-file", "g.grp",
                                           "--population-name", "pop", c.dataFile},
                                          directory.path().string(), ChildLimits{memoryBound, 0});
    EXPECT_EQ(result.signal, 0) << result.err;
    EXPECT_EQ(result.status, c.status) << result.err;
    if (c.status == 0) {
      EXPECT_EQ(result.out, std::string(messages::filesCreated) + "\n");
      continue;
    }
    const std::string message = std::string(messages::generalError) + "\n";
    ASSERT_EQ(result.err.substr(0, message.size()), message) << result.err;
    const std::string where = result.err.substr(message.size());
    EXPECT_NE(where.find(c.whereHas), std::string::npos) << where;
    EXPECT_EQ(where.find("memory"), std::string::npos) << "the bound was hit: " << where;
    EXPECT_EQ(std::count(where.begin(), where.end(), '\n'), 1) << where;
    for (const std::string& name : directory.fileNames()) EXPECT_EQ(name, "data.dat");
  }
}

TEST(HostileInput, ImportsEndWithAClearMessageInBoundedMemory) {
  struct Case {
    const char* name;
    const char* format;
    std::function<void(const fs::path&)> make;
    int status;
    std::string errorHas;  // in velmora-convert's one line on standard error
    std::string input = "in.csv";
  } cases[] = {
      {"a valid sheet, to show the bound leaves room for an import", "genalex",
       [](const fs::path& p) { testing::writeFile(p.string(), "2,2,1,2\nT,,,A\nInd,Pop,a,b\n1,A,1,0\n2,A,0,-1\n"); }, 0,
       ""},
      {"a GenAlEx header claiming a million individuals over a tiny file", "genalex",
       [](const fs::path& p) { testing::writeFile(p.string(), "2,1000000,1,1000000\nT,,,A\nInd,Pop,a,b\n1,A,1,0\n"); }, 1,
       "row 1, column 2: the number of individuals (nInd) is 1000000; it must be from 1 to 32767"},
      {"a GenAlEx header claiming the largest data set over a tiny file", "genalex",
       [](const fs::path& p) { testing::writeFile(p.string(), "32767,32767,1,32767\nT,,,A\nInd,Pop\n1,A,1,0\n"); }, 1,
       "row 4, column 5: the row ends after 4 cells"},
      {"a GenAlEx header claiming 32767 individuals of one marker over a tiny file", "genalex",
       [](const fs::path& p) { testing::writeFile(p.string(), "1,32767,1,32767\nT,,,A\nInd,Pop,a\n1,A,1\n"); }, 1,
       "row 5: the file ends after 1 of the 32767 individuals that row 1 counts"},
      {"100 MB of CSV rows", "csv",
       [](const fs::path& p) { writeRepeated(p, "ind,pop,a,b\n", "i,A,1,0\n", hundredMegabytes); }, 1,
       "row 32769: more than 32767 individuals"},
      {"one endless CSV line", "csv", [](const fs::path& p) { writeRepeated(p, "", "1,", hundredMegabytes); }, 1,
       "row 1: the row is longer than 4 MiB"},
      {"a STRUCTURE file of 100 MB of digits without separators", "structure",
       [](const fs::path& p) { writeRepeated(p, "", "1234567890", hundredMegabytes); }, 1, "row 1: the row is longer than 4 MiB"},
      {"a STRUCTURE row of 40000 markers", "structure",
       [](const fs::path& p) { writeRepeated(p, "", "0 ", 80000); }, 1, "row 1: more than 32767 markers; a data set holds at most 32767"},
      {"binary garbage", "csv", [](const fs::path& p) { writeGarbage(p, 16u << 20); }, 1, "in.csv: row "},
      {"UTF-16 with a byte-order mark", "csv",
       [](const fs::path& p) { testing::writeFile(p.string(), utf16("ind,pop,a\n1,A,1\n", true, false)); }, 1,
       "row 1: the file is UTF-16 text"},
      {"an endless stream of zero bytes", "genalex", [](const fs::path&) {}, 1,
       "/dev/zero: row 1: the row is longer than 4 MiB", "/dev/zero"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory directory;
    c.make(directory.path() / "in.csv");
    ProgramResult result = runProgramLimited(VELMORA_BIN_DIR "/velmora-convert", {"--from", c.format, c.input, "out.dat"},
                                             directory.path().string(), ChildLimits{memoryBound, 0});
    EXPECT_EQ(result.signal, 0) << result.err;
    EXPECT_EQ(result.status, c.status) << result.err;
    if (c.status == 0) {
      EXPECT_TRUE(result.out.starts_with("out.dat: 2 individuals")) << result.out;
      continue;
    }
    EXPECT_TRUE(result.err.starts_with("velmora-convert: ")) << result.err;
    EXPECT_NE(result.err.find(c.errorHas), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("memory"), std::string::npos) << "the bound was hit: " << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_EQ(result.out, "");
    for (const std::string& name : directory.fileNames()) EXPECT_EQ(name, "in.csv");
  }
}

}  // namespace
}  // namespace velmora
