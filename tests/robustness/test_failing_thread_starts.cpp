// SPDX-License-Identifier: GPL-3.0-or-later
// The programs on a machine that gives no more threads: with pthread_create
// failing (after a delay) from its first, second, ... call on, velmora-prep
// on 3000 distinct fingerprints and velmora-amova, both asked for 4 threads,
// must end as usual with the bytes they write when every thread starts.
//
// The failures come from a small library preloaded into the programs
// (failing_thread_starts.cpp), which hands the calls it lets through on to
// the next pthread_create, a sanitizer's included. A program that never ends
// is stopped by an alarm long after any normal run, and fails the test.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "robustness/child_process.h"
#include "support/test_support.h"

namespace velmora {
namespace {

using testing::ChildLimits;
using testing::EnvironmentVariable;
using testing::ProgramResult;
using testing::readFile;
using testing::runProgramLimited;
using testing::TemporaryDirectory;
using testing::writeFile;

constexpr unsigned alarmSeconds = 600;

// Returns the environment that makes thread starts fail from call `failFrom`
// on (0: none fails), the number of failed calls to be written to `tally`.
std::vector<EnvironmentVariable> failingFrom(int failFrom, const std::string& tally) {
  std::vector<EnvironmentVariable> environment = {{"VELMORA_THREADS", "4"}};
  if (failFrom == 0) return environment;
  environment.push_back({"LD_PRELOAD", VELMORA_FAILING_THREAD_STARTS});
  environment.push_back({"VELMORA_FAIL_THREAD_STARTS_FROM", std::to_string(failFrom)});
  environment.push_back({"VELMORA_FAIL_THREAD_STARTS_TALLY", tally});
  if (testing::underAddressSanitizer()) {
    // The preloaded library comes before the sanitizer's runtime, which is
    // fine for it: it only passes the calls it lets through on to the runtime.
    std::string options = "verify_asan_link_order=0";
    if (const char* given = std::getenv("ASAN_OPTIONS")) options = std::string(given) + ":" + options;
    environment.push_back({"ASAN_OPTIONS", options});
  }
  return environment;
}

// Returns a three-level data set of `count` distinct fingerprints over 24
// markers, in two regions of two populations each.
std::string distinctFingerprints(int count) {
  std::string data = std::to_string(count) + " 24\n1 0\n";
  for (int i = 0; i < count; ++i) {
    data += std::to_string(1 + i / 2 % 2) + " " + std::to_string(1 + i % 2);  // region, population within it
    // The low bits number the fingerprint, so no two are the same.
    const uint64_t bits = static_cast<uint64_t>(i) | (static_cast<uint64_t>(i) * 0x9E3779B97F4A7C15ull) << 12;
    for (int k = 0; k < 24; ++k) data += (bits >> k) & 1 ? " 1" : " 0";
    data += "\n";
  }
  return data;
}

// Returns every file of `directory`, by name.
std::map<std::string, std::string> filesIn(const TemporaryDirectory& directory) {
  std::map<std::string, std::string> files;
  for (const std::string& name : directory.fileNames()) files[name] = readFile(directory.file(name));
  return files;
}

// Returns how `result` ended, for a failure message.
std::string ending(const ProgramResult& result) {
  if (result.signal == SIGALRM) return "still running after " + std::to_string(alarmSeconds) + " s";
  return "status " + std::to_string(result.status) + ", signal " + std::to_string(result.signal) + ": " + result.err;
}

class FailingThreadStarts : public ::testing::Test {
 protected:
  void SetUp() override {
    writeFile(data.file("data.dat"), distinctFingerprints(3000));
    // The analyses' Euclidean check costs F^3: a smaller set keeps the
    // unoptimised sanitizer build quick, and still gives every stage threads.
    writeFile(data.file("small.dat"), distinctFingerprints(400));
  }

  // Runs `program` with `arguments` in `directory` with thread starts failing from `failFrom` on.
  ProgramResult run(const std::string& program, const std::vector<std::string>& arguments, const std::string& directory,
                    int failFrom) {
    std::remove(tally.c_str());
    return runProgramLimited(program, arguments, directory, ChildLimits{.alarmSeconds = alarmSeconds},
                             failingFrom(failFrom, tally));
  }

  // Runs velmora-prep on the data set `dataFile` into `output` with thread starts failing from `failFrom` on.
  ProgramResult prepare(const TemporaryDirectory& output, int failFrom, const std::string& dataFile = "data.dat") {
    return run(VELMORA_BIN_DIR "/velmora-prep",
               {"--levels", "3", "--measure", "huff", "--distance-file", "d.dis", "--group-file", "g.grp",
                "--population-name", "pop", "--quiet", "--output-dir", output.prefix(), dataFile},
               data.prefix(), failFrom);
  }

  // Returns the number of thread starts that failed in the last run.
  int failedStarts() const { return std::atoi(readFile(tally).c_str()); }

  TemporaryDirectory data;
  const std::string tally = data.file("tally");
};

TEST_F(FailingThreadStarts, PrepWritesTheUndisturbedFiles) {
  TemporaryDirectory undisturbedOutput;
  const ProgramResult undisturbed = prepare(undisturbedOutput, 0);
  ASSERT_EQ(undisturbed.status, 0) << ending(undisturbed);
  const std::map<std::string, std::string> expected = filesIn(undisturbedOutput);
  ASSERT_EQ(expected.size(), 6u);
  // From the first start (no thread at all), the second (one distance worker,
  // the writer alone: the run that used never to end), the third, the fifth
  // (every distance worker started, then the writer's helpers fail).
  for (int failFrom : {1, 2, 3, 5}) {
    SCOPED_TRACE(failFrom);
    TemporaryDirectory output;
    const ProgramResult result = prepare(output, failFrom);
    ASSERT_EQ(result.status, 0) << ending(result);
    EXPECT_GE(failedStarts(), 1);
    EXPECT_EQ(result.out, undisturbed.out);
    EXPECT_TRUE(filesIn(output) == expected);
  }
}

TEST_F(FailingThreadStarts, AmovaGivesTheUndisturbedReport) {
  TemporaryDirectory files;
  const ProgramResult prepared = prepare(files, 0, "small.dat");
  ASSERT_EQ(prepared.status, 0) << ending(prepared);
  auto analyse = [&](int failFrom) {
    return run(VELMORA_AMOVA_PROGRAM, {"--threads", "4", "--permutations", "19", "--seed", "7", "d.dis", "g.grp", "pop"},
               files.prefix(), failFrom);
  };
  const ProgramResult undisturbed = analyse(0);
  ASSERT_EQ(undisturbed.status, 0) << ending(undisturbed);
  ASSERT_NE(undisturbed.out.find("Phi_CT"), std::string::npos) << undisturbed.out;
  // Starts fail from the first (no thread at all) and from later ones, which
  // fall in the Euclidean check, the cross sums and the permutation tests,
  // each of which asks for 4 threads.
  for (int failFrom : {1, 2, 5, 8, 11}) {
    SCOPED_TRACE(failFrom);
    const ProgramResult result = analyse(failFrom);
    ASSERT_EQ(result.status, 0) << ending(result);
    EXPECT_GE(failedStarts(), 1);
    EXPECT_EQ(result.out, undisturbed.out);
    EXPECT_EQ(result.err, "");
  }
}

}  // namespace
}  // namespace velmora
