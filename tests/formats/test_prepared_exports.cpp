// SPDX-License-Identifier: GPL-3.0-or-later
// The exports of a run's files: the Arlequin project read back field by field
// against the files, and the R bundle against the figures R's ade4 found in it
// (expected/ade4_r_bundle.tsv, made once by expected/make_expected.R), which
// must be those of VELMORA's own AMOVA of the same files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/amova/amova_analysis.h"
#include "runfiles/run_files.h"
#include "runfiles/run_file_readers.h"
#include "runfiles/labels.h"
#include "formats/prepared_exports.h"
#include "support/formats_test_support.h"

namespace velmora::formats {
namespace {

namespace fs = std::filesystem;
using testing::crlf;
using testing::dataDir;
using testing::errorOf;
using testing::expectedDir;
using testing::readFile;
using testing::TemporaryDirectory;
using testing::writeFile;

// The same folder holds the data set that the import tests expect from the GenAlEx sheet, and here
// the files of the run.
const std::string prepared = dataDir + "/prepared";

RunFiles oaks(const std::string& distanceFile = "oaks.dis") {
  // Only the distance file varies; the group file and the population files are shared. The third
  // field is a base and not a file: the population number and the extension are added to it, as
  // with the base "p" and the file p1.pop further down.
  return {prepared + "/" + distanceFile, prepared + "/oaks.grp", prepared + "/oak", {}};
}

// An Arlequin project as read back: the fields of its sections.
struct Project {
  // Values are kept as written, quotes included, so the checks also cover the quoting.
  std::map<std::string, std::string> profile;
  struct Sample {
    std::string name;
    std::string size;
    // The lines between the braces of SampleData, each a fingerprint number and its count.
    std::vector<std::string> data;
  };
  std::vector<Sample> samples;
  std::map<std::string, std::string> structure;
  // One entry for each Group block, holding its sample names still in quotes.
  std::vector<std::vector<std::string>> groups;
  std::map<std::string, std::string> matrix;
  // The headings in the order met, with their brackets. It is also the only trace of a heading
  // that has no fields below it.
  std::vector<std::string> sectionOrder;
};

// Returns `text` without blanks at either end.
std::string trimmed(const std::string& text) {
  const std::size_t begin = text.find_first_not_of(" \t\r");
  // A text of blanks only has no first character to start from, and substr with npos as its start
  // would throw.
  if (begin == std::string::npos) return "";
  // The length includes both ends. For "  ab\r" the first kept position is 2 and the last is 3, so
  // 3 - 2 + 1 = 2 characters remain.
  return text.substr(begin, text.find_last_not_of(" \t\r") - begin + 1);
}

// Returns `value` without its double quotes.
std::string unquoted(const std::string& value) {
  // The size test keeps a single quote character from counting as both the opening and the closing
  // one.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') return value.substr(1, value.size() - 2);
  return value;
}

// Reads line by line with two pieces of state, the current section and the open block. It uses
// EXPECT and not ASSERT because an ASSERT can stand only in a function that returns nothing.
Project parseProject(const std::string& text) {
  Project project;
  std::istringstream in(text);
  std::string line;
  std::string section;
  // Points at the list that collects the lines between braces, and is null outside them. It points
  // into the last element of a vector of `project`, which stays valid because no sample or group
  // is added while a block is open.
  std::vector<std::string>* block = nullptr;
  while (std::getline(in, line)) {
    // Must come before the trimming, which removes the CR. The LF has already been taken off by
    // getline.
    EXPECT_TRUE(!line.empty() && line.back() == '\r') << "a line without CR LF: " << line;
    line = trimmed(line);
    if (line.empty()) continue;
    // Tested before headings and keys, so that a line inside a block is kept as it is, even if it
    // starts with "[" or contains "=".
    if (block) {
      if (line == "}") {
        block = nullptr;
      } else {
        block->push_back(line);
      }
      continue;
    }
    if (line.front() == '[') {
      section = line;
      project.sectionOrder.push_back(line);
      continue;
    }
    // Splits at the first "=", so any later one belongs to the value.
    const std::size_t equals = line.find('=');
    EXPECT_NE(equals, std::string::npos) << line;
    const std::string key = line.substr(0, equals);
    const std::string value = line.substr(equals + 1);
    if (section == "[Profile]") {
      project.profile[key] = value;
    } else if (section == "[[Samples]]") {
      // A name opens a new sample, and the size and data after it go to the last one opened. So
      // SampleName must come first within a sample.
      if (key == "SampleName") project.samples.push_back({unquoted(value), "", {}});
      if (key == "SampleSize") project.samples.back().size = value;
      if (key == "SampleData") {
        EXPECT_EQ(value, "{");
        block = &project.samples.back().data;
      }
    } else if (section == "[[Structure]]") {
      if (key == "Group") {
        EXPECT_EQ(value, "{");
        // The key Group comes once for each region, and a map would keep only the last, so the
        // groups are collected in a list instead.
        project.groups.emplace_back();
        block = &project.groups.back();
      } else {
        project.structure[key] = value;
      }
    } else if (section == "[[DistanceMatrix]]") {
      project.matrix[key] = value;
    }
  }
  return project;
}

// Checks `project` against the files it was made from, the sample names being `names` by population number.
void expectProjectOfFiles(const Project& project, const RunFiles& files, const fs::path& projectPath,
                          const std::map<int32_t, std::string>& names) {
  // The expected values are loaded from the run's files by the reader that the AMOVA uses, and so
  // do not rest on the text that the exporter has made.
  const amova::AmovaInput input = amova::loadAmovaInput(files.distance, files.group, files.populationBase, 1);
  const amova::AmovaDesign& design = input.design;
  EXPECT_EQ(project.sectionOrder,
            (std::vector<std::string>{"[Profile]", "[Data]", "[[DistanceMatrix]]", "[[Samples]]", "[[Structure]]"}));
  // The title is the project's file name without folder and extension: projects/oaks.arp gives
  // "oaks".
  EXPECT_EQ(project.profile.at("Title"), "\"" + projectPath.stem().string() + "\"");
  EXPECT_EQ(project.profile.at("NbSamples"), std::to_string(design.populations.size()));
  EXPECT_EQ(project.profile.at("DataType"), "FREQUENCY");
  EXPECT_EQ(project.profile.at("GenotypicData"), "0");

  // The matrix is one of fingerprints, so its size is their number and not that of populations or
  // individuals.
  EXPECT_EQ(project.matrix.at("MatrixSize"), std::to_string(input.distances.fingerprintCount()));
  const std::string externPrefix = "EXTERN \"";
  const std::string& data = project.matrix.at("MatrixData");
  // An ASSERT, because the next line takes the file name out by subtracting the lengths of the
  // prefix and the closing quote, which makes sense only if both are there.
  ASSERT_TRUE(data.starts_with(externPrefix) && data.back() == '"') << data;
  // For EXTERN "d.dis", 14 characters less 8 for the prefix and 1 for the closing quote leave the
  // 5 of d.dis. The name is resolved from the folder of the project, not from the working
  // directory.
  const fs::path named = projectPath.parent_path() / data.substr(externPrefix.size(), data.size() - externPrefix.size() - 1);
  // Asks the file system whether both paths lead to the same file, so a path with "../" steps
  // matches the direct one.
  EXPECT_TRUE(fs::equivalent(named, files.distance)) << named;

  ASSERT_EQ(project.samples.size(), design.populations.size());
  for (std::size_t p = 0; p < design.populations.size(); ++p) {
    const amova::Population& population = design.populations[p];
    SCOPED_TRACE("population " + std::to_string(population.number));
    const Project::Sample& sample = project.samples[p];
    // Names are looked up by population number and not by position, because the numbers have gaps
    // where empty populations are left out. A number missing from `names` makes at() throw and
    // fails the test.
    EXPECT_EQ(sample.name, names.at(population.number));
    EXPECT_EQ(sample.size, std::to_string(population.size));
    const amova::PopulationFile file = amova::readPopulationFile(
        velmora::populationFilePath(files.populationBase, population.number), population.number, input.distances.fingerprintCount());
    ASSERT_EQ(sample.data.size(), file.fingerprints.size());
    for (std::size_t f = 0; f < file.fingerprints.size(); ++f) {
      // A line such as "3 3" means that fingerprint 3 occurs three times.
      EXPECT_EQ(sample.data[f], std::to_string(file.fingerprints[f].fingerprint) + " " + std::to_string(file.fingerprints[f].count));
    }
  }

  // The structure is named after the group file, without its folder but with its extension.
  EXPECT_EQ(project.structure.at("StructureName"), "\"" + fs::path(files.group).filename().string() + "\"");
  EXPECT_EQ(project.structure.at("NbGroups"), std::to_string(design.regions.size()));
  ASSERT_EQ(project.groups.size(), design.regions.size());
  for (std::size_t g = 0; g < design.regions.size(); ++g) {
    const amova::Region& region = design.regions[g];
    ASSERT_EQ(project.groups[g].size(), static_cast<std::size_t>(region.populationCount));
    for (int32_t i = 0; i < region.populationCount; ++i) {
      // `firstPopulation` is an index into the list of populations, and a region is an unbroken
      // run of them from there. The number of each one then leads to its sample name.
      EXPECT_EQ(project.groups[g][static_cast<std::size_t>(i)],
                "\"" + names.at(design.populations[static_cast<std::size_t>(region.firstPopulation + i)].number) + "\"");
    }
  }
}

TEST(ArlequinProject, FieldByFieldTheFilesOfTheRun) {
  TemporaryDirectory directory;
  const fs::path projectPath = directory.path() / "projects" / "oaks.arp";
  // The folder must exist before the check of the matrix path as well as before the writing: the
  // path goes into "projects" and out again by "..", which a file system may refuse for a folder
  // that is not there.
  fs::create_directories(projectPath.parent_path());
  const Labels labels = Labels::read(prepared + "/oaks.labels.csv");
  std::vector<std::string> notes;
  // A name that occurs twice gets its population number added, so populations 1 and 4 become "Oak
  // Hollow_1" and "Oak Hollow_4". Names that occur once stay as they are.
  const std::string named = arlequinProject(oaks(), projectPath.string(), &labels, &notes);
  // The two "Oak Hollow"s of the labels are two samples of their own.
  expectProjectOfFiles(parseProject(named), oaks(), projectPath,
                       {{1, "Oak Hollow_1"}, {2, "Beech, North"}, {3, "Ridge"}, {4, "Oak Hollow_4"}, {5, "Riverside"}});
  EXPECT_TRUE(notes.empty());
  // The project lies two folders deep, in "projects" inside the temporary directory, so a relative
  // path to the data has to climb at least twice.
  EXPECT_NE(named.find("MatrixData=EXTERN \"../../"), std::string::npos) << named;

  // Without labels the samples are called "pop" and their number. The list for notes may be null
  // too.
  const std::string numbered = arlequinProject(oaks(), projectPath.string(), nullptr, nullptr);
  expectProjectOfFiles(parseProject(numbered), oaks(), projectPath,
                       {{1, "pop1"}, {2, "pop2"}, {3, "pop3"}, {4, "pop4"}, {5, "pop5"}});
  writeArlequinProject(oaks(), projectPath.string(), nullptr, nullptr);
  // The file written must hold the very text that the other function returns.
  EXPECT_EQ(readFile(projectPath.string()), numbered);
}

// Region 1 loses population 2 but keeps population 1, while region 2 has only the empty population
// 3 and goes altogether. Two samples and two groups remain, and the populations keep their numbers
// 1 and 4.
TEST(ArlequinProject, EmptyPopulationsAndRegionsAreLeftOut) {
  TemporaryDirectory directory;
  writeFile(directory.file("d.dis"), crlf("1  2   3 \n 0 \n2   0 \n3  1   0 \n"));
  writeFile(directory.file("g.grp"), crlf(" 3 regions containing a total of 4 populations \n 1  2 \n 3 \n 4 \n"));
  writeFile(directory.file("p1.pop"), crlf(" 2 fingerprints in population 1 \n1 1\n2 1\n"));
  writeFile(directory.file("p2.pop"), crlf(" 0 fingerprints in population 2 \n"));
  writeFile(directory.file("p3.pop"), crlf(" 0 fingerprints in population 3 \n"));
  writeFile(directory.file("p4.pop"), crlf(" 3 fingerprints in population 4 \n3 3\n"));
  const RunFiles files{directory.file("d.dis"), directory.file("g.grp"), directory.file("p"), {}};
  std::vector<std::string> notes;
  const std::string text = arlequinProject(files, directory.file("x.arp"), nullptr, &notes);
  expectProjectOfFiles(parseProject(text), files, directory.path() / "x.arp", {{1, "pop1"}, {4, "pop4"}});
  // The notes name the populations in order of number; there is none for the region that goes with
  // population 3.
  EXPECT_EQ(notes, (std::vector<std::string>{"population 2 has no individuals and is left out",
                                             "population 3 has no individuals and is left out"}));
  // Project and matrix lie in one folder here, so the bare file name is enough.
  EXPECT_NE(text.find("MatrixData=EXTERN \"d.dis\""), std::string::npos) << text;
}

TEST(PreparedExports, FaultsOfTheFilesOrTheLabelsNameTheirPlace) {
  TemporaryDirectory directory;
  const std::string header = "record,individual,population_name,population,region_name,region\n";
  // The group file has populations 1 to 5, so 6 is the first number beyond them. The fault is in
  // row 2 because the header counts as row 1.
  writeFile(directory.file("beyond.csv"), header + "1,a,A,6,,1\n");
  // These labels put populations 1 and 2 into different regions, while the group file has both in
  // region 1. The clash is found at the second individual, in row 3.
  writeFile(directory.file("regions.csv"), header + "1,a,A,1,N,1\n2,b,B,2,N,2\n");
  const Labels beyond = Labels::read(directory.file("beyond.csv"));
  const Labels regions = Labels::read(directory.file("regions.csv"));
  EXPECT_EQ(errorOf([&] { arlequinProject(oaks(), directory.file("x.arp"), &beyond, nullptr); }),
            directory.file("beyond.csv") + ": row 2, column 4: population 6 is not among the populations 1..5 of the group file " +
                prepared + "/oaks.grp");
  EXPECT_EQ(errorOf([&] { writeRBundle(oaks(), directory.file("r"), &regions, nullptr); }),
            directory.file("regions.csv") + ": row 3, column 6: population 2 is in region 2 here, but the group file puts "
                                            "it into one region with population 1 (region 1)");
  // The labels must be checked before anything is written, so that a refused export leaves no
  // sample file behind.
  EXPECT_FALSE(fs::exists(directory.file("r/samples.csv")));
  // The AMOVA's readers name the file and line.
  writeFile(directory.file("g.grp"), crlf(" 2 regions containing a total of 5 populations \n 1  2 \n"));
  EXPECT_EQ(errorOf([&] { arlequinProject({prepared + "/oaks.dis", directory.file("g.grp"), prepared + "/oak", {}},
                                          directory.file("x.arp"), nullptr, nullptr); }),
            directory.file("g.grp") + ": row 1: the header counts 5 populations, but population 3 is on no region line");
}

// Returns the figures of ade4 by bundle: name -> value.
std::map<std::string, std::map<std::string, double>> readAde4() {
  std::ifstream in(expectedDir + "/ade4_r_bundle.tsv");
  std::map<std::string, std::map<std::string, double>> figures;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::stringstream stream(line);
    for (std::string field; std::getline(stream, field, '\t');) fields.push_back(field);
    // Lines that do not have exactly three fields are passed over. A file that cannot be opened
    // gives an empty map, which the caller checks for.
    if (fields.size() == 3) figures[fields[0]][fields[1]] = std::stod(fields[2]);
  }
  return figures;
}

// Two comparisons depend on each other here. The bundle must equal the expected files byte for
// byte, since the figures of ade4 were computed from those; only then does comparing these figures
// with VELMORA's say anything about the bundle being written now. When the bundle changes, both
// must be made again.
TEST(RBundle, IsTheBundleAde4RanAndGivesVelmorasFigures) {
  const std::map<std::string, std::map<std::string, double>> ade4 = readAde4();
  ASSERT_EQ(ade4.size(), 2u) << "expected/ade4_r_bundle.tsv not read";
  const Labels labels = Labels::read(prepared + "/oaks.labels.csv");
  // Excoffier distances are whole numbers, the same to R and to VELMORA. Huff
  // distances reach R as their 7-digit text, VELMORA as the 32-bit floats
  // behind it: the two differ by up to 6e-8 of a value.
  struct Bundle {
    std::string name;
    std::string distanceFile;
    // For the Huff distances 3e-7 is five times the difference of 6e-8 that rounding can make in a
    // single value, which leaves room for it to add up.
    double tolerance;  // relative
  } const bundles[] = {{"excoffier", "oaks.dis", 1e-12}, {"huff", "huff.dis", 3e-7}};
  for (const Bundle& b : bundles) {
    const std::string& bundle = b.name;
    const std::string& distanceFile = b.distanceFile;
    SCOPED_TRACE(bundle);
    TemporaryDirectory directory;
    const std::string folder = directory.file("bundle/" + bundle);
    writeRBundle(oaks(distanceFile), folder, &labels, nullptr);
    for (const char* name : {rSamplesFile, rStructuresFile, rDistancesFile, rScriptFile}) {
      EXPECT_EQ(readFile(folder + "/" + name), readFile(expectedDir + "/r_bundle/" + bundle + "/" + name)) << name;
    }
    // Ties the script in the folder to the text of rScript for no correction, which writeRBundle
    // uses when it is given none.
    EXPECT_EQ(readFile(folder + "/" + rScriptFile), rScript(amova::DistanceCorrection::none, oaks(distanceFile)));

    // ade4 on the bundle agrees with VELMORA's AMOVA of the run's files.
    const RunFiles files = oaks(distanceFile);
    const amova::AmovaInput input = amova::loadAmovaInput(files.distance, files.group, files.populationBase, 1);
    const amova::AmovaLayout layout = amova::layoutOf(input.design);
    // The table needs two things: the coefficients, which follow from the layout of regions and
    // populations alone, and the sums of squares, which bring in the distances.
    const amova::AmovaTable table = amova::amovaTable(
        amova::amovaCoefficients(layout), amova::sumsOfSquares(amova::crossSums(input.design, input.distances, 1), layout));
    const std::map<std::string, double>& want = ade4.at(bundle);
    // The names must match those in the file of ade4's figures letter for letter, as they are the
    // keys looked up below.
    const std::pair<const char*, double> figures[] = {
        {"sigma2 among regions", table.amongRegions.sigma2},
        {"sigma2 among populations within regions", table.amongPopulations.sigma2},
        {"sigma2 within populations", table.withinPopulations.sigma2},
        {"sigma2 total", table.total.sigma2},
        {"Phi_ST", table.phiST},
        {"Phi_SC", table.phiSC},
        {"Phi_CT", table.phiCT},
    };
    for (const auto& [name, value] : figures) {
      // The tolerance is relative for figures above 1 and absolute below. At 3e-7 a variance of
      // 200 may differ by 6e-5, while a Phi of 0.2 may differ by 3e-7, so a figure near zero does
      // not ask for impossible precision.
      EXPECT_NEAR(value, want.at(name), b.tolerance * std::max(1.0, std::fabs(want.at(name)))) << name;
    }
  }
}

TEST(RBundle, TheScriptTakesTheCorrectionChosenAndNamesTheCommandOfTheSameFigures) {
  // The golden scripts are those of --correction none; another correction
  // changes the chosen word and the command the comment names, nothing else.
  const std::string none = readFile(expectedDir + "/r_bundle/excoffier/" + rScriptFile);
  // The word is what the command line and the script contain; the enumerator is what the function
  // takes.
  for (const auto& [word, correction] : {std::pair{"cailliez", amova::DistanceCorrection::cailliez},
                                         std::pair{"lingoes", amova::DistanceCorrection::lingoes}}) {
    SCOPED_TRACE(word);
    TemporaryDirectory directory;
    writeRBundle(oaks(), directory.file("r"), nullptr, nullptr, correction);
    std::string script = readFile(directory.file(std::string("r/") + rScriptFile));
    // The command carries file names without their folders, and "oak" is the base of the
    // population files.
    const std::string command = std::string("velmora-amova --correction ") + word + " oaks.dis oaks.grp oak\n";
    const std::string chosen = std::string("correction <- \"") + word + "\"\n";
    // Turns both lines back into those for no correction. What is left must then equal the
    // expected script, which shows that nothing else has changed.
    for (const std::string& line : {command, chosen}) {
      const std::size_t at = script.find(line);
      // An ASSERT, because replace would throw if given npos as its position. The search is made
      // anew for each line, as the first replacement can move the text after it.
      ASSERT_NE(at, std::string::npos) << line;
      script.replace(at, line.size(), line == command ? "velmora-amova --correction none oaks.dis oaks.grp oak\n"
                                                      : "correction <- \"none\"\n");
    }
    EXPECT_EQ(script, none);
  }
  // Names a shell would split are quoted; the folders are left out (the command runs where the files are).
  EXPECT_NE(rScript(amova::DistanceCorrection::none, {"/runs/my run.dis", "out/x.grp", "out/it's", {}})
                .find("velmora-amova --correction none 'my run.dis' x.grp 'it'\\''s'\n"),
            std::string::npos);
}

}  // namespace
}  // namespace velmora::formats
