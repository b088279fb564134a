// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/table_exports.h"

#include <algorithm>

#include "base/delimited_reader.h"
#include "formats/importers.h"

namespace velmora::formats {

namespace {

// Returns `name` as one blank-free STRUCTURE token; `fallback` when it is empty.
std::string structureToken(std::string_view name, const std::string& fallback) {
  // An empty token would vanish between the blanks that separate values, so the row would come up
  // one value short.
  if (name.empty()) return fallback;
  std::string token(name);
  for (char& c : token) {
    // The cast matters where char is signed: bytes from 0x80 up would be negative, compare below '
    // ' and turn the letters of UTF-8 names into "_". "Pop A" becomes "Pop_A".
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) c = '_';
  }
  return token;
}

// Appends the states of individual `i` to `text`, each after `separator`, as `present`/`absent`/`missing`.
void appendStates(std::string& text, const MarkerTable& table, std::size_t i, char separator, std::string_view missing) {
  // The states lie in one flat array, markerCount per individual: with 5 markers, individual 2
  // (0-based) starts at element 10.
  const int8_t* states = table.states.data() + i * static_cast<std::size_t>(table.markerCount);
  for (int32_t k = 0; k < table.markerCount; ++k) {
    text.push_back(separator);
    if (states[k] == statePresent) {
      text.push_back('1');
    } else if (states[k] == stateAbsent) {
      text.push_back('0');
    } else {
      // Whatever is neither present nor absent is written as missing, in the code of the caller's
      // format.
      text += missing;
    }
  }
}

}  // namespace

std::string structureText(const MarkerTable& table) {
  std::string text;
  for (int32_t k = 0; k < table.markerCount; ++k) {
    if (k > 0) text.push_back(' ');
    text += structureToken(table.markerName(static_cast<std::size_t>(k)), "m" + std::to_string(k + 1));
  }
  // The file's first bytes must not read as a byte-order mark.
  if (text.starts_with("\xEF\xBB\xBF") || text.starts_with("\xFE\xFF") || text.starts_with("\xFF\xFE")) {
    text = "_" + text;
  }
  text += "\r\n";
  // With the names this makes two rows of M values before rows of M + 2, the widths by which
  // layoutOf() in the STRUCTURE importer recognises both optional rows.
  for (int32_t k = 0; k < table.markerCount; ++k) text += k > 0 ? " 0" : "0";
  text += "\r\n";
  for (std::size_t i = 0; i < table.individuals.size(); ++i) {
    const TableIndividual& individual = table.individuals[i];
    // Table populations are 0-based and the file's are 1-based. An unnamed individual gets its
    // position from 1 as its label.
    std::string row = structureToken(individual.name, std::to_string(i + 1)) + " " +
                      std::to_string(individual.population + 1);
    appendStates(row, table, i, ' ', "-9");
    row += "\r\n";
    // The two copies must stay adjacent and identical: the importer takes consecutive rows with
    // one label as one individual and rejects a second row that differs.
    text += row;
    text += row;
  }
  return text;
}

std::string structureSettings(const MarkerTable& table) {
  // These values describe the layout structureText() writes, so a change to its rows or missing
  // code needs the matching change here.
  return "NUMINDS=" + std::to_string(table.individuals.size()) + "\nNUMLOCI=" + std::to_string(table.markerCount) +
         "\nPLOIDY=2\nMISSING=-9\nONEROWPERIND=0\nLABEL=1\nPOPDATA=1\nPOPFLAG=0\nLOCDATA=0\nPHENOTYPE=0\n"
         "EXTRACOLS=0\nMARKERNAMES=1\nRECESSIVEALLELES=1\nMAPDISTANCES=0\n";
}

std::string genalexText(const MarkerTable& table, std::string_view title) {
  // Populations in blocks: by region, then in the table's order; only those with individuals.
  std::vector<std::vector<std::size_t>> members(table.populations.size());
  for (std::size_t i = 0; i < table.individuals.size(); ++i) {
    members[static_cast<std::size_t>(table.individuals[i].population)].push_back(i);
  }
  std::vector<std::size_t> order;
  for (std::size_t p = 0; p < table.populations.size(); ++p) {
    if (!members[p].empty()) order.push_back(p);
  }
  // The stable sort keeps the table's order within a region. Populations without a region (-1)
  // come first, as a group with an empty name.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return table.populations[a].region < table.populations[b].region;
  });
  std::vector<std::size_t> regionSizes;
  std::vector<std::string> regionNames;
  if (table.hasRegions()) {
    // -2 equals neither -1 nor a region index, so the first population opens a group and
    // regionSizes.back() has an element to add to.
    int32_t current = -2;
    for (std::size_t p : order) {
      if (table.populations[p].region != current) {
        current = table.populations[p].region;
        regionSizes.push_back(0);
        regionNames.push_back(current >= 0 ? table.regions[static_cast<std::size_t>(current)].name : std::string());
      }
      regionSizes.back() += members[p].size();
    }
  }

  // With 5 markers, populations of 3 and 4 individuals and both in one region, the first row is
  // "5,7,2,3,4,1,7".
  std::string text = std::to_string(table.markerCount) + "," + std::to_string(table.individuals.size()) + "," +
                     std::to_string(order.size());
  for (std::size_t p : order) text += "," + std::to_string(members[p].size());
  if (!regionSizes.empty()) {
    text += "," + std::to_string(regionSizes.size());
    for (std::size_t size : regionSizes) text += "," + std::to_string(size);
  }
  // The two empty cells put the first population name in the fourth column, under its size.
  text += "\r\n" + csvCell(title) + ",,";
  for (std::size_t p : order) text += "," + csvCell(table.populations[p].name);
  if (!regionNames.empty()) {
    // This leaves an empty cell under the region count, so that each region name stands under its
    // size.
    text += ",";
    for (const std::string& name : regionNames) text += "," + csvCell(name);
  }
  text += "\r\nInd,Pop";
  for (int32_t k = 0; k < table.markerCount; ++k) text += "," + csvCell(table.markerName(static_cast<std::size_t>(k)));
  text += "\r\n";
  // The blocks must follow the same order as the sizes in the first row, which tell where each
  // population ends.
  for (std::size_t p : order) {
    const std::string population = csvCell(table.populations[p].name);
    for (std::size_t i : members[p]) {
      text += csvCell(table.individuals[i].name) + "," + population;
      appendStates(text, table, i, ',', "-1");
      text += "\r\n";
    }
  }
  return text;
}

std::string csvText(const MarkerTable& table) {
  std::string text = table.hasRegions() ? "individual,population,region" : "individual,population";
  for (int32_t k = 0; k < table.markerCount; ++k) {
    std::string name = table.markerName(static_cast<std::size_t>(k));
    // A first marker called "region" would be read back as a region column.
    if (k == 0 && !table.hasRegions() && namesRegionColumn(name)) name = "m1";
    text += "," + csvCell(name);
  }
  text += "\r\n";
  for (std::size_t i = 0; i < table.individuals.size(); ++i) {
    const TableIndividual& individual = table.individuals[i];
    const TablePopulation& population = table.populations[static_cast<std::size_t>(individual.population)];
    text += csvCell(individual.name) + "," + csvCell(population.name);
    if (table.hasRegions()) {
      // A population without a region still gets its empty cell; without it the states would move
      // one column left of their markers.
      text += "," + (population.region >= 0 ? csvCell(table.regions[static_cast<std::size_t>(population.region)].name)
                                            : std::string());
    }
    appendStates(text, table, i, ',', "NA");
    text += "\r\n";
  }
  return text;
}

}  // namespace velmora::formats
