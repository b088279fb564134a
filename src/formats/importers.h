// SPDX-License-Identifier: GPL-3.0-or-later
// The importers: a GenAlEx binary (haploid) sheet saved as CSV, a CSV or TSV
// table with a header, and a STRUCTURE file of dominant markers, each read
// into a MarkerTable.
//
// GenAlEx: row 1 "nLoc,nInd,nPop,n1,...,nP[,nReg,r1,...,rR]", row 2
// "Title,,,pop1,...,popP[,,reg1,...,regR]", row 3 "Ind,Pop,m1,...,mM", then
// one row per individual (name, population, M states 1, 0 or -1 for missing)
// in blocks of n1, n2, ... rows; regions are blocks of r1, r2, ... rows made of
// whole populations; an empty cell before nReg in row 1, mirroring row 2's
// before the region names, reads as none. Every count is checked against the
// rows; trailing empty cells are allowed.
//
// CSV: a header "ind,pop[,region],m1,..." (names free; the separator, comma,
// tab or semicolon, detected), then one row per individual; states 0 and 1,
// missing as NA, an empty cell, -1 or ?. The third column holds regions when
// its header is "region" (in any case) or when most of its cells are not
// states; a column of states with a few other cells is an error there.
//
// STRUCTURE: one or two rows per individual ("label popnum s1 ... sM", -9 for
// missing; two consecutive rows with one label are one individual, whose second
// row repeats the first or is -9 throughout), after an optional row of marker
// names and an optional recessive-allele row, told apart by the widths of the
// first rows.
//
// Every importer throws FileError naming the file, row and column of the
// first fault, and reads the file a row at a time (memory grows with the
// table, not with what a header claims).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "formats/marker_table.h"
#include "base/stop_flag.h"
#include "base/text_source.h"

namespace velmora::formats {

enum class InputFormat { genalex, csv, structure };

// Returns the format called `name` on the command line ("genalex", "csv", "structure").
std::optional<InputFormat> inputFormatNamed(std::string_view name);

// Returns the name of `format` as the command line writes it.
const char* inputFormatName(InputFormat format);

// Returns the table of a GenAlEx binary sheet.
MarkerTable importGenAlEx(TextSource& source);

// Returns the table of a CSV or TSV file with a header.
MarkerTable importCsv(TextSource& source);

// Returns whether a CSV header cell `name` makes the third column a region
// column ("region" in any case).
bool namesRegionColumn(std::string_view name);

// Returns the table of a STRUCTURE file of dominant markers.
MarkerTable importStructure(TextSource& source);

// Returns the table of `source` read as `format`.
MarkerTable importTable(InputFormat format, TextSource& source);

// Returns the table of the file at `path` read as `format`.
MarkerTable importFile(InputFormat format, const std::string& path, const StopFlag* stop = nullptr);

// Returns the table of `text` read as `format`; `path` names it in messages.
MarkerTable importText(InputFormat format, std::string_view text, const std::string& path);

}  // namespace velmora::formats
