// SPDX-License-Identifier: GPL-3.0-or-later
// The files of one run, as every step after the run names them, and the
// rules of their names.
//
// A run writes a distance file, a group file and population files
// BASE1.pop .. BASEP.pop; the labels file NAME.labels.csv beside a data file
// NAME.EXT names its individuals, populations and regions. The command lines,
// the desktop program and the exports all take these rules from here.
#pragma once

#include <cstdint>
#include <string>

namespace velmora {

struct RunFiles {
  std::string distance;        // the distance file
  std::string group;           // the group file
  std::string populationBase;  // BASE: population file k is BASEk.pop
  std::string labels;          // the labels file of the data set the run read; empty: none
};

// Returns the path of population file `number` under `base`: base, number, ".pop".
std::string populationFilePath(const std::string& base, int32_t number);

// Returns the population files' base that `given` names: `given` itself,
// unless it names a population file (BASEk.pop, as a file dialog gives it);
// then the one B for which B1.pop .. BP.pop all exist, P being
// `populationTotal` (0 when not known: B1.pop must exist). The candidates are
// `given` itself and every B that `given` without ".pop" and some of its last
// digits leaves, so that a base ending in digits (p2015) is found too.
// Throws FileError naming `given` and the candidates when none or more
// than one fits.
std::string populationBaseFor(const std::string& given, int32_t populationTotal);

// Returns whether `a` and `b` name one existing file (by any path to it).
bool sameFile(const std::string& a, const std::string& b);

// Returns whether `path` names one of the files of `files` (the distance
// file, the group file or a population file BASEk.pop), which no export may
// write over.
bool isRunFile(const RunFiles& files, const std::string& path);

// Returns the path of the labels file beside the data file `dataFilePath`:
// NAME.labels.csv in its folder, NAME being its name without the last
// extension. A bare name stays bare, as the data file's own path is.
std::string labelsPathBeside(const std::string& dataFilePath);

// Returns whether the file at `path` starts with the labels header (after an
// optional UTF-8 byte-order mark); false when it cannot be read.
bool isLabelsFile(const std::string& path);

// Returns the labels file beside the data file `dataFilePath`
// (labelsPathBeside) when there is one (isLabelsFile), else "".
std::string existingLabelsBeside(const std::string& dataFilePath);

}  // namespace velmora
