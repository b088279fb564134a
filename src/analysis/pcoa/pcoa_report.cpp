// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/pcoa/pcoa_report.h"

#include <algorithm>
#include <map>

#include "analysis/report_text.h"
#include "base/delimited_reader.h"

namespace velmora::amova {

namespace {

// One coordinate column. With six decimals -0.123456 takes nine characters, which leaves four
// blanks before it; a wider value is printed whole by alignRight and shifts the rest of its line.
constexpr std::size_t columnWidth = 13;
// 12 + 5 x 13 = 77 columns.
constexpr std::size_t axesPerBlock = 5;

// Returns the populations joined by commas: their numbers, or with names
// ", " between them, since names may hold commas of their own.
std::string joined(const std::vector<int32_t>& numbers, const PopulationNames& names) {
  std::string text;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) text += names.empty() ? "," : ", ";
    text += populationLabel(numbers[i], names);
  }
  return text;
}

}  // namespace

// Works on a copy of the stored notes, so `result` stays as it is and repeated calls give the same
// list. The report prints these notes; the CSV builders do not call this.
std::vector<std::string> pcoaNotes(const PcoaResult& result) {
  std::vector<std::string> notes = result.notes;
  // The trace is the sum of all eigenvalues, so negative ones make the positive ones add up to
  // more than it. With eigenvalues 6, 3 and -1 the trace is 8, the percents are 75 and 37.5, and
  // the cumulative column reaches 112.50.
  if (result.check.verdict == EuclideanVerdict::notEuclidean) {
    notes.push_back(
        "Note: the distances are not Euclidean, so some eigenvalues are negative and the percents are of the trace "
        "(the total variation), not of the sum of the positive eigenvalues.");
  }
  // Asking for 10 axes and keeping 10 adds no note; keeping 4 gives "4 of the 10 axes". The cast
  // relies on axesAsked not being negative. The 1e-07 in the message is fixed text, so it has to
  // be changed together with the cut-off described in pcoa.h.
  if (result.eigenvalues.size() < static_cast<std::size_t>(result.axesAsked)) {
    notes.push_back("Note: " + std::to_string(result.eigenvalues.size()) + " of the " +
                    std::to_string(result.axesAsked) +
                    " axes asked for have an eigenvalue above 1e-07 times the largest; only these are shown.");
  }
  return notes;
}

std::string formatPcoaReport(const PcoaResult& result, const std::string& distancePath,
                             const PopulationNames& populationNames) {
  std::string text = "Principal coordinates analysis (PCoA)\n";
  text += "Distance file: " + distancePath + " (" + std::to_string(result.fingerprintCount) +
          (result.fingerprintCount == 1 ? " fingerprint)\n" : " fingerprints)\n");
  text += "Individuals: " + std::to_string(result.individualCount) + " in " + std::to_string(result.populationCount) +
          (result.populationCount == 1 ? " population" : " populations") +
          "; each fingerprint weighted by its share of them\n";
  for (const std::string& note : pcoaNotes(result)) text += note + "\n";
  text += "Total variation (trace): " + formatNumber("%.6f", result.trace) + "\n\n";

  // The widths 6, 16, 16 and 14 are repeated in the rows below and must change in both places to
  // keep the columns aligned.
  text += alignLeft("Axis", 6) + alignRight("Eigenvalue", 16) + alignRight("% of variation", 16) +
          alignRight("Cumulative %", 14) + "\n";
  double cumulative = 0.0;
  for (std::size_t k = 0; k < result.axisCount(); ++k) {
    // Sums the unrounded percents, so the last digit can differ from a sum of the printed ones:
    // 33.334 twice prints as 33.33 and 33.33, but cumulates to 66.67.
    cumulative += result.percent(k);
    text += alignLeft(std::to_string(k + 1), 6) + alignRight(formatNumber("%.6f", result.eigenvalues[k]), 16) +
            alignRight(formatNumber("%.2f", result.percent(k)), 16) + alignRight(formatNumber("%.2f", cumulative), 14) +
            "\n";
  }
  text += '\n';
  // The fingerprints with their weights and populations, then their
  // coordinates in blocks of a few axes, so that every line fits 80 columns.
  text += alignLeft("Fingerprint", 12) + alignRight("Weight", 11) + "  Populations\n";
  // The populations stand last and unpadded because their list has no fixed length; there it moves
  // no other column.
  for (const PcoaFingerprint& fingerprint : result.fingerprints) {
    text += alignLeft(std::to_string(fingerprint.number), 12) +
            alignRight(formatNumber("%.6f", fingerprint.weight), 11) + "  " + joined(fingerprint.populations, populationNames) + "\n";
  }
  // Twelve axes give the blocks 0-4, 5-9 and 10-11, the last one cut short by the min. Without
  // kept axes the loop does not run and no coordinate heading appears.
  for (std::size_t first = 0; first < result.axisCount(); first += axesPerBlock) {
    const std::size_t end = std::min(result.axisCount(), first + axesPerBlock);
    text += '\n';
    text += alignLeft("Fingerprint", 12);
    for (std::size_t k = first; k < end; ++k) text += alignRight("Axis " + std::to_string(k + 1), columnWidth);
    text += '\n';
    // Each block goes through the fingerprints again and repeats their numbers, so its lines can
    // be read without the blocks before.
    for (std::size_t f = 0; f < result.fingerprints.size(); ++f) {
      text += alignLeft(std::to_string(result.fingerprints[f].number), 12);
      for (std::size_t k = first; k < end; ++k) {
        text += alignRight(formatNumber("%.6f", result.coordinate(f, k)), columnWidth);
      }
      text += '\n';
    }
  }
  return text;
}

namespace {

// Returns the eigenvalue table, its line ends included.
std::string eigenvalueCsv(const PcoaResult& result) {
  std::string text = "axis,eigenvalue,percent\n";
  for (std::size_t k = 0; k < result.axisCount(); ++k) {
    // csvNumber keeps the full double where the report rounds, so a script reads back exactly the
    // computed values.
    text += std::to_string(k + 1) + "," + csvNumber(result.eigenvalues[k]) + "," + csvNumber(result.percent(k)) + "\n";
  }
  return text;
}

// Returns ",axis_1,...,axis_K".
std::string axisHeads(const PcoaResult& result) {
  std::string text;
  // The comma comes before each name, so that with no axes the heading it is appended to ends
  // cleanly. coordinateCells follows the same pattern and the same axis count, which keeps cells
  // and headings in step.
  for (std::size_t k = 0; k < result.axisCount(); ++k) text += ",axis_" + std::to_string(k + 1);
  return text;
}

// Returns ",c_1,...,c_K" of fingerprint row `f`.
std::string coordinateCells(const PcoaResult& result, std::size_t f) {
  std::string text;
  for (std::size_t k = 0; k < result.axisCount(); ++k) {
    text += ',';
    text += csvNumber(result.coordinate(f, k));
  }
  return text;
}

}  // namespace

std::string formatPcoaCsv(const PcoaResult& result) {
  // eigenvalueCsv already ends its last line, so this leading line end makes the empty line
  // between the two tables.
  std::string text = eigenvalueCsv(result) + "\nfingerprint,weight" + axisHeads(result) + "\n";
  for (std::size_t f = 0; f < result.fingerprints.size(); ++f) {
    text += std::to_string(result.fingerprints[f].number) + "," + csvNumber(result.fingerprints[f].weight);
    text += coordinateCells(result, f) + "\n";
  }
  return text;
}

std::string formatPcoaIndividualsCsv(const PcoaResult& result, const std::vector<IndividualRow>& individuals) {
  // A row cannot be computed from the number, since fingerprints without individuals are missing
  // from the result: with 1, 3 and 4 present, number 3 is row 1.
  std::map<int32_t, std::size_t> rowOf;  // fingerprint number -> row of the coordinates
  for (std::size_t f = 0; f < result.fingerprints.size(); ++f) rowOf[result.fingerprints[f].number] = f;
  std::string text =
      eigenvalueCsv(result) + "\nrecord,individual,population,population_name,fingerprint" + axisHeads(result) + "\n";
  for (const IndividualRow& individual : individuals) {
    const auto found = rowOf.find(individual.fingerprint);
    // Numbers in the files start at 1, so 0 is no fingerprint. Such individuals, and those whose
    // number has no coordinates, are skipped, and the table can be shorter than `individuals`.
    if (individual.fingerprint == 0 || found == rowOf.end()) continue;
    // The two text columns pass through csvCell because names may hold commas. Individuals that
    // share a fingerprint get identical coordinates.
    text += std::to_string(individual.record) + "," + csvCell(individual.individual) + "," +
            std::to_string(individual.population) + "," + csvCell(individual.populationName) + "," +
            std::to_string(individual.fingerprint) + coordinateCells(result, found->second) + "\n";
  }
  return text;
}

}  // namespace velmora::amova
