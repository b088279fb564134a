// SPDX-License-Identifier: GPL-3.0-or-later
// The GenAlEx binary (haploid) sheet saved as CSV.
#include <map>
#include <utility>

#include "formats/import_support.h"
#include "formats/importers.h"

namespace velmora::formats {

namespace {

using detail::wholeCell;

// The counts of row 1.
struct SheetCounts {
  int64_t markers = 0;
  int64_t individuals = 0;
  // One size per population in column order, each at least 1, together equal to individuals once
  // readCounts has returned. The loops that advance through the populations rely on both.
  std::vector<int64_t> populationSizes;
  // When filled, the sizes also add up to individuals, and each region ends exactly where a
  // population ends.
  std::vector<int64_t> regionSizes;  // empty: no regions
};

// Throws when a cell from `from` (0-based) on is not empty.
void requireEmptyFrom(const DelimitedReader& reader, std::size_t from, const std::string& what) {
  if (reader.usedSize() > from) {
    for (std::size_t i = from; i < reader.usedSize(); ++i) {
      // Cells are indexed from 0, while messages count columns from 1.
      if (!reader.cell(i).empty()) reader.fail(i + 1, quotedForMessage(reader.cell(i)) + " " + what);
    }
  }
}

SheetCounts readCounts(DelimitedReader& reader) {
  if (!reader.next()) throw FileError(reader.path(), 1, 0, "the file is empty; row 1 must hold nLoc,nInd,nPop,n1,...");
  SheetCounts counts;
  const std::string form = " (row 1 holds nLoc,nInd,nPop,n1,...,nP[,nReg,r1,...,rR])";
  counts.markers = wholeCell(reader, 0, 1, maxMarkers, "the number of markers (nLoc)");
  counts.individuals = wholeCell(reader, 1, 1, maxIndividuals, "the number of individuals (nInd)");
  // Each population needs at least one individual, so there cannot be more populations than
  // individuals. This also bounds the loop below before its cells are read.
  const int64_t populations =
      wholeCell(reader, 2, 1, counts.individuals, "the number of populations (nPop, at most nInd)");
  int64_t sum = 0;
  for (int64_t p = 0; p < populations; ++p) {
    const auto at = static_cast<std::size_t>(3 + p);
    const int64_t size = wholeCell(reader, at, 1, counts.individuals,
                                   "the size of population " + std::to_string(p + 1) + form);
    sum += size;
    counts.populationSizes.push_back(size);
  }
  // Equal sums keep the later walk over the individuals inside populationSizes: the last
  // population ends exactly at the last individual.
  if (sum != counts.individuals) {
    reader.fail(2, "the population sizes of columns 4 to " + std::to_string(3 + populations) + " add up to " +
                       std::to_string(sum) + ", not to nInd " + std::to_string(counts.individuals));
  }
  auto regionAt = static_cast<std::size_t>(3 + populations);
  // Nothing after the population sizes means a sheet without regions, so regionSizes stays empty.
  // With 3 populations the sizes fill columns 4 to 6, and nReg is looked for in column 7, or in
  // column 8 when 7 is empty.
  if (reader.usedSize() <= regionAt) return counts;
  // Some sheets leave a cell empty before nReg, as row 2 does before the region names.
  if (reader.cell(regionAt).empty()) ++regionAt;
  const int64_t regions = wholeCell(reader, regionAt, 1, populations, "the number of regions (nReg, at most nPop)");
  sum = 0;
  for (int64_t r = 0; r < regions; ++r) {
    const std::size_t at = regionAt + 1 + static_cast<std::size_t>(r);
    const int64_t size = wholeCell(reader, at, 1, counts.individuals,
                                   "the size of region " + std::to_string(r + 1) + form);
    sum += size;
    counts.regionSizes.push_back(size);
  }
  // Checked before the walk below, which could otherwise step past the last population while
  // trying to reach the end of a region.
  if (sum != counts.individuals) {
    reader.fail(regionAt + 1, "the region sizes of columns " + std::to_string(regionAt + 2) + " to " +
                                  std::to_string(regionAt + 1 + static_cast<std::size_t>(regions)) + " add up to " +
                                  std::to_string(sum) + ", not to nInd " + std::to_string(counts.individuals));
  }
  requireEmptyFrom(reader, regionAt + 1 + static_cast<std::size_t>(regions),
                   "stands after the region sizes that nReg counts");
  // Regions are blocks of whole populations.
  int64_t populationEnd = 0;
  std::size_t p = 0;
  int64_t regionEnd = 0;
  // Adds populations until they reach the region's end, then requires both ends to meet.
  // Populations of 10, 10 and 20 fit regions of 20 and 20. Regions of 15 and 25 fail: the first
  // ends after individual 15, while population 2 covers individuals 11 to 20.
  for (std::size_t r = 0; r < counts.regionSizes.size(); ++r) {
    regionEnd += counts.regionSizes[r];
    while (populationEnd < regionEnd) populationEnd += counts.populationSizes[p++];
    if (populationEnd != regionEnd) {
      reader.fail(regionAt + 2 + r, "region " + std::to_string(r + 1) + " ends after individual " +
                                        std::to_string(regionEnd) + ", inside population " + std::to_string(p) +
                                        " (individuals " + std::to_string(populationEnd - counts.populationSizes[p - 1] + 1) +
                                        " to " + std::to_string(populationEnd) + "); a region holds whole populations");
    }
  }
  return counts;
}

}  // namespace

// The rows are read strictly in order: the counts of row 1 fix where the names stand in rows 2 and
// 3, how many individuals follow and which population each must belong to. The first row that
// disagrees ends the import with a FileError.
MarkerTable importGenAlEx(TextSource& source) {
  DelimitedReader reader(source, Separator::detect);
  MarkerTable table;
  table.path = source.path();
  const SheetCounts counts = readCounts(reader);
  const std::size_t populations = counts.populationSizes.size();
  // In row 2 this is the column between the population names and the region names. With 3
  // populations it is column 7, and the region names start in column 8, whether or not row 1 had
  // an empty cell before nReg.
  const std::size_t regionAt = 3 + populations;
  table.markerCount = static_cast<int32_t>(counts.markers);

  // Row 2: the title, the population names, the region names.
  if (!reader.next()) throw FileError(reader.path(), 2, 0, "the file ends after row 1; row 2 must name the populations");
  // The populations of each region, by name, to find a name used twice.
  std::vector<std::map<std::string, std::size_t, std::less<>>> namesInRegion(std::max<std::size_t>(1, counts.regionSizes.size()));
  // Regions come before populations, although they stand to their right, because the message about
  // a repeated population name quotes its region.
  for (std::size_t r = 0; r < counts.regionSizes.size(); ++r) {
    const std::size_t at = regionAt + 1 + r;
    const std::string_view name = reader.cell(at);
    if (name.empty()) reader.fail(at + 1, "region " + std::to_string(r + 1) + " has no name");
    for (std::size_t q = 0; q < r; ++q) {
      if (table.regions[q].name == name) {
        reader.fail(at + 1, "region " + quotedForMessage(name) + " is named twice (also column " +
                                std::to_string(table.regions[q].place.column) + ")");
      }
    }
    table.regions.push_back({std::string(name), {reader.row(), static_cast<int64_t>(at + 1)}});
  }
  {
    std::size_t region = 0;
    // Without regions, one block spans all individuals, so the loop below never moves on and all
    // names go into the first map.
    int64_t regionEnd = counts.regionSizes.empty() ? counts.individuals : counts.regionSizes[0];
    int64_t populationStart = 0;
    for (std::size_t p = 0; p < populations; ++p) {
      const std::size_t at = 3 + p;
      // A population that starts where the region ends opens the next region. One step is enough,
      // as regions are never empty and end where populations end: with regions of 20 and 20, a
      // population starting at 20 moves to the second region, which ends at 40.
      if (populationStart >= regionEnd) regionEnd += counts.regionSizes[++region];
      const std::string_view name = reader.cell(at);
      if (name.empty()) reader.fail(at + 1, "population " + std::to_string(p + 1) + " has no name");
      // The map keeps the column of the first use for the message. The same name in two different
      // regions is allowed and makes two populations.
      auto [it, inserted] = namesInRegion[region].emplace(std::string(name), at + 1);
      if (!inserted) {
        reader.fail(at + 1, "population " + quotedForMessage(name) + " is named twice in " +
                                (counts.regionSizes.empty() ? std::string("the sheet")
                                                            : "region " + quotedForMessage(table.regions[region].name)) +
                                " (also column " + std::to_string(it->second) + ")");
      }
      // A sheet without regions stores -1, not the 0 that region holds for choosing the map.
      table.populations.push_back({std::string(name), counts.regionSizes.empty() ? -1 : static_cast<int32_t>(region),
                                   {reader.row(), static_cast<int64_t>(at + 1)}});
      populationStart += counts.populationSizes[p];
    }
  }
  const std::size_t rowTwoEnd = counts.regionSizes.empty() ? regionAt : regionAt + 1 + counts.regionSizes.size();
  requireEmptyFrom(reader, rowTwoEnd,
                   counts.regionSizes.empty() ? "stands after the population names that nPop counts"
                                              : "stands after the region names that nReg counts");

  // Row 3: the column headers and the marker names.
  if (!reader.next()) throw FileError(reader.path(), 3, 0, "the file ends after row 2; row 3 must name the markers");
  const std::size_t markers = static_cast<std::size_t>(counts.markers);
  // The first two cells of row 3 are headers of the name and population columns and are not
  // checked. Each marker name is copied into the table, empty ones included.
  for (std::size_t k = 0; k < markers; ++k) table.markerNames.emplace_back(reader.cell(2 + k));
  requireEmptyFrom(reader, 2 + markers, "stands after the " + std::to_string(markers) + " markers that nLoc counts");

  // The individuals, in blocks of their populations.
  std::size_t population = 0;
  // The index, from 0, of the first individual after the current population.
  int64_t populationEnd = counts.populationSizes[0];
  for (int64_t i = 0; i < counts.individuals; ++i) {
    if (!reader.next()) {
      throw FileError(reader.path(), reader.row() + 1, 0,
                        "the file ends after " + std::to_string(i) + " of the " + std::to_string(counts.individuals) +
                            " individuals that row 1 counts");
    }
    // With populations of 10, 10 and 20, index 10 moves to the second population and sets the end
    // to 20. A single step is enough because no population is empty.
    if (i == populationEnd) populationEnd += counts.populationSizes[++population];
    const TablePopulation& expected = table.populations[population];
    // Tested before the population name, so that an empty row is reported as such and not as a
    // wrong population.
    if (reader.blank()) {
      reader.fail(0, "the row is empty, but row 1 counts " + std::to_string(counts.individuals) +
                         " individuals and this is individual " + std::to_string(i + 1));
    }
    const std::string_view populationName = reader.cell(1);
    if (populationName != expected.name) {
      // Rows are never blank here, so the block's rows follow from its individuals.
      const int64_t size = counts.populationSizes[population];
      // Steps back by the individual's position in its block. With populations of 10 and 10, the
      // individual at index 12 stands in row 16 and is 2 past the block's start, so the block is
      // given as rows 14 to 23.
      const int64_t firstRow = reader.row() - (i - (populationEnd - size));
      reader.fail(2, "population " + quotedForMessage(populationName) + ", but row 1 puts individual " +
                         std::to_string(i + 1) + " into population " + std::to_string(population + 1) + " " +
                         quotedForMessage(expected.name) + " (its " + std::to_string(size) + " individuals are rows " +
                         std::to_string(firstRow) + " to " + std::to_string(firstRow + size - 1) + ")");
    }
    // A short row gets its own message here; a cell that is there but empty passes this test and
    // is refused as a state below.
    if (reader.size() < 2 + markers) {
      reader.fail(reader.size() + 1, "the row ends after " + std::to_string(reader.size()) + " cells; an individual's row "
                                     "holds its name, its population and " + std::to_string(markers) + " states");
    }
    requireEmptyFrom(reader, 2 + markers, "stands after the " + std::to_string(markers) + " markers that nLoc counts");
    for (std::size_t k = 0; k < markers; ++k) {
      // Only -1 means missing in this format; NA, ? and empty cells, which the CSV import takes as
      // missing, are errors here.
      const std::string_view cell = reader.cell(2 + k);
      int8_t state;
      if (cell == "1") {
        state = statePresent;
      } else if (cell == "0") {
        state = stateAbsent;
      } else if (cell == "-1") {
        state = stateMissing;
      } else {
        reader.fail(3 + k, quotedForMessage(cell) + " is not a state (1 present, 0 absent, -1 missing)");
      }
      // Appended individual by individual, so the table ends with individuals times markers
      // states, in the order of the rows.
      table.states.push_back(state);
    }
    table.individuals.push_back({std::string(reader.cell(0)), static_cast<int32_t>(population),
                                 {reader.row(), 1}});
  }
  // Reads on to the end of the file: empty rows after the last individual are accepted, while a
  // filled one means that nInd is too small for the sheet.
  while (reader.next()) {
    if (!reader.blank()) {
      reader.fail(0, "a row after the " + std::to_string(counts.individuals) + " individuals that row 1 counts");
    }
  }
  return table;
}

}  // namespace velmora::formats
