// SPDX-License-Identifier: GPL-3.0-or-later
// The text of an analysis of diversity.
#include "analysis/diversity/diversity_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "analysis/report_text.h"
#include "runfiles/population_names.h"

namespace velmora::diversity {

namespace {

using amova::alignLeft;
using amova::alignRight;
using amova::characterCount;
using amova::counted;
using amova::decimalsFormat;
using amova::firstCharacters;
using amova::pValueDecimals;

// The limit for names in most per-group tables; clonesText asks for two columns less because its
// figures need more room.
constexpr std::size_t largestNameWidth = 12;
constexpr std::size_t numberWidth = 7;  // "Region" or a group number, and a blank

// Returns `value` with printf `format`, or "NA" when it is not finite.
std::string number(const char* format, double value) { return amova::formatNumberOr(format, value, "NA"); }

// Returns a distance: "Inf" when infinite, "NA" when undefined.
std::string distanceText(double value) {
  // Infinity must be caught before number(), which would turn it into NA; a reader could then not
  // tell groups that share no allele from groups that cannot be compared.
  if (std::isinf(value)) return value > 0 ? "Inf" : "-Inf";
  return number("%.4f", value);
}

// The columns every per-group table starts with: the number and, with labels, the name.
class GroupColumns {
 public:
  // The names take at most `largestName` columns.
  explicit GroupColumns(const DiversityReport& report, std::size_t largestName = largestNameWidth)
      : m_report(report) {
    // The column is as wide as the longest name, counted in characters and not in bytes, up to the
    // limit. Names of 5 and 18 characters give 12 with the default limit. When every name is empty
    // the width stays 0 and the tables have no name column.
    for (const std::string& name : report.groupNames) m_nameWidth = std::max(m_nameWidth, characterCount(name));
    m_nameWidth = std::min(m_nameWidth, largestName);
  }

  // header, cells and label must come out equally wide or the figures shift: 7 characters for the
  // number and, when there are names, m_nameWidth + 1 more. Here the blank after the name is part
  // of the alignment width; name() appends it instead.
  std::string header() const {
    const std::string title = m_report.settings.groupBy == GroupBy::region ? "Region" : "Pop";
    return alignLeft(title, numberWidth) + (m_nameWidth > 0 ? alignLeft("Name", m_nameWidth + 1) : "");
  }
  std::string cells(std::size_t g) const {
    return alignLeft(std::to_string(m_report.counts.groups[g]), numberWidth) + name(m_report.groupNames[g]);
  }
  // For the rows of means and totals: the text stands in the number's column, and the empty name
  // fills its column with blanks, so the figures still line up.
  std::string label(const std::string& text) const { return alignLeft(text, numberWidth) + name(""); }

 private:
  // Returns `text` cut to the names' width, at a character's boundary, padded to it and a blank.
  std::string name(const std::string& text) const {
    // The cut comes before the padding, so a long name cannot push the figures to the right. With
    // no name column nothing is returned, not even the blank.
    return m_nameWidth > 0 ? alignLeft(firstCharacters(text, m_nameWidth), m_nameWidth) + " " : "";
  }

  // A reference, not a copy: the report must outlive this object. The text functions keep it as a
  // local variable while they hold the report.
  const DiversityReport& m_report;
  std::size_t m_nameWidth = 0;
};

// Returns `cells` right-aligned in `widths`.
std::string columns(const std::vector<std::string>& cells, const std::vector<std::size_t>& widths) {
  // The cells decide how many columns are written, so `widths` needs at least as many entries;
  // this is not checked. Each table passes the same widths for its header and its rows.
  std::string line;
  for (std::size_t c = 0; c < cells.size(); ++c) line += alignRight(cells[c], widths[c]);
  return line;
}

// Returns `paragraph` in lines of at most 80 characters (a longer word stands alone), each ending in LF.
std::string wrapped(const std::string& paragraph) {
  // Fills each line with words until the next would not fit. The line's length is kept in
  // characters beside the string, because line.size() would count bytes and break lines with
  // accented names too early.
  constexpr std::size_t width = 80;
  std::string text, line;
  std::size_t lineCharacters = 0;
  for (std::size_t at = 0; at < paragraph.size();) {
    std::size_t end = paragraph.find(' ', at);
    if (end == std::string::npos) end = paragraph.size();
    const std::string word = paragraph.substr(at, end - at);
    // Steps over the blank. After the last word this is past the end of the paragraph, which ends
    // the loop. A run of blanks gives empty words, skipped below, so it shrinks to a single blank.
    at = end + 1;
    if (word.empty()) continue;
    const std::size_t wordCharacters = characterCount(word);
    // The 1 is the blank before the word: a line of 76 characters takes a word of 3 (76 + 1 + 3 =
    // 80), while one of 4 starts a new line. An empty line takes a word of any length, so a long
    // one leaves no blank line before it.
    if (!line.empty() && lineCharacters + 1 + wordCharacters > width) {
      text += line + "\n";
      line.clear();
      lineCharacters = 0;
    }
    line += (line.empty() ? "" : " ") + word;
    lineCharacters += (lineCharacters == 0 ? 0 : 1) + wordCharacters;
  }
  // The last line is still unwritten when the loop ends. An empty paragraph therefore gives a
  // single LF, that is, a blank line.
  return text + line + "\n";
}

// Returns the explanations, each a paragraph of its own, or "" when there are none.
std::string explanations(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += wrapped(line);
  return text;
}


// Decides whether a section explains the NA of empty groups; one such group is enough, and the
// line is then printed once, however many there are.
bool anyEmptyGroup(const DiversityReport& report) {
  for (std::size_t g = 0; g < report.counts.groupCount(); ++g) {
    if (!report.counts.hasIndividuals(g)) return true;
  }
  return false;
}

std::string emptyGroupLine(const DiversityReport& report) {
  return "NA: no individuals (the " + std::string(groupWord(report)) +
         " has none in the data file, or the missing-data filter left them all out).";
}

// States the data, the settings and the formulas the later sections rely on, so those can use b,
// p, q and SE without defining them all again.
std::string headText(const DiversityReport& report) {
  const DiversitySettings& s = report.settings;
  const std::string word = groupWord(report);
  std::string text = "Genetic diversity and differentiation of dominant markers\n";
  text += "Data file: " + report.dataFilePath + (report.twoLevelAnalysis ? " (two levels)\n" : " (three levels)\n");
  text += "Individuals: " + std::to_string(report.keptIndividuals) + " in " +
          counted(report.populationCount, "population", "populations");
  if (!report.twoLevelAnalysis) text += " of " + counted(report.regionCount, "region", "regions");
  text += "; loci: " + std::to_string(report.keptMarkers) + "\n";
  // Without a missing-value code no state can be unscored, so the counts of what was kept and the
  // remark on N are given only when the filter ran.
  if (report.filtered) {
    text += wrapped("The missing-data filter kept " + std::to_string(report.keptMarkers) + " of " +
            counted(report.fileMarkers, "locus", "loci") +
            " and " + std::to_string(report.keptIndividuals) + " of " +
            counted(report.fileIndividuals, "individual", "individuals"));
    text += wrapped(report.missingSummary);
    text += wrapped("A state not scored leaves its individual out at that locus (N counts the scored).");
  } else {
    text += wrapped("No missing-value code: every state is scored, and the missing-data filter did not run.");
  }
  text += "Tables per " + word + (s.groupBy == GroupBy::region ? " (the individuals grouped by region)\n" : "\n");
  // The same b gives different frequencies under the two models. For b = 0.75, diploid gives q =
  // sqrt(0.25) = 0.5 and p = 0.5; haploid gives p = 0.75 and q = 0.25.
  if (s.ploidy == Ploidy::diploid) {
    text += "Ploidy: diploid, in Hardy-Weinberg equilibrium: q = sqrt(1 - b), p = 1 - q\n";
  } else {
    text += "Ploidy: haploid: p = b, q = 1 - b\n";
  }
  text += wrapped("(b: the share of the " + word + "'s individuals scored at a locus that have the band)");
  text += wrapped("Means over the loci scored in the " + word + "; SE = sample SD / sqrt(loci).");
  text += s.polymorphism == PolymorphismRule::anyVariation
              ? "Polymorphic: a locus with 0 < b < 1.\n"
              : "Polymorphic: a locus with 0.05 <= p <= 0.95 (decided on the counts).\n";
  // Printed whatever the ploidy is, because this estimator is described as diploid even when the
  // lines above say haploid.
  text += wrapped("Lynch & Milligan (1994): diploid in Hardy-Weinberg equilibrium, over the loci where every " +
                  word + " has at least " + counted(s.lmMinAbsent, "individual", "individuals") + " without the band.");
  // The legend gets the numbers of all groups but names only for those that have one; a group with
  // an empty name gets no entry in the map.
  std::vector<int32_t> numbers;
  amova::PopulationNames names;
  for (std::size_t g = 0; g < report.counts.groupCount(); ++g) {
    numbers.push_back(report.counts.groups[g]);
    if (!report.groupNames[g].empty()) names[report.counts.groups[g]] = report.groupNames[g];
  }
  for (std::string line : amova::populationLegend(numbers, names)) {
    // Puts 12 characters in place of the line's first 12, so what follows keeps its column; a
    // change of the legend's heading width must be repeated here. The line is a copy, so it can be
    // edited in the loop.
    if (s.groupBy == GroupBy::region) line.replace(0, 12, "Regions:    ");
    text += line + "\n";
  }
  for (const std::string& note : report.notes) text += wrapped(note);
  return text;
}

std::string bandsText(const DiversityReport& report) {
  const GroupColumns group(report);
  const std::vector<std::size_t> widths = {6, 7, 9, 9, 10, 10};
  std::string text = "\nBand patterns\n\n";
  text += group.header() + columns({"N", "Bands", "Bands5%", "Private", "LComm25%", "LComm50%"}, widths) + "\n";
  for (std::size_t g = 0; g < report.counts.groupCount(); ++g) {
    const BandsRow& row = report.bands[g];
    const bool has = report.counts.hasIndividuals(g);
    // Counts are integers and cannot hold an undefined value, so NA has to be chosen from the
    // group's individuals. N itself is printed as 0, which shows the reason for the NA beside it.
    auto cell = [&](int32_t value) { return has ? std::to_string(value) : std::string("NA"); };
    text += group.cells(g) +
            columns({std::to_string(report.counts.individuals[g]), cell(row.bands), cell(row.bandsFivePercent),
                     cell(row.privateBands), cell(row.locallyCommon25), cell(row.locallyCommon50)},
                    widths) +
            "\n";
  }
  const std::string word = groupWord(report);
  text += wrapped("Bands: loci with b > 0; Bands5%: with b >= 0.05; Private: b > 0 here and 0 in every other " +
                  word + "; LComm25%, LComm50%: b >= 0.05 here and b > 0 in at most 25 % or 50 % of the " + word +
                  "s scored at the locus.");
  if (anyEmptyGroup(report)) text += wrapped(emptyGroupLine(report));
  return text;
}

// Prints the figures as two tables under one another, both with the groups in the same order and
// the row of means last, and collects on the way which kinds of NA occurred, so that only those
// are explained.
std::string diversityText(const DiversityReport& report) {
  const GroupColumns group(report);
  const DiversityTable& table = report.diversity;
  const std::string word = groupWord(report);
  // The figures are split to stay within 80 columns. The first table takes 7 + 13 + 57 = 77
  // characters with names of full width; the 39 of the second would bring a single table to 116.
  const std::vector<std::size_t> first = {6, 6, 8, 7, 8, 7, 8, 7};
  const std::vector<std::size_t> second = {8, 7, 8, 7, 9};
  // N and the number of loci arrive as text because their format differs: whole numbers for a
  // group, one decimal in the row of means.
  auto firstCells = [](const DiversityRow& row, const std::string& n, const std::string& loci) {
    return std::vector<std::string>{n,
                                    loci,
                                    number("%.4f", row.alleles.mean),
                                    number("%.4f", row.alleles.se),
                                    number("%.4f", row.effectiveAlleles.mean),
                                    number("%.4f", row.effectiveAlleles.se),
                                    number("%.4f", row.shannon.mean),
                                    number("%.4f", row.shannon.se)};
  };
  auto secondCells = [](const DiversityRow& row) {
    return std::vector<std::string>{number("%.4f", row.heterozygosity.mean), number("%.4f", row.heterozygosity.se),
                                    number("%.4f", row.unbiased.mean), number("%.4f", row.unbiased.se),
                                    number("%.2f", row.percentPolymorphic)};
  };
  std::string text = "\nDiversity within " + word + "s\n\n";
  text += group.header() + columns({"N", "Loci", "Na", "SE", "Ne", "SE", "I", "SE"}, first) + "\n";
  // One flag per cause of NA. They count groups with individuals only, since an empty group's NA
  // are explained by emptyGroupLine and would otherwise get a second, misleading reason.
  bool noLocus = false, oneLocus = false, noUnbiased = false;
  for (std::size_t g = 0; g < report.counts.groupCount(); ++g) {
    const DiversityRow& row = table.rows[g];
    const bool has = report.counts.hasIndividuals(g);
    noLocus = noLocus || (has && row.loci == 0);
    oneLocus = oneLocus || (has && row.loci == 1);
    // Loci are scored but none gives an unbiased value: h has a number and uh alone is NA. Without
    // loci > 0 this would also cover the case of noLocus.
    noUnbiased = noUnbiased || (has && row.loci > 0 && row.unbiasedLoci == 0);
    // The number of loci is switched to NA by hand, because a count of 0 would print as 0. The
    // other figures become NA through number() when they are not finite.
    text += group.cells(g) +
            columns(firstCells(row, std::to_string(report.counts.individuals[g]), has ? number("%.0f", row.loci) : "NA"),
                    first) +
            "\n";
  }
  text += group.label("Mean") +
          columns(firstCells(table.mean, number("%.1f", table.mean.individuals), number("%.1f", table.mean.loci)),
                  first) +
          "\n\n";
  text += group.header() + columns({"h", "SE", "uh", "SE", "%P"}, second) + "\n";
  for (std::size_t g = 0; g < report.counts.groupCount(); ++g) {
    text += group.cells(g) + columns(secondCells(table.rows[g]), second) + "\n";
  }
  text += group.label("Mean") + columns(secondCells(table.mean), second) + "\n";
  // At a locus with b = 1, Na is 1 + 0 = 1; with b = 0.5 it is 1 + 1 = 2. For p = q = 0.5, Ne =
  // 1/0.5 = 2 and h = 0.5. With N = 10, uh is 20/19 h for diploids and 10/9 h for haploids.
  text += wrapped("Na = [b > 0] + [0 < b < 1] (a locus without the band counts 0); Ne = 1/(p^2 + q^2); "
                  "I = -(p ln p + q ln q); h = 1 - p^2 - q^2; uh = " +
                  std::string(report.settings.ploidy == Ploidy::diploid ? "2N/(2N - 1) h" : "N/(N - 1) h") +
                  "; %P: polymorphic loci. Mean: over the " + word + "s with individuals, SE over them.");
  std::vector<std::string> lines;
  if (anyEmptyGroup(report)) lines.push_back(emptyGroupLine(report));
  if (noLocus) lines.push_back("NA: no locus scored in the " + word + ".");
  if (oneLocus) lines.push_back("NA in an SE column: a single locus scored, so no standard error.");
  // A defined mean with an undefined SE points to a single group with individuals. If the mean is
  // NaN too, this explanation would be wrong, hence the second test.
  if (std::isnan(table.mean.alleles.se) && !std::isnan(table.mean.alleles.mean)) {
    lines.push_back("NA in an SE of the mean: a single " + word + " with individuals.");
  }
  if (noUnbiased) lines.push_back("NA in uh: haploid uh needs two individuals scored at a locus; no locus has them.");
  if (report.settings.ploidy == Ploidy::haploid) {
    lines.push_back("Haploid uh leaves out of its mean the loci where one individual was scored.");
  }
  return text + explanations(lines);
}

std::string lociText(const DiversityReport& report) {
  const BandCounts& counts = report.counts;
  const std::string word = groupWord(report);
  const std::vector<std::size_t> widths = {7, 7, 8, 8, 8, 8, 8, 8, 8};
  std::string text = "\nLoci\n";
  // A row has two columns of 7 and seven of 8, 70 characters, and an LF; 72 bytes each therefore
  // cover the rows unless a number outgrows its column. Titles and notes may make the string grow
  // further.
  text.reserve(counts.groupCount() * static_cast<std::size_t>(counts.locusCount) * 72);
  bool unscored = false, singleHaploid = false;
  char buffer[160];
  for (std::size_t g = 0; g < counts.groupCount(); ++g) {
    std::string title = std::string(1, static_cast<char>(std::toupper(word[0]))) + word.substr(1) + " " +
                        std::to_string(counts.groups[g]);
    if (!report.groupNames[g].empty()) title += " " + report.groupNames[g];
    // An empty group gets one sentence in place of a table with NA in every row, so the NA
    // explained at the end come only from loci of groups that do have individuals.
    if (!counts.hasIndividuals(g)) {
      text += "\n" + wrapped(title + ": no individuals, every figure NA");
      continue;
    }
    text += "\n" + wrapped(title + ": " + counted(counts.individuals[g], "individual", "individuals"));
    text += columns({"Locus", "N", "b", "p", "q", "Ne", "I", "h", "uh"}, widths) + "\n";
    for (int32_t l = 0; l < counts.locusCount; ++l) {
      const LocusRow row = locusRow(counts, g, l, report.settings.ploidy);
      const int locus = report.locusNumbers[static_cast<std::size_t>(l)];
      // This case must be tested first: here every figure is NA, while the next branch prints six
      // figures and NA in uh alone.
      if (row.scored == 0) {
        unscored = true;
        // The three formats repeat the widths of the header, 7 twice and then 8, with %8s where NA
        // replaces a number. A change to `widths` has to be made in each of them.
        std::snprintf(buffer, sizeof buffer, "%7d%7d%8s%8s%8s%8s%8s%8s%8s\n", locus, 0, "NA", "NA", "NA", "NA", "NA",
                      "NA", "NA");
      } else if (std::isnan(row.diversity.unbiased)) {
        // N/(N - 1) divides by zero for one scored haploid. One scored diploid has two gene
        // copies, so 2N/(2N - 1) is 2 and uh is defined.
        singleHaploid = true;
        std::snprintf(buffer, sizeof buffer, "%7d%7d%8.4f%8.4f%8.4f%8.4f%8.4f%8.4f%8s\n", locus, row.scored,
                      row.frequencies.bandFrequency, row.frequencies.p, row.frequencies.q,
                      row.diversity.effectiveAlleles, row.diversity.shannon, row.diversity.heterozygosity, "NA");
      } else {
        std::snprintf(buffer, sizeof buffer, "%7d%7d%8.4f%8.4f%8.4f%8.4f%8.4f%8.4f%8.4f\n", locus, row.scored,
                      row.frequencies.bandFrequency, row.frequencies.p, row.frequencies.q,
                      row.diversity.effectiveAlleles, row.diversity.shannon, row.diversity.heterozygosity,
                      row.diversity.unbiased);
      }
      text += buffer;
    }
  }
  text += wrapped("Locus: the marker's number in the data file; N: individuals scored; b: their share with "
                  "the band.");
  std::vector<std::string> lines;
  if (unscored) lines.push_back("NA: no individual of the " + word + " was scored at the locus.");
  if (singleHaploid) lines.push_back("NA in uh: one haploid individual scored, and N/(N - 1) needs two.");
  return text + explanations(lines);
}

std::string differentiationText(const DiversityReport& report) {
  const std::string word = groupWord(report);
  const NeiDifferentiation& nei = report.nei;
  const LynchMilligan& lm = report.lynchMilligan;
  std::string text = "\nDifferentiation among " + word + "s\n\n";
  // The two methods need not use the same loci: Lynch and Milligan's takes only those with enough
  // individuals without the band in every group. Their figures are therefore given with separate
  // numbers of loci and are not directly comparable.
  text += "Nei (1973), over " + counted(nei.loci, "locus", "loci") +
          ":\n";
  text += "  Hs   " + alignRight(number("%.4f", nei.hs), 8) + "   mean over loci of the mean h within " + word + "s\n";
  text += "  Ht   " + alignRight(number("%.4f", nei.ht), 8) + "   mean over loci of 1 - pbar^2 - qbar^2\n";
  // With Hs = 0.20 and Ht = 0.25, Gst is 0.05/0.25 = 0.2, and the next line gives Nm = 0.5 *
  // 0.8/0.2 = 2.
  text += "  Gst  " + alignRight(number("%.4f", nei.gst), 8) + "   (Ht - Hs) / Ht\n";
  text += "  Nm   " + alignRight(number("%.4f", nei.nm), 8) + "   0.5 (1 - Gst) / Gst\n\n";
  text += "Lynch & Milligan (1994), over " + std::to_string(lm.loci.size()) + " of " +
          std::to_string(report.counts.locusCount) + " loci:\n";
  text += "  Hw   " + alignRight(number("%.4f", lm.values.hw), 8) + "   mean over " + word + "s of H_j\n";
  text += "  Hb   " + alignRight(number("%.4f", lm.values.hb), 8) + "   mean over pairs of H_jk\n";
  // This Ht is a sum, not Nei's Ht above. With Hw = 0.24 and Hb = 0.06 it is 0.30, and Fst is
  // 0.06/0.30 = 0.2.
  text += "  Ht   " + alignRight(number("%.4f", lm.values.ht), 8) + "   Hw + Hb\n";
  text += "  Fst  " + alignRight(number("%.4f", lm.values.fst), 8) + "   Hb / Ht\n";
  // Tests the permutations made, not those set, because the test is also left out when Fst is
  // undefined. The notes at the end tell the two cases apart.
  if (lm.test.permutations > 0) {
    // The decimals of p follow from the number of permutations. The format is kept in a variable
    // because c_str() points into it and must stay valid while number() reads it.
    const std::string pFormat = decimalsFormat(pValueDecimals(lm.test.permutations, 6));
    text += "  p    " + alignRight(number(pFormat.c_str(), lm.test.pValue), 8) + "   " +
            counted(lm.test.permutations, "permutation", "permutations") + " of individuals among " + word +
            "s, seed " + std::to_string(report.settings.seed) + "\n";
  } else {
    // The blanks place NA so that it ends in the same column as the 8-character figures above.
    text += "  p          NA   not tested\n";
  }
  std::vector<std::string> lines;
  // The causes go from the broadest to the narrowest, and only the first that holds is printed.
  // Gst must come before Nm: an undefined Gst makes Nm undefined as well, and the note on Nm would
  // then give the wrong reason.
  if (nei.loci == 0) {
    lines.push_back("NA: no locus is scored.");
  } else if (std::isnan(nei.gst)) {
    lines.push_back("NA in Gst and Nm: Ht is 0 (no locus varies).");
  } else if (std::isnan(nei.nm)) {
    lines.push_back("NA in Nm: Gst is below 1e-12 (the frequencies do not differ), so Nm is not finite.");
  }
  // Again the first cause wins: without loci all the figures are missing, with fewer than two
  // groups Hw can still exist, and only then can an undefined Fst be put down to Ht = 0.
  if (lm.loci.empty()) {
    lines.push_back("NA in the Lynch & Milligan figures: no locus has at least " +
                    counted(lm.minAbsent, "individual", "individuals") + " without the band in every " + word +
                    "; a smaller K (--lm-min-absent) takes more loci.");
  } else if (lm.groupsWithIndividuals < 2) {
    lines.push_back("NA in Hb, Ht and Fst: they need two " + word + "s with individuals.");
  } else if (std::isnan(lm.values.fst)) {
    lines.push_back("NA in Fst: Ht is 0.");
  }
  if (lm.test.permutations == 0) {
    lines.push_back(report.settings.permutations == 0 ? "p is NA: no permutations were asked for."
                                                      : "p is NA: Fst is undefined, so it was not tested.");
  }
  return text + explanations(lines);
}

std::string distancesText(const DiversityReport& report) {
  const std::string word = groupWord(report);
  std::string text = "\nNei's distances between " + word + "s\n";
  std::vector<int32_t> numbers;
  // Maps a group's index to its row in the matrices, which leave out groups without individuals.
  // If the second of three groups is empty, the result is {0, 0, 1}: the middle 0 is a mere
  // filler, so report.distances must hold no pair with an empty group.
  std::vector<std::size_t> indexOf(report.counts.groupCount(), 0);
  for (std::size_t g = 0; g < report.counts.groupCount(); ++g) {
    if (!report.counts.hasIndividuals(g)) continue;
    indexOf[g] = numbers.size();
    numbers.push_back(report.counts.groups[g]);
  }
  // With fewer than two groups there is nothing to compare, and a sentence replaces the matrices
  // and their notes.
  if (numbers.size() < 2) return text + "\nThere are no pairs of " + word + "s with individuals.\n";
  const std::size_t count = numbers.size();
  std::vector<const NeiDistance*> cell(count * count, nullptr);
  // Fills the cells above the diagonal, so first must come before second in each pair. The lambda
  // below dereferences these cells without a test, so every pair of groups with individuals must
  // be there. With 3 groups, the pair of rows 0 and 2 goes to cell 0 * 3 + 2 = 2.
  for (const NeiDistance& pair : report.distances) cell[indexOf[pair.first] * count + indexOf[pair.second]] = &pair;
  constexpr std::size_t labelWidth = 8, cellWidth = 9, perBlock = 8;
  // Prints a square matrix; `above` and `below` turn a pair into the text for either side of the
  // diagonal. They are auto parameters because each lambda passed in has a type of its own.
  auto matrix = [&](const std::string& title, auto above, auto below) {
    std::string out = "\n" + title + "\n";
    // Eight columns of 9 after a label of 8 make 80 characters, so wider matrices are cut into
    // blocks. Ten groups give one block with columns 1 to 8 and one with 9 and 10, each with all
    // ten rows.
    for (std::size_t first = 0; first < count; first += perBlock) {
      const std::size_t end = std::min(count, first + perBlock);
      out += "\n" + std::string(labelWidth, ' ');
      for (std::size_t j = first; j < end; ++j) out += alignRight(std::to_string(numbers[j]), cellWidth);
      out += "\n";
      for (std::size_t i = 0; i < count; ++i) {
        out += alignRight(std::to_string(numbers[i]), labelWidth);
        for (std::size_t j = first; j < end; ++j) {
          std::string value = "-";
          if (i < j) value = above(*cell[i * count + j]);
          // Below the diagonal the indices are swapped, because each pair is stored once, above
          // it. Both halves thus read the same NeiDistance, and the diagonal keeps its dash.
          if (i > j) value = below(*cell[j * count + i]);
          out += alignRight(value, cellWidth);
        }
        // Removes the padding left by empty cells at the end of the row, as the 1978 matrix has
        // above its diagonal. The search stops at the row's last visible character, at the latest
        // its label, so earlier rows are untouched.
        out.erase(out.find_last_not_of(' ') + 1);
        out += "\n";
      }
    }
    return out;
  };
  text += matrix(
      "Nei (1972): identity I above the diagonal, distance D = -ln I below",
      [](const NeiDistance& d) { return number("%.4f", d.identity); },
      [](const NeiDistance& d) { return distanceText(d.distance1972); });
  // The half above the diagonal is left empty, since the identity shown in the first matrix
  // belongs to the 1972 distance.
  text += matrix(
      "Nei (1978): unbiased distance below the diagonal", [](const NeiDistance&) { return std::string(); },
      [](const NeiDistance& d) { return distanceText(d.distance1978); });
  text += wrapped("Over the loci scored in both " + word + "s; a negative unbiased distance is printed as it is.");
  // The notes are chosen from the pairs, not from the printed text. gap1978 tells why a 1978
  // distance is missing; infinite distances are found by value, as an identity of 0 gives -ln 0.
  bool noCommon = false, infinite = false, single = false, notPositive = false;
  for (const NeiDistance& d : report.distances) {
    noCommon = noCommon || d.gap1978 == DistanceGap::noCommonLocus;
    infinite = infinite || std::isinf(d.distance1972) || std::isinf(d.distance1978);
    single = single || d.gap1978 == DistanceGap::singleIndividual;
    notPositive = notPositive || d.gap1978 == DistanceGap::notPositive;
  }
  std::vector<std::string> lines;
  if (noCommon) lines.push_back("NA: the two " + word + "s share no scored locus.");
  if (infinite) lines.push_back("Inf: J_XY = 0, the two " + word + "s share no allele at any locus.");
  if (single) {
    lines.push_back("NA in Nei (1978): a " + word +
                    " has one haploid individual scored at a shared locus, and (n J - 1)/(n - 1) needs two.");
  }
  if (notPositive) lines.push_back("NA in Nei (1978): the mean unbiased identity of a " + word + " is not positive.");
  return text + explanations(lines);
}

std::string clonesText(const DiversityReport& report) {
  // The figures take 62 characters here, so names are cut to 10: 7 + 11 + 62 = 80. The usual 12
  // would make lines of 82.
  const GroupColumns group(report, largestNameWidth - 2);
  const CloneTable& table = report.clones;
  const std::string word = groupWord(report);
  const std::vector<std::size_t> widths = {6, 6, 7, 7, 7, 9, 7, 7, 6};
  // N and MLG are integers and never print as NA, not even for an empty group; the other columns
  // do when they are not finite.
  auto cells = [](const CloneRow& row) {
    return std::vector<std::string>{std::to_string(row.individuals),   std::to_string(row.genotypes),
                                    number("%.2f", row.expectedGenotypes), number("%.2f", row.expectedSe),
                                    number("%.4f", row.shannon),        number("%.2f", row.stoddartTaylor),
                                    number("%.4f", row.simpson),        number("%.4f", row.simpsonCorrected),
                                    number("%.3f", row.evenness)};
  };
  std::string text = "\nMultilocus genotypes (MLG: the fingerprints)\n\n";
  text += group.header() + columns({"N", "MLG", "eMLG", "SE", "H", "G", "lambda", "lam_c", "E5"}, widths) + "\n";
  bool single = false, oneGenotype = false;
  for (std::size_t g = 0; g < report.counts.groupCount(); ++g) {
    const CloneRow& row = table.rows[g];
    single = single || row.individuals == 1;
    // An empty group has no genotypes to speak of and is explained by emptyGroupLine, so it must
    // not bring up the note on a single MLG.
    oneGenotype = oneGenotype || (row.individuals > 0 && row.genotypes == 1);
    text += group.cells(g) + columns(cells(row), widths) + "\n";
  }
  // The total comes from its own row in the table and is not summed here: a genotype found in two
  // groups is still one genotype, so MLG counts do not simply add up.
  text += group.label("Total") + columns(cells(table.total), widths) + "\n";
  single = single || table.total.individuals == 1;
  oneGenotype = oneGenotype || table.total.genotypes == 1;
  // Four individuals with two MLGs of two each have p = 0.5 twice: H = ln 2 = 0.6931, G = 1/0.5 =
  // 2, lambda = 0.5, lam_c = 4/3 * 0.5 = 0.6667 and E5 = (2 - 1)/(2 - 1) = 1, the value of equally
  // common genotypes.
  text += wrapped("eMLG: MLGs expected in " + std::to_string(table.rarefiedTo) + " individuals (the smallest " +
                  word + ", at least 10; Hurlbert rarefaction, SE of Heck et al. 1975); a " + word +
                  " of no more reports its MLG count. H = -sum p ln p; G = 1/sum p^2; lambda = 1 - sum p^2; "
                  "lam_c = N/(N - 1) lambda; E5 = (G - 1)/(e^H - 1).");
  std::vector<std::string> lines;
  if (anyEmptyGroup(report)) lines.push_back(emptyGroupLine(report));
  if (single) lines.push_back("NA in lam_c: one individual, and N/(N - 1) needs two.");
  if (oneGenotype) lines.push_back("NA in E5: a single MLG, so e^H - 1 is 0.");
  return text + explanations(lines);
}

}  // namespace

// The one place that picks the word for a group, in the texts and in the CSV headers. Callers add
// "s" for the plural, so a new word must form its plural that way and suit a column name.
const char* groupWord(const DiversityReport& report) {
  return report.settings.groupBy == GroupBy::region ? "region" : "population";
}

// Each section after the head starts with an LF and ends its last line with one, so a blank line
// separates them whatever their order. The loci come last, with a row for each locus in each group
// that has individuals.
std::string formatDiversityReport(const DiversityReport& report) {
  return headText(report) + bandsText(report) + diversityText(report) + differentiationText(report) +
         distancesText(report) + clonesText(report) + lociText(report);
}

}  // namespace velmora::diversity
