// SPDX-License-Identifier: GPL-3.0-or-later
// An interrupted velmora-prep leaves nothing behind: SIGINT, SIGTERM and
// SIGHUP while the distance file is being written end the program by that
// signal, remove every temporary file, and leave the earlier files of the same
// names as they were. A run killed outright cannot clean up; the next run of
// the same names removes what it left, and only that.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "support/test_support.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

// Returns a data set of `n` distinct individuals over 200 markers, in 5 populations.
std::string largeDataSet(int n) {
  std::mt19937 random(5);
  std::string text = std::to_string(n) + " 200\n1 0\n";
  for (int i = 0; i < n; ++i) {
    text += std::to_string(1 + i % 5);
    for (int k = 0; k < 200; ++k) text += random() % 2 ? " 1" : " 0";
    text += '\n';
  }
  return text;
}

const std::vector<std::string> runArguments = {"--levels", "2", "--distance-file", "d.dis", "--group-file",
                                               "g.grp", "--population-name", "pop", "--measure", "huff",
                                               "--quiet", "data.dat"};

// Returns true once a temporary file of `name` stands in `directory`.
bool beingWritten(const std::filesystem::path& directory, const std::string& name) {
  for (const std::string& found : temporaryFilesIn(directory)) {
    if (found.starts_with("." + name + ".part-")) return true;
  }
  return false;
}

// Returns true once a temporary file of the distance file stands in `directory`.
bool distanceFileBeingWritten(const std::filesystem::path& directory) { return beingWritten(directory, "d.dis"); }

TEST(Interruption, ASignalWhileTheDistanceFileIsWrittenLeavesNothingBehind) {
  const std::string data = largeDataSet(9000);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sigabbrev_np(signal));
    TemporaryDirectory directory;
    writeFile(directory.file("data.dat"), data);
    writeFile(directory.file("d.dis"), "an earlier distance file\r\n");
    writeFile(directory.file("g.grp"), "an earlier group file\r\n");

    RunningProgram run(VELMORA_BIN_DIR "/velmora-prep", runArguments, directory.path().string(), 2);
    ASSERT_GT(run.pid(), 0);
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while (!distanceFileBeingWritten(directory.path()) && run.running() &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(2ms);
    }
    ASSERT_TRUE(run.running()) << "the run ended before its distance file was being written";
    ASSERT_TRUE(distanceFileBeingWritten(directory.path()));
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(run.pid(), signal), 0);
    const ProgramResult result = run.finish();
    const auto took = std::chrono::steady_clock::now() - sent;

    EXPECT_EQ(result.signal, signal) << "exit status " << result.status << "\n" << result.err;
    EXPECT_NE(result.err.find("interrupted"), std::string::npos) << result.err;
    EXPECT_TRUE(temporaryFilesIn(directory.path()).empty());
    // Compared as a whole, never printed: a replaced file holds hundreds of megabytes.
    EXPECT_TRUE(readFile(directory.file("d.dis")) == "an earlier distance file\r\n") << "d.dis was replaced";
    EXPECT_TRUE(readFile(directory.file("g.grp")) == "an earlier group file\r\n") << "g.grp was replaced";
    EXPECT_FALSE(std::filesystem::exists(directory.file("pop1.pop")));
    // Not a timing test: only a run that went on to its end takes this long.
    EXPECT_LT(took, 60s);
  }
}

TEST(Interruption, ASignalWhileVelmoraConvertWritesLeavesNothingBehind) {
  // The R bundle of 9000 fingerprints: its square distance table takes a while.
  TemporaryDirectory directory;
  writeFile(directory.file("data.dat"), largeDataSet(9000));
  ASSERT_EQ(runPrepLimited(runArguments, directory.path().string(), {}).status, 0);
  const std::filesystem::path bundle = directory.path() / "bundle";
  std::filesystem::create_directory(bundle);
  writeFile((bundle / "distances.csv").string(), "an earlier table\r\n");
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sigabbrev_np(signal));
    RunningProgram run(VELMORA_BIN_DIR "/velmora-convert",
                       {"--to", "r", "--distance-file", "d.dis", "--group-file", "g.grp", "--population-base", "pop",
                        "bundle"},
                       directory.path().string(), 2);
    ASSERT_GT(run.pid(), 0);
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while (!beingWritten(bundle, "distances.csv") && run.running() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(2ms);
    }
    ASSERT_TRUE(run.running()) << "the conversion ended before its table was being written";
    ASSERT_EQ(::kill(run.pid(), signal), 0);
    const ProgramResult result = run.finish();
    EXPECT_EQ(result.signal, signal) << "exit status " << result.status << "\n" << result.err;
    EXPECT_NE(result.err.find("interrupted"), std::string::npos) << result.err;
    EXPECT_TRUE(temporaryFilesIn(bundle).empty());
    EXPECT_TRUE(readFile((bundle / "distances.csv").string()) == "an earlier table\r\n") << "the table was replaced";
    EXPECT_FALSE(std::filesystem::exists(bundle / "amova.R"));
  }
}

// Returns the id of a process that has ended (and been reaped).
pid_t deadProcessId() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

TEST(Interruption, TheNextRunRemovesOnlyTheStaleTemporaryFilesOfItsNames) {
  TemporaryDirectory directory;
  writeFile(directory.file("data.dat"), "3 2\n1 0\n1 1 0\n1 0 1\n2 1 1\n");
  const std::string dead = std::to_string(deadProcessId());
  const std::string alive = std::to_string(::getpid());
  const std::vector<std::string> stale = {".d.dis.part-" + dead + "-0", ".g.grp.part-" + dead + "-7"};
  const std::vector<std::string> kept = {
      ".d.dis.part-" + alive + "-0",   // a run that is still writing
      ".other.dis.part-" + dead + "-0",  // another name
      ".d.dis.part-" + dead,           // not the form of a temporary name
      ".d.dis.part-x" + dead + "-0",
      "d.dis.part-" + dead + "-0",     // not hidden: not ours
  };
  for (const std::string& name : stale) writeFile(directory.file(name), "left by a killed run");
  for (const std::string& name : kept) writeFile(directory.file(name), "not stale");

  const ProgramResult result = runPrepLimited(runArguments, directory.path().string(), {});
  ASSERT_EQ(result.status, 0) << result.err;
  for (const std::string& name : stale) EXPECT_FALSE(std::filesystem::exists(directory.file(name))) << name;
  for (const std::string& name : kept) EXPECT_EQ(readFile(directory.file(name)), "not stale") << name;
}

}  // namespace
}  // namespace velmora::testing
