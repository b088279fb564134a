// SPDX-License-Identifier: GPL-3.0-or-later
// Faults on the way out: output directories that cannot hold files, names
// that are directories, a full disk, and a data file that changes between the
// Start press and its reading; and a conversion of velmora-convert that
// cannot write all of its files. Every such run must end with the general error
// message, leave no temporary file and no half-written file under an output
// name, keep the files completed before the fault byte for byte, and write
// nothing after the file that failed.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "prep/messages.h"
#include "prep/run_driver.h"
#include "robustness/child_process.h"
#include "support/test_support.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::ChildLimits;
using testing::readFile;
using testing::RecordingHost;
using testing::runPrepLimited;
using testing::temporaryFilesIn;
using testing::TemporaryDirectory;
using testing::writeFile;

// The order in which a run writes its files (two populations, a fingerprint file).
const std::vector<std::string> writingOrder = {"d.dis", "g.grp", "pop1.pop", "pop2.pop", "key.txt"};

// Returns a two-level data set of `fingerprints` distinct rows over `markers`
// markers, in populations 1 and 2 alternately.
std::string dataSetText(int fingerprints, int markers) {
  std::string text = std::to_string(fingerprints) + " " + std::to_string(markers) + "\n1 0\n";
  for (int f = 1; f <= fingerprints; ++f) {
    text += f % 2 == 1 ? "1" : "2";
    for (int k = 0; k < markers; ++k) text += k < 30 && ((f >> k) & 1) ? " 1" : " 0";
    text += "\n";
  }
  return text;
}

// A private mount namespace for this test process, so that a tmpfs mounted by
// a test disappears with the process whatever happens. Returns "" on success,
// or why mounting is not possible here.
std::string enterPrivateMounts() {
  static const std::string reason = [] {
    if (::geteuid() != 0) return std::string("not root");
    if (::unshare(CLONE_NEWNS) != 0) return std::string("unshare(CLONE_NEWNS): ") + std::strerror(errno);
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      return std::string("making / private: ") + std::strerror(errno);
    }
    return std::string();
  }();
  return reason;
}

// A small tmpfs mounted on a fresh directory for the length of one test.
class SmallTmpfs {
 public:
  // Returns "" when `options` were mounted (read-only if asked), or why not.
  std::string mount(const std::string& options, bool readOnly) {
    std::string reason = enterPrivateMounts();
    if (!reason.empty()) return reason;
    if (::mount("tmpfs", m_directory.path().c_str(), "tmpfs", readOnly ? MS_RDONLY : 0, options.c_str()) != 0) {
      return std::string("mount -t tmpfs: ") + std::strerror(errno);
    }
    m_mounted = true;
    return {};
  }
  ~SmallTmpfs() {
    if (m_mounted) ::umount2(m_directory.path().c_str(), MNT_DETACH);
  }

  std::string prefix() const { return m_directory.prefix(); }
  fs::path path() const { return m_directory.path(); }

 private:
  TemporaryDirectory m_directory;
  bool m_mounted = false;
};

class OutputFaultTest : public ::testing::Test {
 protected:
  OutputFaultTest() {
    host.inputs = RunInputs{"d.dis", "g.grp", "pop", "key.txt", DistanceMeasure::excoffier};
    settings.dataFilePath = home.file("data.dat");
    settings.twoLevelAnalysis = true;
  }

  // Writes `data` as the data file and keeps the files a good run makes of it.
  void useData(const std::string& data) {
    writeFile(settings.dataFilePath, data);
    TemporaryDirectory good;
    RecordingHost goodHost;
    goodHost.inputs = host.inputs;
    RunSettings goodSettings = settings;
    goodSettings.outputDirectory = good.prefix();
    ASSERT_EQ(startRun(goodHost, goodSettings), RunOutcome::completed);
    for (const std::string& name : writingOrder) reference[name] = readFile(good.file(name));
  }

  // Runs the kept data file into `outputDirectory`; returns how the run ended.
  RunOutcome runInto(const std::string& outputDirectory) {
    host.events.clear();
    host.messages.clear();
    settings.outputDirectory = outputDirectory;
    return startRun(host, settings);
  }

  // Checks a run that failed while writing writingOrder[failed] into `directory`.
  void expectFailedAt(RunOutcome outcome, const fs::path& directory, std::size_t failed,
                      const std::string& whereHas) {
    EXPECT_EQ(outcome, RunOutcome::generalError);
    ASSERT_GE(host.events.size(), 3u);
    EXPECT_EQ(host.events[host.events.size() - 3], std::string("message: ") + messages::generalError);
    EXPECT_EQ(host.events.back(), "close");
    EXPECT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.failureWhere.find(whereHas), std::string::npos) << host.failureWhere;
    EXPECT_EQ(temporaryFilesIn(directory), std::vector<std::string>{});
    for (std::size_t i = 0; i < writingOrder.size(); ++i) {
      const fs::path file = directory / writingOrder[i];
      if (i < failed) {
        EXPECT_EQ(readFile(file.string()), reference[writingOrder[i]]) << writingOrder[i] << " is not complete";
      } else if (i > failed) {
        EXPECT_FALSE(fs::exists(file)) << writingOrder[i] << " written after the failed file";
      }
    }
  }

  TemporaryDirectory home;
  RecordingHost host;
  RunSettings settings;
  std::map<std::string, std::string> reference;
};

TEST_F(OutputFaultTest, OutputDirectoriesThatCannotHoldFiles) {
  useData(dataSetText(6, 8));
  writeFile(home.file("plain"), "a regular file\n");
  struct Case {
    const char* name;
    std::string directory;
    const char* whereHas;
  } cases[] = {
      {"a directory that does not exist", home.file("missing") + "/", "No such file or directory"},
      {"a path below a regular file", home.file("plain") + "/", "Not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectFailedAt(runInto(c.directory), home.path(), 0, "cannot create " + c.directory + "d.dis");
    EXPECT_NE(host.failureWhere.find(c.whereHas), std::string::npos) << host.failureWhere;
    EXPECT_EQ(home.fileNames(), (std::vector<std::string>{"data.dat", "plain"}));
  }
}

TEST_F(OutputFaultTest, ADirectoryThatCannotBeWritten) {
  useData(dataSetText(6, 8));
  SmallTmpfs readOnly;
  if (::geteuid() != 0) {
    fs::permissions(readOnly.path(), fs::perms::owner_read | fs::perms::owner_exec);
  } else if (std::string why = readOnly.mount("size=64k", true); !why.empty()) {
    GTEST_SKIP() << "root ignores permissions, and a read-only tmpfs cannot be mounted here (" << why << ")";
  }
  expectFailedAt(runInto(readOnly.prefix()), readOnly.path(), 0, "cannot create " + readOnly.prefix() + "d.dis");
  EXPECT_TRUE(fs::is_empty(readOnly.path()));
}

TEST_F(OutputFaultTest, ANameThatIsADirectory) {
  useData(dataSetText(6, 8));
  for (std::size_t failed = 0; failed < writingOrder.size(); ++failed) {
    SCOPED_TRACE(writingOrder[failed]);
    TemporaryDirectory out;
    fs::create_directory(out.path() / writingOrder[failed]);
    writeFile(out.file(writingOrder[failed] + "/inside"), "kept\n");
    expectFailedAt(runInto(out.prefix()), out.path(), failed, "it names a directory");
    EXPECT_EQ(readFile(out.file(writingOrder[failed] + "/inside")), "kept\n");
  }
}

TEST_F(OutputFaultTest, AFullDisk) {
  struct Case {
    const char* name;
    int fingerprints;
    int markers;
    std::size_t failed;  // the file that no longer fits
  } cases[] = {
      {"the distance file does not fit", 250, 16, 0},
      {"the fingerprint file does not fit", 20, 2000, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    useData(dataSetText(c.fingerprints, c.markers));
    ASSERT_GT(reference[writingOrder[c.failed]].size(), 80'000u);
    SmallTmpfs disk;
    if (std::string why = disk.mount("size=64k", false); !why.empty()) {
      GTEST_SKIP() << "a 64 KiB tmpfs cannot be mounted here (" << why
                   << "); FileSizeLimitActsLikeAFullDisk covers the same path";
    }
    expectFailedAt(runInto(disk.prefix()), disk.path(), c.failed, "No space left on device");
    EXPECT_NE(host.failureWhere.find(disk.prefix() + writingOrder[c.failed]), std::string::npos) << host.failureWhere;
  }
}

// The same two faults through velmora-prep, with a limit on file size standing
// in for the full disk: it works without root, and write() fails with EFBIG.
TEST_F(OutputFaultTest, FileSizeLimitActsLikeAFullDisk) {
  struct Case {
    const char* name;
    int fingerprints;
    int markers;
    std::size_t failed;
  } cases[] = {
      {"the distance file is too large", 250, 16, 0},
      {"the fingerprint file is too large", 20, 2000, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    useData(dataSetText(c.fingerprints, c.markers));
    TemporaryDirectory out;
    testing::ProgramResult result = runPrepLimited(
        {"--levels", "2", "--distance-file", "d.dis", "--group-file", "g.grp", "--population-name", "pop",
         "--fingerprint-file", "key.txt", "--output-dir", out.path().string(), settings.dataFilePath},
        home.path().string(), ChildLimits{0, 64 * 1024});
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, std::string(messages::generalError) + "\ncannot write " + out.prefix() +
                              writingOrder[c.failed] + ": File too large\n");
    EXPECT_EQ(temporaryFilesIn(out.path()), std::vector<std::string>{});
    for (std::size_t i = 0; i < writingOrder.size(); ++i) {
      if (i < c.failed) {
        EXPECT_EQ(readFile(out.file(writingOrder[i])), reference[writingOrder[i]]) << writingOrder[i];
      } else {
        EXPECT_FALSE(fs::exists(out.path() / writingOrder[i])) << writingOrder[i];
      }
    }
  }
}

TEST_F(OutputFaultTest, TheLongestNamesAreWritten) {
  // A name as long as the file system allows must not fail for want of room
  // for its temporary name beside it.
  useData(dataSetText(6, 8));
  TemporaryDirectory out;
  host.inputs.fingerprintFileName = std::string(255, 'k');
  EXPECT_EQ(runInto(out.prefix()), RunOutcome::completed) << host.failureWhere;
  EXPECT_EQ(readFile(out.file(host.inputs.fingerprintFileName)), reference["key.txt"]);
  EXPECT_EQ(temporaryFilesIn(out.path()), std::vector<std::string>{});
}

// velmora-convert writes the files of one conversion together: when one does
// not fit, none appears, and the files of an earlier conversion stay.
TEST(ConvertOutputFaults, AFileTooLargeLeavesEveryOutputAsItWas) {
  TemporaryDirectory home;
  // 3000 individuals: the data set is about 100 KiB, its labels file less.
  std::string csv = "ind,pop,m1,m2,m3,m4,m5,m6,m7,m8,m9,m10,m11,m12,m13,m14\n";
  for (int i = 0; i < 3000; ++i) csv += "i" + std::to_string(i) + ",P" + std::to_string(i % 7) + ",1,0,1,0,1,0,1,0,1,0,1,0,1,1\n";
  writeFile(home.file("in.csv"), csv);
  writeFile(home.file("out.dat"), "earlier data set\n");
  const std::string earlierLabels = "record,individual,population_name,population,region_name,region\r\n1,i0,P0,1,,1\r\n";
  writeFile(home.file("out.labels.csv"), earlierLabels);
  testing::ProgramResult result =
      testing::runProgramLimited(VELMORA_BIN_DIR "/velmora-convert", {"--from", "csv", "--labels", "out.labels.csv", "in.csv", "out.dat"},
                                 home.path().string(), ChildLimits{0, 64 * 1024});
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "velmora-convert: out.dat: cannot write the file: File too large\n");
  EXPECT_EQ(readFile(home.file("out.dat")), "earlier data set\n");
  EXPECT_EQ(readFile(home.file("out.labels.csv")), earlierLabels);
  EXPECT_EQ(temporaryFilesIn(home.path()), std::vector<std::string>{});

  // An R bundle whose square of distances does not fit: no file of the bundle appears.
  writeFile(home.file("d.dat"), dataSetText(250, 16));
  ASSERT_EQ(testing::runPrepLimited({"--levels", "2", "--distance-file", "d.dis", "--group-file", "g.grp",
                                     "--population-name", "pop", "--quiet", "d.dat"},
                                    home.path().string(), ChildLimits{})
                .status,
            0);
  result = testing::runProgramLimited(VELMORA_BIN_DIR "/velmora-convert", {"--to", "r", "--distance-file", "d.dis", "--group-file", "g.grp",
                                                          "--population-base", "pop", "bundle"},
                                      home.path().string(), ChildLimits{0, 64 * 1024});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "velmora-convert: bundle/distances.csv: cannot write the file: File too large\n");
  EXPECT_TRUE(fs::is_empty(home.path() / "bundle"));
}

// A host that changes the data file at the moment the run starts reading it.
class ChangingHost : public RecordingHost {
 public:
  std::function<void()> beforeReading;
  void setStageCaption(std::string_view text) override {
    RecordingHost::setStageCaption(text);
    if (text == messages::readingData && beforeReading) beforeReading();
  }
};

TEST(DataFileFaults, ADataFileThatChangesBeforeItIsRead) {
  const std::string data = dataSetText(6, 8);
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> change;
    const char* whereHas;
  } cases[] = {
      {"removed", [](const fs::path& file) { fs::remove(file); }, "No such file or directory"},
      {"emptied", [](const fs::path& file) { fs::resize_file(file, 0); }, "the file ends before the number of individuals"},
      {"cut inside a record", [&](const fs::path& file) { fs::resize_file(file, data.size() / 2); },
       "the file ends in record"},
      {"cut inside the header", [](const fs::path& file) { fs::resize_file(file, 4); }, "the file ends before the presence code"},
      {"replaced by a directory",
       [](const fs::path& file) {
         fs::remove(file);
         fs::create_directory(file);
       },
       "it is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory home;
    const fs::path dataFile = home.path() / "data.dat";
    writeFile(dataFile.string(), data);
    ChangingHost host;
    host.inputs = RunInputs{"d.dis", "g.grp", "pop", "key.txt", DistanceMeasure::excoffier};
    host.beforeReading = [&] { c.change(dataFile); };
    RunSettings settings{dataFile.string(), home.prefix(), 0, true};
    EXPECT_EQ(startRun(host, settings), RunOutcome::generalError);
    EXPECT_EQ(host.messages, std::vector<std::string>{messages::generalError});
    EXPECT_EQ(host.events.back(), "close");
    EXPECT_NE(host.failureWhere.find(c.whereHas), std::string::npos) << host.failureWhere;
    for (const std::string& name : home.fileNames()) EXPECT_EQ(name, "data.dat");
  }
}

}  // namespace
}  // namespace velmora
