// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/mantel/mantel_report.h"

#include <algorithm>
#include <cmath>

#include "analysis/report_text.h"
#include "base/delimited_reader.h"
#include "runfiles/population_names.h"

namespace velmora::mantel {

namespace {

// Renders a finished report as text for people, as a CSV of the statistics, as side lines and as a
// table of pairs; the statistics themselves arrive already computed. The text and the side lines
// share the correction lines and the notes of both the report and its outcome, while the CSV
// carries none of them. The pairs table walks the distance matrices in their storage order and
// reaches the sink in pieces, so a large table need not stand whole in memory.
constexpr std::size_t pairsPieceBytes = std::size_t{1} << 20;
constexpr std::size_t labelWidth = 26;

std::string line(const std::string& label, const std::string& value) {
  return amova::alignLeft(label, labelWidth) + value + "\n";
}

std::string methodDescription(Method method) {
  return method == Method::pearson ? "Pearson's r of the values"
                                   : "Spearman's r, Pearson's r of the ranks (ties take their mean rank)";
}

}  // namespace

std::string geneticDescription(const MantelReport& report) {
  switch (report.genetic) {
    case GeneticSource::phiPT: return "pairwise Phi_PT (as velmora-amova --pairwise computes it)";
    case GeneticSource::linearized: return "linearized Phi_PT, Phi_PT / (1 - Phi_PT) (Rousset 1997)";
    case GeneticSource::distance:
      return "the distance file's values of the individuals' fingerprints";
    case GeneticSource::matrix: return "the matrix of " + report.geneticMatrixPath;
  }
  // Reached only by a value outside the enumerators, since each case returns.
  return {};
}

int mantelPValueDecimals(int64_t permutations) { return amova::pValueDecimals(permutations, 8); }

std::string formatMantelReport(const MantelReport& report) {
  const MantelItems& items = report.items;
  // Each unordered pair counts once: 5 items make 10 pairs.
  const std::size_t pairs = report.geneticDistances.pairCount();
  std::string text = report.partial() ? "Partial Mantel test: isolation by distance given a control matrix\n"
                                      : "Mantel test: isolation by distance\n";
  if (!report.distancePath.empty()) {
    // The closing parenthesis is part of both noun forms, so it follows directly whether the count
    // takes the singular or the plural.
    text += "Distance file: " + report.distancePath + " (" +
            amova::counted(report.fingerprintCount, "fingerprint)", "fingerprints)") + "\n";
  }
  if (items.level == Level::population) {
    text += "Populations: " + std::to_string(items.size()) + " (" +
            amova::counted(static_cast<int64_t>(pairs), "pair", "pairs") + ")\n";
    std::vector<int32_t> numbers;
    for (const MantelItem& item : items.items) numbers.push_back(item.number);
    for (const std::string& legend : amova::populationLegend(numbers, items.populationNames)) text += legend + "\n";
  } else {
    std::vector<int32_t> populations;
    for (const MantelItem& item : items.items) populations.push_back(item.population);
    // unique drops only neighbouring repeats, so the numbers are sorted first: 2, 1, 2 becomes 1,
    // 2, 2 and then 1, 2, which counts as two populations.
    std::sort(populations.begin(), populations.end());
    populations.erase(std::unique(populations.begin(), populations.end()), populations.end());
    text += "Individuals: " + std::to_string(items.size()) + " in " +
            amova::counted(static_cast<int64_t>(populations.size()), "population", "populations") + " (" +
            amova::counted(static_cast<int64_t>(pairs), "pair", "pairs") + ")\n";
  }
  text += "Genetic distance: " + geneticDescription(report) + "\n";
  text += "Geographic distance: " + std::string(geographyDescription(report.geography)) + "\n";
  text += "Coordinates: " + report.coordinatesPath + "\n";
  if (report.partial()) text += "Control: the matrix of " + report.controlPath + "\n";
  text += "Method: " + methodDescription(report.method) + "\n";
  if (!report.cloneCorrection.empty()) text += report.cloneCorrection + "\n";
  if (!report.distanceCorrection.empty()) text += report.distanceCorrection + "\n";
  // Notes from the report come before those of the outcome; sideLines keeps the same order.
  for (const std::string& note : report.notes) text += note + "\n";
  for (const std::string& note : report.outcome.notes) text += note + "\n";
  text += "\n";

  const MantelOutcome& outcome = report.outcome;
  const MantelTestOutcome& test = outcome.test;
  text += line(report.partial() ? "Partial Mantel r" : "Mantel r", amova::formatNumberOr("%.6f", outcome.r, "NA"));
  // The test sets this count only after its last permutation, so a positive count means that
  // pValue was computed.
  if (test.permutations > 0) {
    // The smallest p possible is 1 / (1 + permutations), 0.0001 for 9999, so the number of
    // decimals depends on the count.
    const std::string pFormat = amova::decimalsFormat(mantelPValueDecimals(test.permutations));
    text += line("p (one-sided)", amova::formatNumberOr(pFormat.c_str(), test.pValue, "NA") + "  (" +
                                      std::to_string(test.permutations) + " permutations, seed " +
                                      std::to_string(report.seed) + ")");
    text += "  p = (1 + permuted r >= observed r) / (1 + permutations), permuting the rows\n"
            "  and columns of the genetic matrix together\n";
  } else {
    // An undefined r already has its note above; a defined r without p means that no permutations
    // were asked for, which is said here.
    text += line("p (one-sided)", std::isnan(outcome.r) ? "NA" : "NA (no permutations, so no test)");
  }
  if (report.partial()) {
    // Under Spearman these three correlations were taken on the ranks, unlike the line below, so
    // their labels say so.
    const char* of = report.method == Method::spearman ? " (ranks)" : "";
    text += "\n";
    text += line(std::string("r genetic, geographic") + of, amova::formatNumberOr("%.6f", outcome.rGeneticGeographic, "NA"));
    text += line(std::string("r genetic, control") + of, amova::formatNumberOr("%.6f", outcome.rGeneticControl, "NA"));
    text += line(std::string("r geographic, control") + of, amova::formatNumberOr("%.6f", outcome.rGeographicControl, "NA"));
  }
  text += "\nLeast-squares line, genetic = slope x geographic + intercept\n";
  text += "(fitted to the values";
  text += report.method == Method::spearman ? ", not their ranks" : "";
  text += report.partial() ? ", without the control):\n" : "):\n";
  text += line("  slope", amova::formatNumberOr("%.6g", outcome.line.slope, "NA"));
  text += line("  intercept", amova::formatNumberOr("%.6g", outcome.line.intercept, "NA"));
  return text;
}

std::string formatMantelCsv(const MantelReport& report) {
  const MantelOutcome& outcome = report.outcome;
  // r can be a number while p is not: without permutations the r row keeps its value and p_value
  // reads NA.
  const bool tested = outcome.test.permutations > 0;
  std::string text = "statistic,value\n";
  text += "r," + amova::csvNumber(outcome.r) + "\n";
  text += "p_value," + (tested ? amova::csvNumber(outcome.test.pValue) : std::string("NA")) + "\n";
  text += "permutations," + std::to_string(outcome.test.permutations) + "\n";
  text += "pairs," + std::to_string(report.geneticDistances.pairCount()) + "\n";
  text += "slope," + amova::csvNumber(outcome.line.slope) + "\n";
  text += "intercept," + amova::csvNumber(outcome.line.intercept) + "\n";
  return text;
}

// Gives the lines that formatMantelReport prints between its description and its results, in the
// same order, for output whose table has no place for them.
std::vector<std::string> sideLines(const MantelReport& report) {
  std::vector<std::string> lines;
  if (!report.cloneCorrection.empty()) lines.push_back(report.cloneCorrection);
  if (!report.distanceCorrection.empty()) lines.push_back(report.distanceCorrection);
  lines.insert(lines.end(), report.notes.begin(), report.notes.end());
  lines.insert(lines.end(), report.outcome.notes.begin(), report.outcome.notes.end());
  return lines;
}

void writeMantelPairs(const MantelReport& report, const std::function<void(std::string_view)>& sink) {
  const MantelItems& items = report.items;
  const bool withControl = report.partial();
  std::string piece = withControl ? "item_1,name_1,item_2,name_2,genetic,geographic,control\n"
                                  : "item_1,name_1,item_2,name_2,genetic,geographic\n";
  // Number and name are formatted once per item, because each item recurs in many rows: with 100
  // items, in 99 of them.
  std::vector<std::string> labels(items.size());
  for (std::size_t k = 0; k < items.size(); ++k) {
    labels[k] = std::to_string(items.items[k].number) + "," + csvCell(items.items[k].name);
  }
  // Runs on across rows without a reset, in step with the matrices' storage of the pairs j > i row
  // by row. With 4 items, row 0 takes places 0 to 2 and the pair of positions 1 and 2 is at place
  // 3. All the matrices must therefore cover the same items, in the order of report.items.
  std::size_t index = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    for (std::size_t j = i + 1; j < items.size(); ++j, ++index) {
      piece += labels[i];
      piece += ',';
      piece += labels[j];
      piece += ',';
      piece += amova::csvNumber(report.geneticDistances.values()[index]);
      piece += ',';
      piece += amova::csvNumber(report.geographicDistances.values()[index]);
      // Decided by the control path, not by the matrix, so a report with a path must also have
      // controlDistances filled.
      if (withControl) {
        piece += ',';
        piece += amova::csvNumber(report.controlDistances.values()[index]);
      }
      piece += '\n';
      // Tested after a whole row, so a piece ends at a line break and passes the limit by less
      // than one row.
      if (piece.size() >= pairsPieceBytes) {
        // The sink receives a view of piece, which is cleared right after, so it must use or copy
        // the text before it returns.
        sink(piece);
        piece.clear();
      }
    }
  }
  // Hands over what is left: the header alone when there are no pairs, or an empty piece when the
  // last row has just filled one.
  sink(piece);
}

}  // namespace velmora::mantel
