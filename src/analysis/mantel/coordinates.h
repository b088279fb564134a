// SPDX-License-Identifier: GPL-3.0-or-later
// The coordinates file of a Mantel test: a CSV table (comma or semicolon)
// with a header, one row per population or per individual.
//
//   population,latitude,longitude        populations by running number
//   population_name,latitude,longitude   populations by the names of the labels file
//   record,latitude,longitude            individuals by record number in the data set
//
// in decimal degrees (latitude within ±90, longitude within ±180); planar
// coordinates have x,y columns instead. The header decides which; the
// columns may stand in any order, and other columns are not read. At the
// individual level a file of populations gives every individual the place
// of its population.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/mantel/great_circle.h"
#include "analysis/mantel/mantel_items.h"

namespace velmora::mantel {

enum class CoordinateKey { population, populationName, record };

struct CoordinateRow {
  int32_t number = 0;  // population or record number (keys population, record)
  std::string name;    // population name (key populationName)
  Point point;
  int64_t row = 0;  // its row in the file, for messages
};

struct CoordinatesFile {
  std::string path;
  CoordinateKey key = CoordinateKey::population;
  bool planar = false;
  std::vector<CoordinateRow> rows;  // in file order
};

// Returns the coordinates file at `path`, read for planar (x, y) or
// geographic (latitude, longitude) coordinates. Throws FileError naming
// the row and column of anything malformed: a header without the columns
// needed, a cell that is no number, a latitude or longitude out of range,
// a population or record listed twice.
CoordinatesFile readCoordinatesFile(const std::string& path, bool planar);
// Returns the coordinates file held in `text`; `path` names it in messages.
CoordinatesFile parseCoordinatesFile(std::string_view text, const std::string& path, bool planar);

// Returns the place of every item of `items`, in their order. Throws
// FileError naming the first item without a row (or a file whose kind of
// rows does not fit the level); rows for items that take no part are
// ignored, with a line in `notes`.
std::vector<Point> placesOf(const CoordinatesFile& file, const MantelItems& items, std::vector<std::string>& notes);

}  // namespace velmora::mantel
