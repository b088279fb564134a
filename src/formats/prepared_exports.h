// SPDX-License-Identifier: GPL-3.0-or-later
// The exports of the files a run wrote (distance file, group file,
// population files): an Arlequin project and a bundle for R's ade4.
//
// The files are read and checked against each other by the AMOVA's own
// readers. Only populations and regions with individuals are written (a note
// says which are left out). Populations are named by the labels file when one
// is given, else "pop1", "pop2", ... by their numbers; a name that two
// populations share gets "_k" (k: the population's number) on each.
#pragma once

#include <string>
#include <vector>

#include "analysis/euclidean/distance_correction.h"
#include "base/stop_flag.h"
#include "runfiles/labels.h"
#include "runfiles/run_files.h"

namespace velmora::formats {

// Returns the Arlequin project (.arp) of `files` for the project file
// `projectPath`: [Profile] (Title, NbSamples, DataType=FREQUENCY,
// GenotypicData=0), then [Data] with [[DistanceMatrix]] (MatrixSize=F,
// MatrixData=EXTERN naming the distance file relative to the project's
// folder), [[Samples]] (SampleName, SampleSize, SampleData of fingerprint and
// count) and [[Structure]] (one Group per region of the group file). Adds
// notes to `notes` (may be null). Throws FileError.
std::string arlequinProject(const RunFiles& files, const std::string& projectPath, const Labels* labels,
                            std::vector<std::string>* notes);

// Writes the Arlequin project to `projectPath`. Throws FileError.
void writeArlequinProject(const RunFiles& files, const std::string& projectPath, const Labels* labels,
                          std::vector<std::string>* notes, const StopFlag* stop = nullptr);

// The names of the files of an R bundle.
inline constexpr const char* rSamplesFile = "samples.csv";
inline constexpr const char* rStructuresFile = "structures.csv";
inline constexpr const char* rDistancesFile = "distances.csv";
inline constexpr const char* rScriptFile = "amova.R";

// Writes the R bundle of `files` into `directory` (created when missing):
// samples.csv (fingerprints x populations: the counts), structures.csv
// (population,region), distances.csv (the full square matrix of the distance
// file's values) and amova.R, which runs
// ade4::amova(samples, as.dist(sqrt(D)), structures): the distance file holds
// squared distances and ade4 squares the distances it is given. Distances
// that are not Euclidean get `correction` there, as velmora-amova's
// --correction; with none the script stops. Throws FileError.
void writeRBundle(const RunFiles& files, const std::string& directory, const Labels* labels,
                  std::vector<std::string>* notes,
                  amova::DistanceCorrection correction = amova::DistanceCorrection::none,
                  const StopFlag* stop = nullptr);

// Returns the text of amova.R for `correction`; its comment names the
// velmora-amova command of `files` that gives the same figures.
std::string rScript(amova::DistanceCorrection correction, const RunFiles& files);

}  // namespace velmora::formats
