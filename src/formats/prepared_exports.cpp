// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/prepared_exports.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <thread>

#include "base/file_error.h"
#include "runfiles/run_file_readers.h"
#include "runfiles/run_files.h"
#include "base/engine_error.h"
#include "prep/number_format.h"
#include "base/output_file.h"
#include "base/delimited_reader.h"
#include "formats/output_files.h"
#include "base/stop_flag.h"

namespace velmora::formats {

namespace {

namespace fs = std::filesystem;

// The files of a run, read and checked, with the names to show.
struct Prepared {
  // The design indexes both name lists: populationNames[p] belongs to design.populations[p] and
  // regionNames[g] to design.regions[g], so none of them may be reordered alone.
  amova::AmovaInput input;
  std::vector<std::string> populationNames;  // per population of the design
  std::vector<std::string> regionNames;      // per region of the design
};

// Returns `names` with "_k" (k: `numbers`[i]) on every name that two or more share.
std::vector<std::string> uniqueNames(std::vector<std::string> names, const std::vector<int32_t>& numbers) {
  // Counted before any name changes, so that all sharers of a name get a suffix, the first one
  // included.
  std::map<std::string, int> uses;
  for (const std::string& name : names) ++uses[name];
  // Starts with the given names, so a made-up name can't collide with one that stays as it is.
  // Names pop, pop, pop_2 with numbers 1, 2, 3 become pop_1, pop_2_2, pop_2: the second finds
  // pop_2 taken and gets its suffix again.
  std::set<std::string> taken(names.begin(), names.end());
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (uses[names[i]] < 2) continue;
    std::string unique = names[i] + "_" + std::to_string(numbers[i]);
    while (!taken.insert(unique).second) unique += "_" + std::to_string(numbers[i]);
    names[i] = std::move(unique);
  }
  return names;
}

// Reads the run, checks the labels against it, and only then makes the names, so the name code
// below can rely on labels that agree with the group file. Both exports start here.
Prepared loadPrepared(const RunFiles& files, const Labels* labels, std::vector<std::string>* notes) {
  Prepared prepared;
  amova::GroupFile group;
  try {
    // hardware_concurrency() may return 0 when the count is unknown; max keeps the argument at 1
    // or more.
    amova::RunFilesRead read = amova::readRunFiles(files, std::max(1u, std::thread::hardware_concurrency()));
    group = std::move(read.group);
    prepared.input = std::move(read.input);
    for (const amova::PopulationFile& population : read.populations) {
      // `notes` may be null, in which case empty populations are passed over silently.
      if (notes && population.declaredSize == 0) {
        notes->push_back("population " + std::to_string(population.number) + " has no individuals and is left out");
      }
    }
  } catch (const velmora::FileError& error) {
    // The reader's line number becomes the row, with 0 for the column.
    throw FileError(error.path(), error.line(), 0, error.problem());
  }
  const amova::AmovaDesign& design = prepared.input.design;

  if (labels) {
    for (const LabelRecord& record : labels->records()) {
      // The columns given in these errors, 4 for the population and 6 for the region, follow the
      // header that labelsText() writes; they must change with it.
      if (record.population > group.populationTotal) {
        throw FileError(labels->path(), record.row, 4,
                          "population " + std::to_string(record.population) + " is not among the populations 1.." +
                              std::to_string(group.populationTotal) + " of the group file " + files.group);
      }
    }
    // The labels' regions must group the populations as the group file does.
    for (const amova::Region& region : design.regions) {
      // The first labelled population of the region sets the label region that the others must
      // share. The region numbers themselves are not compared: labels that say 7 for all
      // populations of the group file's region 1 pass, while a mix of 7 and 8 throws.
      const LabelRecord* first = nullptr;
      for (int32_t i = 0; i < region.populationCount; ++i) {
        // A region is a run of populationCount entries in design.populations from firstPopulation
        // on. That is an index; the labels are looked up by the population's own number.
        const int32_t number = design.populations[static_cast<std::size_t>(region.firstPopulation + i)].number;
        const LabelRecord* record = labels->firstOfPopulation(number);
        // A population without a label record is no fault; it takes no part in the comparison.
        if (!record) continue;
        if (!first) {
          first = record;
        } else if (record->region != first->region) {
          throw FileError(labels->path(), record->row, 6,
                            "population " + std::to_string(number) + " is in region " + std::to_string(record->region) +
                                " here, but the group file puts it into one region with population " +
                                std::to_string(first->population) + " (region " + std::to_string(first->region) + ")");
        }
      }
    }
  }

  std::vector<std::string> names;
  std::vector<int32_t> numbers;
  for (const amova::Population& population : design.populations) {
    const std::string* name = labels ? labels->populationName(population.number) : nullptr;
    // Without labels, or with no name or an empty one for this population, the number makes the
    // name: population 7 becomes "pop7".
    names.push_back(name && !name->empty() ? *name : "pop" + std::to_string(population.number));
    numbers.push_back(population.number);
  }
  prepared.populationNames = uniqueNames(std::move(names), numbers);

  // `names` was moved from above and its content is unspecified until clear() empties it.
  names.clear();
  numbers.clear();
  for (const amova::Region& region : design.regions) {
    // The number stands in as the name unless a label gives a better one; the first non-empty
    // region name among the region's populations wins.
    std::string name = std::to_string(region.number);
    if (labels) {
      for (int32_t i = 0; i < region.populationCount; ++i) {
        const LabelRecord* record =
            labels->firstOfPopulation(design.populations[static_cast<std::size_t>(region.firstPopulation + i)].number);
        if (record && !record->regionName.empty()) {
          name = record->regionName;
          break;
        }
      }
    }
    names.push_back(std::move(name));
    numbers.push_back(region.number);
  }
  prepared.regionNames = uniqueNames(std::move(names), numbers);
  return prepared;
}

// Text for an OutputFile, handed on in large pieces and all of it before the
// file is committed: OutputFile's own buffer would keep the last megabyte
// until commit(), after the bundle's other files were already in place.
class DirectWriter {
 public:
  // Keeps a reference to `file`, which must outlive the writer.
  DirectWriter(OutputFile& file, const StopFlag* stop) : m_file(file), m_stop(stop) {}
  void write(std::string_view text) {
    m_pending.append(text);
    // The threshold is tested after appending, so a piece can exceed 1 MiB by the length of the
    // last text, and one large text goes out whole.
    if (m_pending.size() >= pieceSize) finish();
  }
  // Writes what is pending.
  void finish() {
    // The stop flag is looked at once per piece. There is no destructor to write the rest, so a
    // caller must end with finish() or lose what is still pending.
    throwIfStopRequested(m_stop);
    m_file.writeDirect(m_pending.data(), m_pending.size());
    m_pending.clear();
  }

 private:
  static constexpr std::size_t pieceSize = std::size_t{1} << 20;
  OutputFile& m_file;
  const StopFlag* m_stop;
  std::string m_pending;
};

// Returns `name` fit for an Arlequin string in double quotes.
std::string arlequinName(std::string name) {
  // A double quote would end the Arlequin string early and a line break would split its line; each
  // is replaced by one character, so the length stays the same.
  for (char& c : name) {
    if (c == '"') c = '\'';
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  }
  return name;
}

// Returns the path of `target` as seen from the folder of `from`, with "/" between its parts.
std::string relativePath(const std::string& target, const std::string& from) {
  std::error_code error;
  // Works on the text of the paths alone, without following symbolic links. From
  // "/data/out/project" the target "/data/run/matrix" reads "../run/matrix".
  const fs::path absoluteTarget = fs::absolute(target, error).lexically_normal();
  const fs::path folder = fs::absolute(from, error).lexically_normal().parent_path();
  fs::path relative = absoluteTarget.lexically_relative(folder);
  // lexically_relative() gives an empty path when no relative one exists, as between two Windows
  // drives; the absolute path is used then.
  if (relative.empty()) relative = absoluteTarget;
  return relative.generic_string();
}

}  // namespace

// Builds the whole project in memory from the checked run. The distances are not copied in: the
// project refers to the run's distance file and describes samples and groups around it.
std::string arlequinProject(const RunFiles& files, const std::string& projectPath, const Labels* labels,
                            std::vector<std::string>* notes) {
  const Prepared prepared = loadPrepared(files, labels, notes);
  const amova::AmovaDesign& design = prepared.input.design;
  std::string text;
  text += "[Profile]\r\n";
  text += "  Title=\"" + arlequinName(fs::path(projectPath).stem().string()) + "\"\r\n";
  text += "  NbSamples=" + std::to_string(design.populations.size()) + "\r\n";
  text += "  DataType=FREQUENCY\r\n";
  text += "  GenotypicData=0\r\n";
  text += "\r\n[Data]\r\n";
  text += "\r\n  [[DistanceMatrix]]\r\n";
  text += "    MatrixName=\"distances between fingerprints\"\r\n";
  text += "    MatrixSize=" + std::to_string(design.fingerprintCount) + "\r\n";
  // Relative to the project's folder, so the reference holds as long as the two files keep their
  // places relative to each other.
  text += "    MatrixData=EXTERN \"" + arlequinName(relativePath(files.distance, projectPath)) + "\"\r\n";
  text += "\r\n  [[Samples]]\r\n";
  for (std::size_t p = 0; p < design.populations.size(); ++p) {
    const amova::Population& population = design.populations[p];
    text += "\r\n    SampleName=\"" + arlequinName(prepared.populationNames[p]) + "\"\r\n";
    text += "    SampleSize=" + std::to_string(population.size) + "\r\n";
    text += "    SampleData={\r\n";
    for (std::size_t f = 0; f < population.fingerprints.size(); ++f) {
      // The design counts fingerprints from 0 and the project from 1: index 0 with a count of 3 is
      // written "1 3". The pairs in `fingerprints` and `counts` go by position.
      text += "      " + std::to_string(population.fingerprints[f] + 1) + " " + std::to_string(population.counts[f]) + "\r\n";
    }
    text += "    }\r\n";
  }
  text += "\r\n  [[Structure]]\r\n";
  text += "    StructureName=\"" + arlequinName(fs::path(files.group).filename().string()) + "\"\r\n";
  text += "    NbGroups=" + std::to_string(design.regions.size()) + "\r\n";
  for (const amova::Region& region : design.regions) {
    text += "    Group={\r\n";
    for (int32_t i = 0; i < region.populationCount; ++i) {
      // Groups refer to samples by name, so this must give the same text as the SampleName line:
      // the same list entry through the same arlequinName().
      text += "      \"" + arlequinName(prepared.populationNames[static_cast<std::size_t>(region.firstPopulation + i)]) + "\"\r\n";
    }
    text += "    }\r\n";
  }
  return text;
}

void writeArlequinProject(const RunFiles& files, const std::string& projectPath, const Labels* labels,
                          std::vector<std::string>* notes, const StopFlag* stop) {
  // The text is complete before a file is opened, so a faulty run or labels file throws without
  // touching the project path.
  writeTextFile(projectPath, arlequinProject(files, projectPath, labels, notes), stop);
}

// Loads and checks the run before making the folder, then writes four files into one list of
// outputs and commits them after the last finish(). An EngineError on the way is turned into a
// FileError for the file in hand.
void writeRBundle(const RunFiles& files, const std::string& directory, const Labels* labels,
                  std::vector<std::string>* notes, amova::DistanceCorrection correction, const StopFlag* stop) {
  const Prepared prepared = loadPrepared(files, labels, notes);
  const amova::AmovaDesign& design = prepared.input.design;
  const amova::DistanceTriangle& distances = prepared.input.distances;
  const int32_t fingerprints = distances.fingerprintCount();

  std::error_code error;
  fs::create_directories(directory, error);
  // The error code decides, not the return value, which is also false when the folder already
  // exists.
  if (error) throw FileError(directory, 0, 0, "cannot create the folder: " + error.message());
  // Adds a slash only where one is missing: "out" and "out/" both give "out/".
  const std::string folder = directory.empty() || directory.back() == '/' ? directory : directory + "/";

  // The script takes the region column by position, not by population name, so these rows must
  // come in the order of the population columns in samples.csv.
  std::string structures = "population,region\r\n";
  for (std::size_t g = 0; g < design.regions.size(); ++g) {
    const amova::Region& region = design.regions[g];
    for (int32_t i = 0; i < region.populationCount; ++i) {
      structures += csvCell(prepared.populationNames[static_cast<std::size_t>(region.firstPopulation + i)]) + "," +
                    csvCell(prepared.regionNames[g]) + "\r\n";
    }
  }

  // samples.csv and distances.csv are written row by row: F may be in the
  // tens of thousands, and neither table is ever held whole. Every file is
  // written out before any is renamed into place.
  std::string current;
  try {
    std::vector<std::unique_ptr<OutputFile>> outputs;
    const auto open = [&](const char* name) -> OutputFile& {
      // Set before the file is opened, so a failure to create it is already reported under its own
      // name; it stays valid for the writes that follow.
      current = folder + name;
      // Held by pointer so that the references given to the DirectWriters stay good when the
      // vector grows.
      outputs.push_back(std::make_unique<OutputFile>(current));
      return *outputs.back();
    };
    DirectWriter samples(open(rSamplesFile), stop);
    std::string row = "fingerprint";
    for (const std::string& name : prepared.populationNames) row += "," + csvCell(name);
    row += "\r\n";
    samples.write(row);
    // Each population lists its fingerprints in ascending order: one cursor each.
    std::vector<std::size_t> cursor(design.populations.size(), 0);
    for (int32_t f = 0; f < fingerprints; ++f) {
      row = std::to_string(f + 1);
      for (std::size_t p = 0; p < design.populations.size(); ++p) {
        const amova::Population& population = design.populations[p];
        int64_t count = 0;
        // With fingerprints 0 and 4 and counts 3 and 1, the row for f = 0 writes 3 and moves the
        // cursor on, the next three write 0, and f = 4 writes 1. An entry out of ascending order
        // would never be met, and the cursor would stick there, giving 0 for the rest of the
        // column.
        if (cursor[p] < population.fingerprints.size() && population.fingerprints[cursor[p]] == f) {
          count = population.counts[cursor[p]++];
        }
        row += "," + std::to_string(count);
      }
      row += "\r\n";
      samples.write(row);
    }
    // Must come before the commits below, as must the other finish() calls: it hands over the rows
    // that never filled a piece.
    samples.finish();

    DirectWriter structureFile(open(rStructuresFile), stop);
    structureFile.write(structures);
    structureFile.finish();

    DirectWriter square(open(rDistancesFile), stop);
    row = "fingerprint";
    for (int32_t f = 0; f < fingerprints; ++f) row += "," + std::to_string(f + 1);
    row += "\r\n";
    square.write(row);
    // One buffer serves all the numbers. What formatBareReal() returns bounds the characters
    // appended, so no terminator is needed.
    char number[maxBareRealLength];
    for (int32_t a = 0; a < fingerprints; ++a) {
      row = std::to_string(a + 1);
      // Runs over all b, not just those beyond a, so each pair is written twice and the diagonal
      // too: 3 fingerprints give 3 rows of 3 distances. Row and column names count from 1, as in
      // samples.csv.
      for (int32_t b = 0; b < fingerprints; ++b) {
        row.push_back(',');
        row.append(number, formatBareReal(distances.at(a, b), number));
      }
      row += "\r\n";
      square.write(row);
    }
    square.finish();

    DirectWriter script(open(rScriptFile), stop);
    script.write(rScript(correction, files));
    script.finish();
    for (const std::unique_ptr<OutputFile>& output : outputs) {
      // Follows the file being committed; otherwise a failed rename would be blamed on the script,
      // the last file opened. No stop is checked in this loop, so a stop request can't leave part
      // of the bundle in place.
      current = output->path();
      output->commit();
    }
  } catch (const EngineError& failure) {
    throwOutputError(current, failure.where());
  }
}

namespace {

// Returns the file name of `path` as a shell reads it: in single quotes when it holds more than
// letters, digits and . _ - +.
std::string shellName(const std::string& path) {
  const std::string name = fs::path(path).filename().string();
  // Takes unsigned char because isalnum() is undefined for negative values, which a plain char may
  // hold for non-ASCII bytes. An empty name is not plain and comes out as ''.
  const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '.' || c == '_' || c == '-' || c == '+';
  });
  if (plain) return name;
  std::string quoted = "'";
  // A single quote can't stand inside single quotes, so the string is closed, an escaped quote
  // added and the string opened again: a'b becomes 'a'\''b'.
  for (char c : name) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

// Fills two things into a fixed R script: the equivalent velmora-amova command, shown in a comment
// with file names only, and the correction word. The R code compares that word with "none" and
// "cailliez" and takes anything else as lingoes, so correctionWord() must keep those spellings.
std::string rScript(amova::DistanceCorrection correction, const RunFiles& files) {
  const std::string word = amova::correctionWord(correction);
  const std::string command = "velmora-amova --correction " + word + " " + shellName(files.distance) + " " +
                              shellName(files.group) + " " + shellName(files.populationBase);
  // The text is a raw string cut in three around the inserted values. A closing parenthesis
  // directly followed by a double quote ends a piece, so the R code must not contain that pair.
  // The file names read by the script are written out here and must match the names the bundle's
  // files are opened under.
  return R"(# The AMOVA of VELMORA's files with R's ade4 (Debian: r-cran-ade4).
# Run it in this folder:  Rscript amova.R
#
#   samples.csv     fingerprints (rows) x populations (columns): how many
#                   individuals of each population carry each fingerprint
#   structures.csv  the region of each population
#   distances.csv   the distances between the fingerprints, the full square
#
# Its variance components and Phi-statistics are those of
#   )" + command + R"(
# in the folder of the run's files (the p-values come from permutations of
# their own). VELMORA's distances are squared distances (the AMOVA sums them
# as they are), and ade4::amova squares the distances it is given: hence
# sqrt(D).
suppressPackageStartupMessages(library(ade4))

# The correction chosen at the export (velmora-convert --to r --correction
# none|cailliez|lingoes), the same as velmora-amova's.
correction <- ")" + word + R"("

samples <- read.csv("samples.csv", row.names = 1, check.names = FALSE)
structures <- read.csv("structures.csv", colClasses = "character", check.names = FALSE)
D <- as.matrix(read.csv("distances.csv", row.names = 1, check.names = FALSE))
distances <- as.dist(sqrt(D))

# ade4::amova needs Euclidean distances: the smallest eigenvalue of their
# double-centred matrix (ade4's is.euclid) must not be negative. The ratio of
# the smallest to the largest tells why one is:
# - at or above -1e-05, the rounding of the distance file's 7 digits alone
#   (VELMORA counts such distances Euclidean): quasieuclid() drops the
#   rounding's negative eigenvalues, which changes Phi only in the 7th digit;
# - below, the distances themselves are not Euclidean (missing data can make
#   them so): the correction chosen at the export makes them Euclidean as
#   velmora-amova's does; with "none" the script stops.
eigenvalues <- eigen(-0.5 * bicenter.wt(D), symmetric = TRUE, only.values = TRUE)$values
ratio <- eigenvalues[length(eigenvalues)] / eigenvalues[1]
# ade4's is.euclid takes a ratio above -1e-07 for Euclidean.
if (ratio <= -1e-7) {
  if (ratio >= -1e-5) {
    message(sprintf(paste("The distances are Euclidean but for the rounding of their 7 digits (a ratio of %.3g of the",
                          "smallest to the largest eigenvalue): using quasieuclid(distances), which changes Phi only in",
                          "the 7th digit."), ratio))
    distances <- quasieuclid(distances)
  } else if (correction == "none") {
    stop(sprintf(paste("the distances are not Euclidean: the ratio of the smallest to the largest eigenvalue of their",
                       "double-centred matrix is %.3g (below -1e-05), and ade4::amova needs Euclidean distances.",
                       "Export the bundle again with velmora-convert --to r --correction cailliez (or lingoes): the",
                       "correction that velmora-amova --correction cailliez (or lingoes) makes."), ratio),
         call. = FALSE)
  } else {
    message(sprintf("The distances are not Euclidean (a ratio of %.3g): using %s(distances), as velmora-amova --correction %s does.",
                    ratio, correction, correction))
    # Every distance off the diagonal is corrected, as velmora-amova corrects them.
    distances <- if (correction == "cailliez") cailliez(distances, cor.zero = FALSE) else lingoes(distances, cor.zero = FALSE)
  }
}

if (length(unique(structures$region)) > 1) {
  groups <- data.frame(region = factor(structures$region, levels = unique(structures$region)))
  result <- amova(samples, distances, groups)
} else {
  result <- amova(samples, distances)
}
print(result)
print(randtest(result, nrepet = 999))
)";
}

}  // namespace velmora::formats
