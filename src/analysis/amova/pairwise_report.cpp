// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/amova/pairwise_report.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string_view>

#include "analysis/report_text.h"
#include "base/delimited_reader.h"

namespace velmora::amova {

namespace {

// Turns a finished pairwise result into text: an aligned matrix for reading, a CSV table, and
// loose lines for the error stream. The three writers take the report as const and share their
// helpers, so they agree on which pairs count as tested and which have few arrangements. Adjusted
// p-values come back in the order of the result's pairs, so one index serves both lists. The
// matrix writer first settles the heads, then prints blocks of columns, then gathers the
// explanations that belong beneath them.
constexpr std::size_t labelWidth = 8;
constexpr std::size_t cellWidth = 9;
constexpr std::size_t columnsPerBlock = 8;  // 8 + 8 * 9 = 80 columns
// Equal to labelWidth, so a full head also fills the row label; the blank after it comes from the
// right-aligned cell that follows.
constexpr std::size_t headWidth = 8;        // a head leaves a blank before the next column

// A count of zero marks a pair without a test, and its pValue is then not read: the callers put
// NaN in its place.
bool tested(const PairOutcome& pair) { return pair.test.permutations > 0; }

// The heads of the matrix's rows and columns: each population's name, or
// its number without one. A name too long for a column loses its blanks and
// marks, then its middle (a number at its end is what tells sites apart:
// "Mt. Vernon_12" reads "MtVer.12"), else its end; heads that would still
// read alike take the population's number first.
struct MatrixHeads {
  std::vector<std::string> heads;  // per place in the result's populations
  bool named = false;
  // Judged on the final heads, so a number put before a name or in its place counts too; it
  // decides whether the key is printed.
  bool shortened = false;
};

constexpr std::string_view marks = " ,;:-_./";

// Returns `text` without blanks and separating marks at its end, where a
// shortening "." follows.
std::string trimmedRight(std::string text) {
  while (!text.empty() && marks.find(text.back()) != std::string_view::npos) text.pop_back();
  // Empty if the text held nothing but marks. The marks are single ASCII bytes, so popping bytes
  // cannot split a UTF-8 character.
  return text;
}

// Returns `name` (longer than a head) shortened to a head.
std::string shortened(const std::string& name) {
  std::string compact;
  for (char c : name) {
    if (marks.find(c) == std::string_view::npos) compact += c;
  }
  // Dropping the marks is sometimes enough: "St. Mary 3" becomes "StMary3", 7 characters, and
  // needs no ".".
  if (characterCount(compact) <= headWidth) return compact;
  std::size_t digits = 0;
  while (digits < compact.size() && compact[compact.size() - 1 - digits] >= '0' &&
         compact[compact.size() - 1 - digits] <= '9') {
    ++digits;
  }
  // Up to 5 digits are kept, which leaves room for the "." and at least two leading characters. A
  // longer number at the end is cut like any other text.
  if (digits > 0 && digits + 3 <= headWidth) {
    const std::string start = compact.substr(0, compact.size() - digits);
    // For "Mt. Vernon_12" the compact form is "MtVernon12" with 2 digits: 8 - 1 - 2 = 5 characters
    // of the start, ".", then "12". The compact form has more than 8 characters here, so the "."
    // does stand for something left out.
    return firstCharacters(start, headWidth - 1 - digits) + "." + compact.substr(compact.size() - digits);
  }
  // Cuts the name itself, not the compact form, so inner blanks stay. "Little River" gives "Little
  // " from its first 7 characters, and trimming makes that "Little." with no blank before the
  // mark.
  return trimmedRight(firstCharacters(name, headWidth - 1)) + ".";
}

bool allDistinct(const std::vector<std::string>& heads) {
  return std::set<std::string>(heads.begin(), heads.end()).size() == heads.size();
}

// Works in three stages: a head for each population by itself, then the number in front of heads
// that clash, then bare numbers for all if a clash remains. The last stage relies on the numbers
// being distinct.
MatrixHeads headsOf(const std::vector<int32_t>& numbers, const PopulationNames& names) {
  MatrixHeads result;
  result.named = !names.empty();
  std::vector<std::string> full;
  for (int32_t number : numbers) {
    const auto found = names.find(number);
    // A missing name and an empty one are both stored as an empty string, so the later steps need
    // one check only.
    full.push_back(found == names.end() || found->second.empty() ? std::string() : found->second);
    const std::string& name = full.back();
    if (name.empty()) {
      result.heads.push_back(std::to_string(number));
    } else if (characterCount(name) <= headWidth) {
      result.heads.push_back(name);
    } else {
      result.heads.push_back(shortened(name));
    }
  }
  if (!allDistinct(result.heads)) {
    // Counted once, before any head changes, so that every named member of a clash gets its number
    // and not all but the last.
    std::map<std::string, int> uses;
    for (const std::string& head : result.heads) ++uses[head];
    for (std::size_t k = 0; k < numbers.size(); ++k) {
      // A head that is already a bare number stays as it is, even if another population's name
      // reads the same.
      if (uses[result.heads[k]] < 2 || full[k].empty()) continue;
      // "North Harbor" and "North Haven" both shorten to "North H."; as populations 3 and 4 they
      // become "3 North" and "4 North".
      result.heads[k] = trimmedRight(firstCharacters(std::to_string(numbers[k]) + " " + full[k], headWidth));
    }
  }
  // The cut to 8 characters can make prefixed heads alike again, or like another name. All heads
  // then change to numbers, so the matrix does not mix the two kinds.
  if (!allDistinct(result.heads)) {
    for (std::size_t k = 0; k < numbers.size(); ++k) result.heads[k] = std::to_string(numbers[k]);
  }
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    if (!full[k].empty() && result.heads[k] != full[k]) result.shortened = true;
  }
  return result;
}

// Returns the lines of the key to the shortened heads.
std::vector<std::string> headKey(const MatrixHeads& heads, const std::vector<int32_t>& numbers,
                                 const PopulationNames& names) {
  std::vector<std::string> lines;
  if (!heads.shortened) return lines;
  lines.push_back("Heads shortened to fit the columns:");
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    const auto found = names.find(numbers[k]);
    // Lists only heads that differ from their names; populations without a name have nothing to
    // explain.
    if (found == names.end() || found->second.empty() || heads.heads[k] == found->second) continue;
    // Two columns wider than a head, so at least two blanks part the head from the number.
    lines.push_back("  " + alignLeft(heads.heads[k], headWidth + 2) + std::to_string(numbers[k]) + " " +
                    found->second);
  }
  return lines;
}

// A pair tested whose individuals have fewer distinct arrangements than
// the permutations asked for, and so a smallest p-value possible above 1 / (1 + permutations).
struct FewArrangements {
  std::string pair;  // "NAME and NAME"
  int64_t arrangements = 0;
  int64_t permutations = 0;
  std::string smallest;  // 1 / arrangements, printed
};

std::vector<FewArrangements> fewArrangements(const PairwiseReport& report) {
  std::vector<FewArrangements> found;
  for (const PairOutcome& pair : report.result.pairs) {
    if (!tested(pair)) continue;
    // Uses the pair's own permutation count, the one its p-value rests on, not the count in the
    // report.
    const int64_t arrangements = distinctArrangements(pair.firstSize, pair.secondSize, pair.test.permutations);
    // With 20 arrangements and 999 permutations the pair is listed, its smallest p-value printed
    // as 0.05. An equal count is not listed.
    if (arrangements >= pair.test.permutations) continue;
    found.push_back({populationLabel(pair.first, report.populationNames) + " and " +
                         populationLabel(pair.second, report.populationNames),
                     arrangements, pair.test.permutations,
                     formatNumber("%.4g", 1.0 / static_cast<double>(arrangements))});
  }
  return found;
}

// Returns the lines beneath the matrix on the pairs of fewArrangements().
std::vector<std::string> arrangementLines(const PairwiseReport& report) {
  const std::vector<FewArrangements> pairs = fewArrangements(report);
  std::vector<std::string> lines;
  if (pairs.empty()) return lines;
  lines.push_back("Fewer distinct arrangements of their individuals than the " + std::to_string(report.permutations) +
                  " permutations:");
  for (const FewArrangements& pair : pairs) {
    const std::string figures =
        std::to_string(pair.arrangements) + " arrangements, smallest p-value possible " + pair.smallest;
    // Long names: the figures on a line of their own, so that the text keeps to 80 columns.
    if (characterCount(pair.pair) + figures.size() + 4 <= 80) {
      lines.push_back("  " + pair.pair + ": " + figures);
    } else {
      lines.push_back("  " + pair.pair + ":");
      lines.push_back("      " + figures);
    }
  }
  return lines;
}

}  // namespace

std::vector<double> adjustedPValues(const PairwiseReport& report) {
  std::vector<double> pValues;
  pValues.reserve(report.result.pairs.size());
  // An untested pair keeps its place as NaN instead of being skipped; otherwise the callers'
  // indexes would point at the wrong pairs.
  for (const PairOutcome& pair : report.result.pairs) pValues.push_back(tested(pair) ? pair.test.pValue : NAN);
  return adjustPValues(pValues, report.adjustment);
}

// Depends on the number of permutations alone, so all p-values of a matrix show the same number of
// decimals.
std::string pValueFormat(int64_t permutations) { return decimalsFormat(pValueDecimals(permutations, 6)); }

std::string adjustmentSentence(const PairwiseReport& report) {
  if (report.permutations <= 0) return {};
  if (report.adjustment == PValueAdjustment::none) return "The p-values are not adjusted for multiple tests.";
  // Must count by the same rule that puts NaN into adjustedPValues(), or the sentence would name
  // another family size than the adjustment used.
  const auto family = std::count_if(report.result.pairs.begin(), report.result.pairs.end(), tested);
  return "The p-values are adjusted for the " + std::to_string(family) +
         (family == 1 ? " pair tested (" : " pairs tested (") + adjustmentTitle(report.adjustment) + ").";
}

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
  // The heading and notes are already in the text; only the matrix and what stands beneath it are
  // left out.
  if (populationCount < 2) {
    text += "There are no pairs of populations with individuals.\n";
    return text;
  }

  // Cell (i, j) of the matrix, by places in result.populations: the pair's index.
  std::map<std::pair<std::size_t, std::size_t>, std::size_t> cell;
  std::map<int32_t, std::size_t> placeOf;
  for (std::size_t i = 0; i < populationCount; ++i) placeOf[result.populations[i]] = i;
  for (std::size_t k = 0; k < result.pairs.size(); ++k) {
    // Each pair is stored once, under (place of first, place of second). The lookups below put the
    // smaller place first, so a pair must name its populations in the order of result.populations.
    // Its numbers must also occur there, since placeOf[] gives place 0 for an unknown one.
    cell[{placeOf[result.pairs[k].first], placeOf[result.pairs[k].second]}] = k;
  }
  const std::string format = pValueFormat(report.permutations);
  const std::vector<double> adjusted = adjustedPValues(report);
  const MatrixHeads heads = headsOf(result.populations, report.populationNames);

  if (report.permutations > 0) {
    text += "Phi_PT below the diagonal, p-values above (" + std::to_string(report.permutations) +
            " permutations per pair, seed " + std::to_string(report.seed) + ")\n";
    text += adjustmentSentence(report) + "\n";
  } else {
    text += "Phi_PT below the diagonal (no permutations, so no p-values)\n";
  }
  // Ten populations give a block with columns 0 to 7 and one with columns 8 and 9.
  for (std::size_t first = 0; first < populationCount; first += columnsPerBlock) {
    const std::size_t end = std::min(populationCount, first + columnsPerBlock);
    text += '\n';
    text.append(labelWidth, ' ');
    for (std::size_t j = first; j < end; ++j) text += alignRight(heads.heads[j], cellWidth);
    text += "\n";
    // Every block repeats all rows with their labels, so it can be read without the one above.
    for (std::size_t i = 0; i < populationCount; ++i) {
      text += heads.named ? alignLeft(heads.heads[i], labelWidth) : alignRight(heads.heads[i], labelWidth);
      for (std::size_t j = first; j < end; ++j) {
        // Remains on the diagonal and wherever no pair was stored, unlike "NA", which stands for a
        // pair without a value.
        std::string value = "-";
        if (i > j) {
          // Below the diagonal the row has the larger place, so the key is turned round to reach
          // the same pair as its mirror cell.
          const auto found = cell.find({j, i});
          if (found != cell.end()) value = formatNumberOr("%.4f", result.pairs[found->second].phiPT, "NA");
        } else if (i < j) {
          const auto found = cell.find({i, j});
          if (found != cell.end()) value = formatNumberOr(format.c_str(), adjusted[found->second], "NA");
        }
        text += alignRight(value, cellWidth);
      }
      text += "\n";
    }
  }
  // Every NA of the matrix is explained beneath it.
  std::string below;
  if (std::any_of(result.pairs.begin(), result.pairs.end(), [](const PairOutcome& pair) { return std::isnan(pair.phiPT); })) {
    below += "NA: undefined (no degrees of freedom within the two populations), so not tested.\n";
  }
  if (report.permutations <= 0) below += "NA above the diagonal: no permutations were asked for, so no p-values.\n";
  for (const std::string& line : headKey(heads, result.populations, report.populationNames)) below += line + "\n";
  for (const std::string& line : arrangementLines(report)) below += line + "\n";
  if (!below.empty()) text += "\n" + below;
  return text;
}

std::string formatPairwiseCsv(const PairwiseReport& report) {
  std::string text = "population_1,name_1,population_2,name_2,phi_pt,p_value,p_adjusted,permutations\n";
  const std::vector<double> adjusted = adjustedPValues(report);
  // Gives the full name, not the shortened head, and an empty cell for a population without one.
  auto nameOf = [&](int32_t number) {
    const auto found = report.populationNames.find(number);
    return found == report.populationNames.end() ? std::string() : csvCell(found->second);
  };
  for (std::size_t k = 0; k < report.result.pairs.size(); ++k) {
    const PairOutcome& pair = report.result.pairs[k];
    // Carries the p-value both as tested and as adjusted. The last column is the pair's own count,
    // so 0 there tells an untested pair.
    text += std::to_string(pair.first) + "," + nameOf(pair.first) + "," + std::to_string(pair.second) + "," +
            nameOf(pair.second) + "," + csvNumber(pair.phiPT) + "," + csvNumber(tested(pair) ? pair.test.pValue : NAN) +
            "," + csvNumber(adjusted[k]) + "," + std::to_string(pair.test.permutations) + "\n";
  }
  return text;
}

std::vector<std::string> sideLines(const PairwiseReport& report) {
  std::vector<std::string> lines = report.notes;
  if (!report.cloneCorrection.empty()) lines.push_back(report.cloneCorrection);
  if (!report.distanceCorrection.empty()) lines.push_back(report.distanceCorrection);
  // The same selection as beneath the matrix, so CSV users are told of the same pairs.
  for (const FewArrangements& pair : fewArrangements(report)) {
    lines.push_back("Note: " + pair.pair + " have " + std::to_string(pair.arrangements) +
                    " distinct arrangements of their individuals, fewer than the " +
                    std::to_string(pair.permutations) + " permutations; the smallest p-value possible is " +
                    pair.smallest + ".");
  }
  return lines;
}

}  // namespace velmora::amova
