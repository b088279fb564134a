// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a labels file or an individuals file belongs to a run: the first
// disagreement named by file, row and column, and what fits taken as it is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/file_error.h"
#include "runfiles/run_fit.h"
#include "support/error_of.h"

namespace velmora {
namespace {

using testing::errorOf;

// Checks labels and individuals against the data of a run and holds each refusal to its full
// message. Labels are parsed from text, while rows, group file and design are built in memory, so
// the paths passed along serve the wording of the messages. The tests compare labels with
// individual rows, then labels with the group file and population sizes, then individual rows with
// the fingerprint counts of the design. They share one set of five records, given once as rows and
// once as labels, and each case changes a detail of it or of the design.
const std::string labelsHeader = "record,individual,population_name,population,region_name,region\r\n";

// Returns the labels of `rows` ("record,individual,name,population,region name,region" each).
Labels labelsOf(const std::vector<std::string>& rows) {
  // The header takes row 1, so the first record stands in row 2 and record 3 in row 4, the row the
  // messages below name.
  std::string text = labelsHeader;
  for (const std::string& row : rows) text += row + "\r\n";
  // The name given here stays with the labels: the checks are not passed it, yet their messages
  // begin with it.
  return Labels::parse(text, "set.labels.csv");
}

// The four arguments share one type, so the compiler does not notice a swapped pair. Fingerprint
// numbers start at 1, and 0 stands for an individual the filter left out.
IndividualRow individual(int32_t record, int32_t population, int32_t region, int32_t fingerprint) {
  IndividualRow row;
  row.record = record;
  row.population = population;
  row.region = region;
  row.fingerprint = fingerprint;
  // Allows for the header row, and holds while records are numbered from 1 without gaps: record 4
  // is in row 5.
  row.row = record + 1;
  return row;
}

// Five records in two regions: population 1 (region 1) records 1-2, population 2 (region 2) records 3-5.
const std::vector<IndividualRow> threeLevelRows = {individual(1, 1, 1, 1), individual(2, 1, 1, 1),
                                                   individual(3, 2, 2, 2), individual(4, 2, 2, 3),
                                                   individual(5, 2, 2, 0)};
// Must stay in step with threeLevelRows: the same records, populations and regions, so that the
// two fit unless a case alters one of them.
const std::vector<std::string> fittingLabels = {"1,a,Bern,1,North,1", "2,b,Bern,1,North,1", "3,c,Sion,2,South,2",
                                                "4,d,Sion,2,South,2", "5,e,Sion,2,South,2"};

TEST(RunFit, LabelsAgainstTheRunsRecords) {
  std::vector<IndividualRow> twoLevel = threeLevelRows;
  // Region 0 throughout makes a run of two levels. Its labels may then carry region 3 for
  // population 2 without a refusal.
  for (IndividualRow& row : twoLevel) row.region = 0;
  struct Case {
    const char* name;
    std::vector<std::string> labels;
    // Points at rows that live outside the table, so they must outlast the loop below.
    const std::vector<IndividualRow>* rows;
    std::string fault;  // "" when it fits
  } cases[] = {
      {"the same records", fittingLabels, &threeLevelRows, ""},
      {"two levels: regions not compared",
       {"1,a,Bern,1,,1", "2,b,Bern,1,,1", "3,c,Sion,2,,3", "4,d,Sion,2,,3", "5,e,Sion,2,,3"}, &twoLevel, ""},
      {"a record more",
       {"1,a,Bern,1,North,1", "2,b,Bern,1,North,1", "3,c,Sion,2,South,2", "4,d,Sion,2,South,2", "5,e,Sion,2,South,2",
        "6,f,Sion,2,South,2"},
       &threeLevelRows,
       "set.labels.csv: it lists 6 records, who.csv 5; the labels file does not fit the run"},
      {"a record in another population",
       {"1,a,Bern,1,North,1", "2,b,Bern,1,North,1", "3,c,Bern,1,North,1", "4,d,Sion,2,South,2", "5,e,Sion,2,South,2"},
       &threeLevelRows,
       "set.labels.csv: row 4, column 4: record 3 is in population 1, but in population 2 in who.csv; the labels "
       "file does not fit the run"},
      {"a population in another region",
       {"1,a,Bern,1,North,1", "2,b,Bern,1,North,1", "3,c,Sion,2,South,3", "4,d,Sion,2,South,3", "5,e,Sion,2,South,3"},
       &threeLevelRows,
       "set.labels.csv: row 4, column 6: record 3 is in region 3, but in region 2 in who.csv; the labels file does "
       "not fit the run"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Labels labels = labelsOf(c.labels);
    // An empty result means that nothing was thrown. When several records disagree, the first is
    // named: records 3 to 5 all carry region 3 in the last case, and the message gives row 4.
    EXPECT_EQ(errorOf([&] { checkLabelsFit(labels, *c.rows, "who.csv"); }), c.fault);
  }
}

// Returns a design of populations (number, individuals), one region each.
amova::AmovaDesign designOf(const std::vector<std::pair<int32_t, int64_t>>& populations) {
  amova::AmovaDesign design;
  // The highest fingerprint number the individuals check accepts, which is why fingerprint 4 is
  // refused further down.
  design.fingerprintCount = 3;
  for (const auto& [number, size] : populations) {
    amova::Population population;
    population.number = number;
    // Only the size is set; a test that compares fingerprints has to fill in those lists itself.
    population.size = size;
    design.populations.push_back(population);
  }
  return design;
}

TEST(RunFit, LabelsAgainstTheGroupAndPopulationFiles) {
  amova::GroupFile group;
  group.regionCount = 2;
  // Has to agree with the regions below: two populations in the first and one in the second.
  group.populationTotal = 3;
  group.regions = {{1, 2}, {3}};
  struct Case {
    const char* name;
    // The labels hold 2 records in population 1 and 3 in population 2. Sizes up to these fit,
    // since the filter may leave individuals out, but 4 in population 2 is too many.
    std::vector<std::pair<int32_t, int64_t>> populations;  // with individuals, as the population files count them
    std::string fault;
  } cases[] = {
      {"as many records as individuals", {{1, 2}, {2, 3}}, ""},
      {"more records than individuals: the filter left some out", {{1, 1}, {2, 2}}, ""},
      {"a population without individuals in the run", {{1, 2}}, ""},
      {"fewer records than individuals", {{1, 2}, {2, 4}},
       "set.labels.csv: row 4, column 4: population 2 has 3 records, fewer than the 4 individuals its population "
       "file run/pop2.pop counts; the labels file does not fit the run"},
      {"a population with individuals that no record is in", {{1, 2}, {2, 3}, {3, 1}},
       "set.labels.csv: no record is in population 3, but its population file run/pop3.pop counts 1 individual; "
       "the labels file does not fit the run"},
  };
  // The labels stay the same for every case; only the population sizes change.
  const Labels labels = labelsOf(fittingLabels);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(errorOf([&] { checkLabelsFit(labels, group, "run/groups", designOf(c.populations), "run/pop"); }),
              c.fault);
  }
  // A population the group file does not have comes first, by its number.
  const Labels other = labelsOf({"1,a,Bern,1,North,1", "2,b,Bern,1,North,1", "3,c,Sion,7,South,2"});
  // Two faults are present, and the lower population number is reported: 2 has individuals but no
  // record, so it comes before the unknown 7.
  EXPECT_EQ(errorOf([&] { checkLabelsFit(other, group, "run/groups", designOf({{1, 2}, {2, 3}}), "run/pop"); }),
            "set.labels.csv: no record is in population 2, but its population file run/pop2.pop counts 3 "
            "individuals; the labels file does not fit the run");
  // Without population 2 in the design, the unknown population 7 is the fault left, found at
  // record 3 in row 4.
  EXPECT_EQ(errorOf([&] { checkLabelsFit(other, group, "run/groups", designOf({{1, 2}}), "run/pop"); }),
            "set.labels.csv: row 4, column 4: population 7 is not in the group file run/groups; the labels file "
            "does not fit the run");
}

TEST(RunFit, TheIndividualsFileOfTheRun) {
  // Population 1 carries fingerprint 1 twice (0-based 0), population 2 fingerprints 2 and 3 once each.
  amova::AmovaDesign design = designOf({{1, 2}, {2, 2}});
  // The design counts fingerprints from 0 and the rows from 1, so index 0 here is fingerprint 1 in
  // the rows and messages.
  design.populations[0].fingerprints = {0};
  design.populations[0].counts = {2};
  design.populations[1].fingerprints = {1, 2};
  // Runs parallel to the fingerprints above, one count for each, and adds up to the population's
  // size of 2.
  design.populations[1].counts = {1, 1};
  struct Case {
    const char* name;
    // Record 5 of the shared rows has fingerprint 0 and is not counted, so population 2 fits its
    // size of 2 with three records.
    std::vector<IndividualRow> rows;
    std::string fault;
  } cases[] = {
      {"the run's individuals, one left out by the filter", threeLevelRows, ""},
      {"a fingerprint the distance file does not have",
       {individual(1, 1, 1, 1), individual(2, 1, 1, 1), individual(3, 2, 2, 2), individual(4, 2, 2, 4)},
       "who.csv: row 5, column 7: fingerprint 4 is above the 3 of the distance file; the individuals file is not "
       "that of the run"},
      {"a fingerprint carried by another number of individuals",
       {individual(1, 1, 1, 1), individual(2, 1, 1, 0), individual(3, 2, 2, 2), individual(4, 2, 2, 3)},
       "who.csv: row 2: population 1 has 1 individual with fingerprint 1 here, 2 in run/pop1.pop; the individuals "
       "file is not that of the run"},
      {"a fingerprint in another population",
       {individual(1, 1, 1, 1), individual(2, 1, 1, 1), individual(3, 2, 2, 2), individual(4, 1, 1, 3)},
       "who.csv: row 5: population 1 has 1 individual with fingerprint 3 here, 0 in run/pop1.pop; the individuals "
       "file is not that of the run"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The population file in a message is this base, the number and ".pop". A wrong count names
    // the row of an individual carrying the fingerprint: row 2 for fingerprint 1, carried once
    // here against 2 in the design.
    EXPECT_EQ(errorOf([&] { checkIndividualsFit(c.rows, "who.csv", design, "run/pop"); }), c.fault);
  }
}

}  // namespace
}  // namespace velmora
