// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of a run's file names: the population files' base a user names
// (also by one of the files, as a file dialog gives it), the labels file
// beside a data file, and which files belong to a run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/file_error.h"
#include "runfiles/run_files.h"
#include "support/temporary_directory.h"
#include "support/test_support.h"

namespace velmora {
namespace {

using testing::TemporaryDirectory;
using testing::writeFile;

// Builds small folders of files, asks the naming functions about paths in them and compares the
// answers with tables of cases. The path functions work from a path a user might give: one finds
// the base of a set of population files, others find the labels file next to a data file. The
// yes-or-no functions then tell whether a path belongs to a run, holds labels or is the same file
// as another. Population files are written empty because their names and presence decide the
// outcome, while labels files get a header line because their content counts.
TEST(PopulationBase, IsFoundFromAPopulationFile) {
  TemporaryDirectory directory;
  // The digits make some names ambiguous. With two populations, p20152.pop fits only the base
  // p2015, since there is no p2011.pop, p201.pop or p21.pop, while q11.pop leads to q1 (q11, q12)
  // and also to q (q1, q2).
  for (const char* name : {"pop1.pop", "pop2.pop", "pop3.pop", "p20151.pop", "p20152.pop", "q1.pop", "q2.pop",
                           "q11.pop", "q12.pop"}) {
    writeFile(directory.file(name), "");
  }
  // The prefix ends in "/", so adding a name gives a full path, both for the argument and inside
  // the expected messages.
  const std::string at = directory.prefix();
  struct Case {
    const char* name;
    std::string given;
    int32_t populations;
    std::string base;  // "" when it is an error
    std::string problem;
  } cases[] = {
      {"a base stays as it is", at + "pop", 3, at + "pop", ""},
      {"a base stays even when its files are not there", at + "none", 3, at + "none", ""},
      {"any population file names its base", at + "pop2.pop", 3, at + "pop", ""},
      {"without the group file's count", at + "pop3.pop", 0, at + "pop", ""},
      {"a base ending in digits", at + "p20152.pop", 2, at + "p2015", ""},
      {"a file of a base that misses one", at + "pop1.pop", 4, "",
       "names a population file, but no set of population files fits it: looked for " + at + "pop1.pop1.pop .. " + at +
           "pop1.pop4.pop and " + at + "pop1.pop .. " + at + "pop4.pop"},
      {"two sets fit", at + "q11.pop", 2, "",
       "fits more than one set of population files: " + at + "q11.pop .. " + at + "q12.pop and " + at + "q1.pop .. " +
           at + "q2.pop; give the base of the one meant (the path without the number and \".pop\")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty expected base marks a case that must throw, so the comparison applies only to the
    // others.
    if (!c.base.empty()) {
      EXPECT_EQ(populationBaseFor(c.given, c.populations), c.base);
      continue;
    }
    try {
      populationBaseFor(c.given, c.populations);
      // Reached only when the call returns; without this failure a missing error would pass
      // unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const FileError& error) {
      // The error carries the path just as it was given, not a base derived from it.
      EXPECT_EQ(error.path(), c.given);
      EXPECT_EQ(error.problem(), c.problem);
    }
  }
}

TEST(RunFileNames, LabelsBesideADataFile) {
  const struct {
    const char* data;
    const char* labels;
  } cases[] = {
      {"out/oaks.dat", "out/oaks.labels.csv"}, {"oaks.dat", "oaks.labels.csv"},
      {"out/oaks", "out/oaks.labels.csv"},     {"out/oaks.2024.dat", "out/oaks.2024.labels.csv"},
      {"/oaks.dat", "/oaks.labels.csv"},       {"Untitled", "Untitled.labels.csv"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    // No file is created in this test, so the answer has to come from the path's text: a final
    // ".dat" gives way to the new ending, while ".2024" inside a name stays.
    EXPECT_EQ(labelsPathBeside(c.data), c.labels);
  }
}

TEST(RunFileNames, TheFilesOfARunAndALabelsFile) {
  TemporaryDirectory directory;
  // None of these files is written, so the answers below rest on the names alone.
  const RunFiles files{directory.file("d.dis"), directory.file("g.grp"), directory.file("pop"), {}};
  EXPECT_TRUE(isRunFile(files, directory.file("d.dis")));
  EXPECT_TRUE(isRunFile(files, directory.file("g.grp")));
  // No population count is given, so a number as high as 12 still belongs to the base.
  EXPECT_TRUE(isRunFile(files, directory.file("pop12.pop")));
  // A population file needs digits between base and ".pop", and nothing but digits, as the next
  // check shows.
  EXPECT_FALSE(isRunFile(files, directory.file("pop.pop")));
  EXPECT_FALSE(isRunFile(files, directory.file("pop1x.pop")));
  EXPECT_FALSE(isRunFile(files, directory.file("project.arp")));

  // The header alone, without a record, is enough, even after a UTF-8 byte order mark. The hex
  // escape ends before "record" because "r" is not a hex digit.
  writeFile(directory.file("names.csv"), "\xEF\xBB\xBFrecord,individual,population_name,population,region_name,region\r\n");
  writeFile(directory.file("sheet.csv"), "nLoc,nInd,nPop\r\n");
  EXPECT_TRUE(isLabelsFile(directory.file("names.csv")));
  EXPECT_FALSE(isLabelsFile(directory.file("sheet.csv")));
  // A missing file and, below, a directory give false; an exception would fail the test.
  EXPECT_FALSE(isLabelsFile(directory.file("none.csv")));
  EXPECT_FALSE(isLabelsFile(directory.prefix()));
}

TEST(RunFileNames, SameFileAndTheLabelsFileBesideADataFile) {
  TemporaryDirectory directory;
  // The folder must exist for "sub/../a.dat" to lead anywhere, as the system walks through it.
  std::filesystem::create_directory(directory.file("sub"));
  writeFile(directory.file("a.dat"), "1\n");
  // Same content as a.dat, so that equal text is not taken for the same file.
  writeFile(directory.file("b.dat"), "1\n");
  const struct {
    std::string a;
    std::string b;
    bool same;
  } cases[] = {
      {directory.file("a.dat"), directory.file("a.dat"), true},
      {directory.file("a.dat"), directory.file("sub/../a.dat"), true},
      {directory.file("a.dat"), directory.file("b.dat"), false},
      {directory.file("none"), directory.file("none"), false},  // no file: nothing to be the same
      {directory.file("a.dat"), "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a + " / " + c.b);
    EXPECT_EQ(sameFile(c.a, c.b), c.same);
  }

  writeFile(directory.file("oaks.labels.csv"), "record,individual,population_name,population,region_name,region\n");
  // The name is right but the header is not, so this file must not be returned for sheet.dat.
  writeFile(directory.file("sheet.labels.csv"), "nLoc,nInd,nPop\n");
  const struct {
    const char* data;
    std::string labels;
  } beside[] = {
      {"oaks.dat", directory.file("oaks.labels.csv")},
      {"oaks", directory.file("oaks.labels.csv")},
      {"sheet.dat", ""},  // not a labels file
      {"pines.dat", ""},  // no file
  };
  for (const auto& c : beside) {
    SCOPED_TRACE(c.data);
    EXPECT_EQ(existingLabelsBeside(directory.file(c.data)), c.labels);
  }
}

TEST(RunFileNames, APopulationFileGivenAsTheBaseNamesTheFilesOfItsBase) {
  TemporaryDirectory directory;
  // pop7.pop is left out on purpose: pop1.pop and pop2.pop settle the base "pop", and then
  // pop7.pop counts by its name.
  for (const char* name : {"pop1.pop", "pop2.pop", "q1.pop", "q2.pop", "q11.pop", "q12.pop"}) {
    writeFile(directory.file(name), "");
  }
  const struct {
    const char* base;  // as given, in the folder
    const char* path;  // the file asked about, in the folder
    bool isRunFile;
  } cases[] = {
      {"pop1.pop", "pop2.pop", true},
      {"pop1.pop", "pop1.pop", true},
      {"pop2.pop", "pop7.pop", true},
      {"pop1.pop", "pop.pop", false},
      {"pop1.pop", "q1.pop", false},
      // The base as given still names its own files.
      {"pop1.pop", "pop1.pop3.pop", true},
      // No files fit: the base stands as given.
      {"none1.pop", "none2.pop", false},
      {"none1.pop", "none1.pop2.pop", true},
      // More than one set fits: the base stands as given.
      {"q11.pop", "q11.pop1.pop", true},
      {"q11.pop", "q2.pop", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.base) + " / " + c.path);
    // The base field receives a population file's path here, in place of a bare base.
    const RunFiles files{directory.file("d.dis"), directory.file("g.grp"), directory.file(c.base), {}};
    EXPECT_EQ(isRunFile(files, directory.file(c.path)), c.isRunFile);
  }
}

}  // namespace
}  // namespace velmora
