// SPDX-License-Identifier: GPL-3.0-or-later
// What the three importers' fuzz targets check, the same for each.
//
// Any bytes go through the importer. A FileError is an answer the user gets
// and so is fine, as long as it names the file and says what went wrong.
// Anything else (another exception, a crash, a sanitizer report) is a
// finding, and so is a table that breaks its own rules or does not survive:
//   - as a data set of either kind (when within the limits): the engine's
//     reader reads it back (missing states with the code -1) to the same records, and
//     the labels file reads back to the same numbers;
//   - exported to its own format and imported again: the same table (for
//     STRUCTURE, whose population numbers the export renumbers, the same
//     individuals in the same populations).
// A finding aborts, so that libFuzzer, or the replay program, reports the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "prep/data_set_reader.h"
#include "base/engine_error.h"
#include "formats/data_set_import.h"
#include "base/file_error.h"
#include "formats/importers.h"
#include "runfiles/labels.h"
#include "formats/table_exports.h"

namespace velmora::fuzz {

// Aborts with `what` when `condition` is false.
inline void require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "fuzz import: %s\n", what);
    std::abort();
  }
}

// Checks what every table must hold.
inline void checkTable(const formats::MarkerTable& table) {
  const std::size_t n = table.individuals.size();
  require(n >= 1 && n <= 32767, "individual count out of range");
  require(table.markerCount >= 1 && table.markerCount <= 32767, "marker count out of range");
  require(table.states.size() == n * static_cast<std::size_t>(table.markerCount), "states table size");
  require(table.markerNames.empty() || table.markerNames.size() == static_cast<std::size_t>(table.markerCount),
          "marker names");
  for (int8_t state : table.states) require(state >= -1 && state <= 1, "a state other than 1, 0 and -1");
  std::vector<bool> used(table.populations.size(), false);
  for (const formats::TableIndividual& individual : table.individuals) {
    require(individual.population >= 0 && static_cast<std::size_t>(individual.population) < table.populations.size(),
            "an individual's population");
    used[static_cast<std::size_t>(individual.population)] = true;
  }
  for (bool u : used) require(u, "a population without individuals");
  for (const formats::TablePopulation& population : table.populations) {
    if (table.hasRegions()) {
      require(population.region >= 0 && static_cast<std::size_t>(population.region) < table.regions.size(),
              "a population's region");
    } else {
      require(population.region == -1, "a region in a table without regions");
    }
  }
}

// Checks the table as a data set of one kind against the engine's reader and the labels reader.
inline void checkDataSet(const formats::MarkerTable& table, bool threeLevel) {
  formats::DataSetNumbering numbering;
  try {
    numbering = formats::numberDataSet(table, threeLevel);
  } catch (const velmora::FileError& error) {
    require(error.row() > 0, "a limit error that names no row");
    return;
  }
  const std::string text = formats::dataSetText(table, numbering, -1);
  const velmora::Labels labels = velmora::Labels::parse(formats::labelsText(table, numbering), "labels");
  require(labels.records().size() == table.individuals.size(), "labels record count");
  for (std::size_t i = 0; i < table.individuals.size(); ++i) {
    const auto p = static_cast<std::size_t>(table.individuals[i].population);
    require(labels.records()[i].individual == table.individuals[i].name, "labels: individual name");
    require(labels.records()[i].populationName == table.populations[p].name, "labels: population name");
    require(labels.records()[i].population == numbering.running[p], "labels: population number");
  }
  DataSet dataSet;
  try {
    dataSet = readDataSetFromText(text, !threeLevel, -1);
  } catch (const EngineError& error) {
    std::fprintf(stderr, "fuzz import: the engine refuses the data set: %s\n", error.where().c_str());
    std::abort();
  }
  require(static_cast<std::size_t>(dataSet.individualCount) == table.individuals.size(), "engine: N");
  require(dataSet.markerCount == table.markerCount, "engine: M");
  for (std::size_t i = 0; i < table.individuals.size(); ++i) {
    const auto p = static_cast<std::size_t>(table.individuals[i].population);
    const auto record = static_cast<int32_t>(i) + 1;
    require(dataSet.regionOf[i] == numbering.region[p], "engine: region");
    require(dataSet.populationOf[i] == numbering.population[p], "engine: population");
    require(dataSet.populationNumberOf(record) == numbering.running[p], "engine: running number");
    for (int32_t k = 0; k < table.markerCount; ++k) {
      const auto state = table.state(i, static_cast<std::size_t>(k));
      require(dataSet.states.isScored(record, k) == (state != formats::stateMissing), "engine: missing state");
      if (state != formats::stateMissing) {
        require(dataSet.states.isPresent(record, k) == (state == formats::statePresent), "engine: state");
      }
    }
  }
}

// Checks that two tables hold the same individuals in the same populations
// with the same states (and, when `names`, the same names throughout).
inline void checkSameTable(const formats::MarkerTable& a, const formats::MarkerTable& b, bool names) {
  require(a.individuals.size() == b.individuals.size(), "round trip: individual count");
  require(a.markerCount == b.markerCount, "round trip: marker count");
  require(a.populations.size() == b.populations.size(), "round trip: population count");
  require(a.regions.size() == b.regions.size(), "round trip: region count");
  require(a.states == b.states, "round trip: states");
  for (std::size_t i = 0; i < a.individuals.size(); ++i) {
    require(a.individuals[i].population == b.individuals[i].population, "round trip: population of an individual");
    if (names) require(a.individuals[i].name == b.individuals[i].name, "round trip: individual name");
  }
  for (std::size_t p = 0; p < a.populations.size(); ++p) {
    require(a.populations[p].region == b.populations[p].region, "round trip: region of a population");
    if (names) require(a.populations[p].name == b.populations[p].name, "round trip: population name");
  }
  for (std::size_t r = 0; names && r < a.regions.size(); ++r) {
    require(a.regions[r].name == b.regions[r].name, "round trip: region name");
  }
  for (int32_t k = 0; k < a.markerCount; ++k) {
    require(a.markerName(static_cast<std::size_t>(k)) == b.markerName(static_cast<std::size_t>(k)),
            "round trip: marker name");
  }
}

// Returns the export of `table` to `format`, which the importer of `format` reads.
inline std::string exportTo(formats::InputFormat format, const formats::MarkerTable& table) {
  switch (format) {
    case formats::InputFormat::genalex: return formats::genalexText(table, "fuzz");
    case formats::InputFormat::csv: return formats::csvText(table);
    case formats::InputFormat::structure: return formats::structureText(table);
  }
  return {};
}

// The body of each importer's fuzz target.
inline int fuzzImport(formats::InputFormat format, const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  formats::MarkerTable table;
  try {
    table = formats::importText(format, text, "input");
  } catch (const velmora::FileError& error) {
    require(error.path() == "input", "an error that names another file");
    require(!error.problem().empty(), "an error that does not say what went wrong");
    require(error.row() >= 0 && error.column() >= 0, "a negative row or column");
    return 0;
  }
  checkTable(table);
  checkDataSet(table, false);
  checkDataSet(table, true);
  const std::string exported = exportTo(format, table);
  formats::MarkerTable again;
  try {
    again = formats::importText(format, exported, "exported");
  } catch (const velmora::FileError& error) {
    std::fprintf(stderr, "fuzz import: the export does not read back: %s\n", error.what());
    std::abort();
  }
  if (format == formats::InputFormat::structure) {
    // Blanks in names become "_", and populations are renumbered 1, 2, ...
    const auto token = [](std::string& name) {
      for (char& c : name) {
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) c = '_';
      }
    };
    formats::MarkerTable expected = table;
    for (formats::TableIndividual& individual : expected.individuals) token(individual.name);
    for (std::string& name : expected.markerNames) token(name);
    if (!expected.markerNames.empty()) {
      std::string& first = expected.markerNames.front();
      if (first.starts_with("\xEF\xBB\xBF") || first.starts_with("\xFE\xFF") || first.starts_with("\xFF\xFE")) {
        first = "_" + first;
      }
    }
    checkSameTable(expected, again, false);
    for (std::size_t i = 0; i < table.individuals.size(); ++i) {
      require(expected.individuals[i].name == again.individuals[i].name, "round trip: STRUCTURE label");
    }
  } else {
    checkSameTable(table, again, true);
  }
  return 0;
}

}  // namespace velmora::fuzz
