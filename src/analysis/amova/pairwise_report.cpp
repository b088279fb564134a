#include "analysis/amova/pairwise_report.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "analysis/report_text.h"

namespace velmora::amova {

namespace {

constexpr std::size_t labelWidth = 8;
constexpr std::size_t cellWidth = 9;
constexpr std::size_t columnsPerBlock = 8;  // 8 + 8 * 9 = 80 columns

// Returns the printf format of a p-value: as many decimals as the smallest possible one needs.
std::string pFormat(int64_t permutations) {
  int decimals = 3;
  for (int64_t bound = 1000; bound < permutations + 1 && decimals < 6; bound *= 10) ++decimals;
  return "%." + std::to_string(decimals) + "f";
}

}  // namespace

std::string formatPairwiseReport(const PairwiseReport& report) {
  const PairwiseResult& result = report.result;
  const std::size_t populationCount = result.populations.size();
  std::string text = "Pairwise Phi_PT between populations\n";
  text += "Distance file: " + report.distancePath + " (" + std::to_string(report.fingerprintCount) +
          (report.fingerprintCount == 1 ? " fingerprint)\n" : " fingerprints)\n");
  text += "Individuals: " + std::to_string(report.individualCount) + " in " + std::to_string(populationCount) +
          (populationCount == 1 ? " population\n" : " populations\n");
  for (const std::string& line : populationLegend(result.populations, report.populationNames)) text += line + "\n";
  if (!report.cloneCorrection.empty()) text += report.cloneCorrection + "\n";
  if (!report.distanceCorrection.empty()) text += report.distanceCorrection + "\n";
  for (const std::string& note : report.notes) text += note + "\n";
  text += "\n";
  if (populationCount < 2) {
    text += "There are no pairs of populations with individuals.\n";
    return text;
  }

  // Cell (i, j) of the matrix, by places in result.populations.
  std::map<std::pair<std::size_t, std::size_t>, const PairOutcome*> cell;
  std::map<int32_t, std::size_t> placeOf;
  for (std::size_t i = 0; i < populationCount; ++i) placeOf[result.populations[i]] = i;
  for (const PairOutcome& pair : result.pairs) cell[{placeOf[pair.first], placeOf[pair.second]}] = &pair;
  const std::string pValueFormat = pFormat(report.permutations);

  text += report.permutations > 0
              ? "Phi_PT below the diagonal, p-values above (" + std::to_string(report.permutations) +
                    " permutations per pair, seed " + std::to_string(report.seed) + ")\n"
              : "Phi_PT below the diagonal (no permutations, so no p-values)\n";
  for (std::size_t first = 0; first < populationCount; first += columnsPerBlock) {
    const std::size_t end = std::min(populationCount, first + columnsPerBlock);
    text += '\n';
    text.append(labelWidth, ' ');
    for (std::size_t j = first; j < end; ++j) text += alignRight(std::to_string(result.populations[j]), cellWidth);
    text += "\n";
    for (std::size_t i = 0; i < populationCount; ++i) {
      text += alignRight(std::to_string(result.populations[i]), labelWidth);
      for (std::size_t j = first; j < end; ++j) {
        std::string value = "-";
        if (i > j) {
          const auto found = cell.find({j, i});
          if (found != cell.end()) value = formatNumberOr("%.4f", found->second->phiPT, "NA");
        } else if (i < j) {
          const auto found = cell.find({i, j});
          if (found != cell.end()) {
            value = found->second->test.permutations > 0
                        ? formatNumberOr(pValueFormat.c_str(), found->second->test.pValue, "NA")
                        : std::string("NA");
          }
        }
        text += alignRight(value, cellWidth);
      }
      text += "\n";
    }
  }
  const bool anyUndefined = std::any_of(result.pairs.begin(), result.pairs.end(), [&](const PairOutcome& pair) {
    return std::isnan(pair.phiPT) || (report.permutations > 0 && pair.test.permutations == 0);
  });
  if (anyUndefined) text += "\nNA: undefined (no degrees of freedom within the two populations), so not tested.\n";
  return text;
}

std::string formatPairwiseCsv(const PairwiseReport& report) {
  std::string text = "population_1,population_2,phi_pt,p_value,permutations\n";
  for (const PairOutcome& pair : report.result.pairs) {
    const bool tested = pair.test.permutations > 0;
    text += std::to_string(pair.first) + "," + std::to_string(pair.second) + "," + csvNumber(pair.phiPT) + "," +
            (tested ? csvNumber(pair.test.pValue) : "NA") + "," + std::to_string(pair.test.permutations) + "\n";
  }
  return text;
}

std::vector<std::string> sideLines(const PairwiseReport& report) {
  std::vector<std::string> lines = report.notes;
  if (!report.cloneCorrection.empty()) lines.push_back(report.cloneCorrection);
  if (!report.distanceCorrection.empty()) lines.push_back(report.distanceCorrection);
  return lines;
}

}  // namespace velmora::amova
