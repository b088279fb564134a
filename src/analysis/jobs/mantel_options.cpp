// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/jobs/mantel_options.h"

namespace velmora::jobs {

// Translates the Mantel options between words and enum values, in both directions. The readers
// take the user's text; the word functions give the text for a value. The two directions are
// separate lists, so a word changed in one must be changed in the other for a printed option to be
// read back.
std::string readMantelLevel(const std::string& text, mantel::Level& value) {
  if (text == "population") {
    value = mantel::Level::population;
  } else if (text == "individual") {
    value = mantel::Level::individual;
  } else {
    return "--level takes population or individual, not '" + text + "'";
  }
  return {};
}

// The word matrix is refused here: that source is chosen by giving a matrix path, not by this
// option.
std::string readGeneticDistance(const std::string& text, mantel::GeneticSource& value) {
  if (text == "phi-pt") {
    value = mantel::GeneticSource::phiPT;
  } else if (text == "linearized") {
    value = mantel::GeneticSource::linearized;
  } else if (text == "distance") {
    value = mantel::GeneticSource::distance;
  } else {
    return "--genetic takes phi-pt, linearized or distance, not '" + text + "'";
  }
  return {};
}

std::string readGeography(const std::string& text, mantel::Geography& value) {
  if (text == "km") {
    value = mantel::Geography::km;
  } else if (text == "log-km") {
    value = mantel::Geography::logKm;
  } else if (text == "planar") {
    value = mantel::Geography::planar;
  } else {
    return "--geographic takes km, log-km or planar, not '" + text + "'";
  }
  return {};
}

std::string readMantelMethod(const std::string& text, mantel::Method& value) {
  if (text == "pearson") {
    value = mantel::Method::pearson;
  } else if (text == "spearman") {
    value = mantel::Method::spearman;
  } else {
    return "--method takes pearson or spearman, not '" + text + "'";
  }
  return {};
}

// Whatever is not population reads as individual, so a further level would need its own case.
const char* levelWord(mantel::Level level) { return level == mantel::Level::population ? "population" : "individual"; }

// For matrix this gives a word that readGeneticDistance() does not take, so that one value cannot
// be read back.
const char* geneticWord(mantel::GeneticSource source) {
  switch (source) {
    case mantel::GeneticSource::phiPT: return "phi-pt";
    case mantel::GeneticSource::linearized: return "linearized";
    case mantel::GeneticSource::distance: return "distance";
    case mantel::GeneticSource::matrix: return "matrix";
  }
  // Reached only by a value without a case above. The switch has no default, so compilers can warn
  // when an enumerator is left out.
  return "";
}

const char* geographyWord(mantel::Geography geography) {
  switch (geography) {
    case mantel::Geography::km: return "km";
    case mantel::Geography::logKm: return "log-km";
    case mantel::Geography::planar: return "planar";
  }
  return "";
}

// As with levelWord(), a third method would be reported as spearman until it is given its own
// word.
const char* methodWord(mantel::Method method) { return method == mantel::Method::pearson ? "pearson" : "spearman"; }

}  // namespace velmora::jobs
