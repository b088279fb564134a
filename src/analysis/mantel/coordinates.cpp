// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/mantel/coordinates.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>

#include "analysis/mantel/cell_values.h"
#include "base/delimited_reader.h"
#include "base/file_error.h"
#include "base/text_source.h"

namespace velmora::mantel {

namespace {

// Reads a table of coordinates and matches its rows to the items of a test. Both entry points wrap
// their input in a TextSource and hand it to parseFrom, which finds the columns by the header and
// then checks the rows one by one. Its result goes to placesOf, which indexes the rows by
// population or record number and looks up each item there, so the places come out in item order,
// not file order. The index points into the rows of the CoordinatesFile, which must stay unchanged
// meanwhile.
constexpr std::size_t noColumn = static_cast<std::size_t>(-1);

std::string lowerCase(std::string_view text) {
  std::string lower(text);
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which
  // bytes above 127 have where char is signed.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// The places of the columns the file needs, from its header row.
struct Columns {
  // Columns count from 0 here; messages add 1, and pass 0 where no single column is at fault.
  std::size_t key = noColumn;
  std::size_t first = noColumn;   // latitude or x
  std::size_t second = noColumn;  // longitude or y
};

// Maps the lower-cased header names to their places, so "Latitude" and "latitude" are the same
// column, and sets `key` to the kind of key column found. A repeated name is refused even for a
// column that is not read.
Columns readHeader(const DelimitedReader& reader, bool planar, CoordinateKey& key) {
  std::map<std::string, std::size_t> columnOf;
  for (std::size_t c = 0; c < reader.size(); ++c) {
    const std::string name = lowerCase(reader.cell(c));
    // Unnamed columns are passed over, so that two of them do not count as a repeated name.
    if (name.empty()) continue;
    if (!columnOf.emplace(name, c).second) reader.fail(c + 1, "the header names column " + quotedForMessage(name) + " twice");
  }
  const auto find = [&](const char* name) {
    const auto found = columnOf.find(name);
    return found == columnOf.end() ? noColumn : found->second;
  };
  Columns columns;
  int keys = 0;
  // The loop goes on after a match to count the key columns: a header with both population and
  // record gives 2 and is refused, since either could identify the row.
  for (const auto& [name, kind] : {std::pair{"population", CoordinateKey::population},
                                   std::pair{"population_name", CoordinateKey::populationName},
                                   std::pair{"record", CoordinateKey::record}}) {
    if (const std::size_t column = find(name); column != noColumn) {
      columns.key = column;
      key = kind;
      ++keys;
    }
  }
  if (keys != 1) {
    reader.fail(0, std::string(keys == 0 ? "the header names no" : "the header names more than one") +
                       " column of population (running number), population_name or record; the header must name one");
  }
  const char* firstName = planar ? "x" : "latitude";
  const char* secondName = planar ? "y" : "longitude";
  columns.first = find(firstName);
  columns.second = find(secondName);
  if (columns.first == noColumn || columns.second == noColumn) {
    // Only the first missing column is named. The hint then depends on whether the header fits the
    // other mode: latitude and longitude read as planar give "the header has no x column; latitude
    // and longitude are read without --geographic planar".
    std::string problem = std::string("the header has no ") + (columns.first == noColumn ? firstName : secondName) +
                          " column";
    if (planar && find("latitude") != noColumn) {
      problem += "; latitude and longitude are read without --geographic planar";
    } else if (!planar && find("x") != noColumn) {
      problem += "; x and y columns are read with --geographic planar";
    } else {
      problem += planar ? "; --geographic planar reads x and y columns" : "; it needs latitude and longitude columns";
    }
    reader.fail(0, problem);
  }
  return columns;
}

double readValue(const DelimitedReader& reader, std::size_t column, const char* what) {
  double value = 0.0;
  const std::string_view cell = reader.cell(column);
  if (!readDecimal(cell, value)) {
    reader.fail(column + 1, std::string("the ") + what + " " + quotedForMessage(cell) +
                                " is not a number (decimals take a point: 45.25)");
  }
  return value;
}

// Reads the header, then each row in three steps: the key, the check for an earlier row with that
// key, and the two coordinates. placesOf relies on the keys being unique.
CoordinatesFile parseFrom(TextSource& source, bool planar) {
  CoordinatesFile file;
  file.path = source.path();
  file.planar = planar;
  DelimitedReader reader(source, Separator::detect);
  // Blank rows before the header are skipped; the first row that is not blank is taken as the
  // header.
  bool header = false;
  while (!header && reader.next()) header = !reader.blank();
  if (!header) throw FileError(file.path, 0, 0, "the file is empty; it needs a header and a row per population or individual");
  const Columns columns = readHeader(reader, planar, file.key);
  // These keep the file row at which each key was first seen, so that the message about a
  // duplicate can point to it. Only one of the two fills, depending on the key column.
  std::map<int32_t, int64_t> rowOfNumber;
  std::map<std::string, int64_t> rowOfName;
  while (reader.next()) {
    if (reader.blank()) continue;
    CoordinateRow row;
    row.row = reader.row();
    const std::string_view keyCell = reader.cell(columns.key);
    // Zero means that the key is new, which relies on data rows having numbers above 0.
    int64_t earlier = 0;
    if (file.key == CoordinateKey::populationName) {
      if (keyCell.empty()) reader.fail(columns.key + 1, "the population name is empty");
      row.name = keyCell;
      // emplace leaves an existing entry alone, so `place` then gives the earlier row. Names are
      // compared exactly, unlike those of the header: "North" and "north" are two populations.
      const auto [place, added] = rowOfName.emplace(row.name, row.row);
      if (!added) earlier = place->second;
    } else {
      const char* what = file.key == CoordinateKey::record ? "record" : "population";
      if (!readItemNumber(keyCell, largestItemNumber, row.number)) {
        reader.fail(columns.key + 1, std::string("the ") + what + " " + quotedForMessage(keyCell) +
                                         " is not a whole number from 1");
      }
      const auto [place, added] = rowOfNumber.emplace(row.number, row.row);
      if (!added) earlier = place->second;
    }
    if (earlier > 0) {
      // An empty name means a numbered key here, because an empty population name was refused
      // above.
      reader.fail(columns.key + 1, (file.key == CoordinateKey::record ? "record " : "population ") +
                                       (row.name.empty() ? std::to_string(row.number) : quotedForMessage(row.name)) +
                                       " has a row already (row " + std::to_string(earlier) + ")");
    }
    row.point.first = readValue(reader, columns.first, planar ? "x" : "latitude");
    row.point.second = readValue(reader, columns.second, planar ? "y" : "longitude");
    // The limits themselves are allowed, so a pole at 90 passes and 90.5 is refused. readDecimal
    // has already turned away NaN and infinity, which matters because NaN would pass this
    // comparison.
    if (!planar && std::fabs(row.point.first) > 90.0) {
      reader.fail(columns.first + 1, "the latitude " + std::string(reader.cell(columns.first)) +
                                         " is outside -90 to 90 (decimal degrees)");
    }
    if (!planar && std::fabs(row.point.second) > 180.0) {
      reader.fail(columns.second + 1, "the longitude " + std::string(reader.cell(columns.second)) +
                                          " is outside -180 to 180 (decimal degrees)");
    }
    file.rows.push_back(std::move(row));
  }
  return file;
}

// Returns "rows 4, 9 and 12" (at most ten named).
std::string rowList(const std::vector<int64_t>& rows) {
  std::string text = rows.size() == 1 ? "row " : "rows ";
  // With ten rows, " and " precedes the tenth. With twelve, the loop stops before the last row, so
  // the ten are joined by commas alone and ", ..." follows.
  const std::size_t shown = std::min<std::size_t>(rows.size(), 10);
  for (std::size_t k = 0; k < shown; ++k) {
    if (k > 0) text += k + 1 == rows.size() ? " and " : ", ";
    text += std::to_string(rows[k]);
  }
  if (shown < rows.size()) text += ", ...";
  return text;
}

}  // namespace

CoordinatesFile readCoordinatesFile(const std::string& path, bool planar) {
  TextSource source = TextSource::openFile(path);
  return parseFrom(source, planar);
}

CoordinatesFile parseCoordinatesFile(std::string_view text, const std::string& path, bool planar) {
  TextSource source = TextSource::fromText(text, path);
  return parseFrom(source, planar);
}

std::vector<Point> placesOf(const CoordinatesFile& file, const MantelItems& items, std::vector<std::string>& notes) {
  const bool byRecord = file.key == CoordinateKey::record;
  // Individuals can take the place of their population, but a population has no single place among
  // its individuals, so only this combination is refused.
  if (byRecord && items.level == Level::population) {
    throw FileError(file.path, 0, 0,
                      "the file lists individuals (record); a test of populations needs a row per population "
                      "(population or population_name)");
  }
  // The row of each population number or record number.
  std::map<int32_t, const CoordinateRow*> rowOf;
  std::vector<int64_t> unused;
  if (file.key == CoordinateKey::populationName) {
    if (items.populationNames.empty()) {
      throw FileError(file.path, 0, 0,
                        "the file names its populations (population_name), and no labels file names the "
                        "populations; give it with --labels, or number the populations (population)");
    }
    // Turns the labels around, from name to numbers. A name may belong to several populations,
    // which is an error only if a row of the file uses it.
    std::map<std::string, std::vector<int32_t>> numbersOf;
    for (const auto& [number, name] : items.populationNames) numbersOf[name].push_back(number);
    for (const CoordinateRow& row : file.rows) {
      const auto found = numbersOf.find(row.name);
      if (found == numbersOf.end()) {
        // A name the labels do not know is no error by itself; its row goes into the note at the
        // end.
        unused.push_back(row.row);
        continue;
      }
      if (found->second.size() > 1) {
        throw FileError(file.path, row.row, 0,
                          "the labels file gives the name " + quotedForMessage(row.name) + " to populations " +
                              std::to_string(found->second[0]) + " and " + std::to_string(found->second[1]) +
                              "; number the populations (population) instead");
      }
      rowOf[found->second.front()] = &row;
    }
  } else {
    // No row overwrites another here, since parseFrom refuses a number listed twice.
    for (const CoordinateRow& row : file.rows) rowOf[row.number] = &row;
  }

  std::vector<Point> places;
  places.reserve(items.size());
  std::map<int32_t, bool> used;
  for (std::size_t k = 0; k < items.size(); ++k) {
    const MantelItem& item = items.items[k];
    // With a file of populations, individuals look up their population's row. Two individuals of
    // population 2 thus get the same point, 0 apart, which geographicDistances refuses under
    // logKm.
    const int32_t key = byRecord ? item.number : item.population;
    const auto found = rowOf.find(key);
    if (found == rowOf.end()) {
      std::string missing = describeItem(items, k);
      if (!byRecord && items.level == Level::individual) {
        missing += ", whose population " + std::to_string(item.population) + " has no row";
      }
      throw FileError(file.path, 0, 0, "there is no row for " + missing + "; every " +
                                             itemNoun(items.level, false) + " of the test needs one");
    }
    places.push_back(found->second->point);
    used[key] = true;
  }
  // Rows with unknown names never entered rowOf, so none is listed twice.
  for (const auto& [key, row] : rowOf) {
    if (!used.count(key)) unused.push_back(row->row);
  }
  if (!unused.empty()) {
    // The map runs in key order and unknown names were added first, so sorting is needed to list
    // the rows in file order.
    std::sort(unused.begin(), unused.end());
    const bool one = unused.size() == 1;
    const std::string noun = byRecord ? (one ? "individual" : "individuals") : (one ? "population" : "populations");
    notes.push_back("Note: " + file.path + ": " + rowList(unused) + " (" + std::to_string(unused.size()) + " " + noun +
                    (one ? " that takes no part in the test) is ignored." : " that take no part in the test) are ignored."));
  }
  return places;
}

}  // namespace velmora::mantel
