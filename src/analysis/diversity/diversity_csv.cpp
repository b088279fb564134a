// SPDX-License-Identifier: GPL-3.0-or-later
// The CSV tables of an analysis of diversity.
#include "analysis/diversity/diversity_csv.h"

#include <cmath>

#include "analysis/report_text.h"
#include "base/delimited_reader.h"

namespace velmora::diversity {

namespace {

using amova::csvNumber;

// Appends "," and `cell` to `line` (one append each, which GCC 12's -Wrestrict does not misread).
void add(std::string& line, const std::string& cell) {
  // The comma goes in front of the cell, so `line` must already hold its first cell: called on an
  // empty string, this would leave an empty cell at the start of the row.
  line += ',';
  line += cell;
}

// Returns a distance for CSV: NA when undefined, Inf when infinite.
std::string distance(double value) {
  // Infinity is settled here by its sign, so csvNumber is left with finite values and NaN. Of the
  // tables here only the two distance columns of distancesCsv come through this function; the
  // identity beside them goes straight to csvNumber.
  if (std::isinf(value)) return value > 0 ? "Inf" : "-Inf";
  return csvNumber(value);
}

// Returns "NUMBER,NAME" of group `g`.
std::string groupCells(const DiversityReport& report, std::size_t g) {
  // Quoted as every CSV table of the analyses quotes a name.
  return std::to_string(report.counts.groups[g]) + "," + csvCell(report.groupNames[g]);
}

// Writes one row per group, in the order of the groups in the counts. The index g is shared by
// report.counts, groupNames and bands, so these must stay parallel.
std::string bandsCsv(const DiversityReport& report) {
  const std::string word = groupWord(report);
  std::string text = word + ",name,individuals,bands,bands_5,private_bands,lcomm_25,lcomm_50\n";
  for (std::size_t g = 0; g < report.counts.groupCount(); ++g) {
    text += groupCells(report, g) + "," + std::to_string(report.counts.individuals[g]);
    // A group without individuals keeps its row. The five NA stand for the five band columns,
    // which brings the row to the eight cells of the header; a new column needs a name in the
    // header, an NA here and a value in the loop below.
    if (!report.counts.hasIndividuals(g)) {
      text += ",NA,NA,NA,NA,NA\n";
      continue;
    }
    const BandsRow& row = report.bands[g];
    // The order of this list is the order of the last five header columns; nothing else ties a
    // value to its name.
    for (int32_t value : {row.bands, row.bandsFivePercent, row.privateBands, row.locallyCommon25,
                          row.locallyCommon50}) {
      add(text, std::to_string(value));
    }
    text += '\n';
  }
  return text;
}

// Returns the cells from `loci` on of a diversity row.
std::string diversityCells(const DiversityRow& row) {
  // The loci count passes through csvNumber and not std::to_string because the row of means uses
  // this function too, and a mean number of loci can have decimals. The result has 12 cells: loci,
  // five pairs of mean and SE, and the percentage.
  std::string text = csvNumber(row.loci);
  for (const Estimate* e :
       {&row.alleles, &row.effectiveAlleles, &row.shannon, &row.heterozygosity, &row.unbiased}) {
    add(text, csvNumber(e->mean));
    add(text, csvNumber(e->se));
  }
  add(text, csvNumber(row.percentPolymorphic));
  return text;
}

std::string diversityCsv(const DiversityReport& report) {
  // groupWord returns a C string, so it is made a std::string before the literal is added; two C
  // strings cannot be joined with +.
  std::string text = std::string(groupWord(report)) +
                     ",name,individuals,loci,na,na_se,ne,ne_se,i,i_se,h,h_se,uh,uh_se,percent_polymorphic\n";
  for (std::size_t g = 0; g < report.counts.groupCount(); ++g) {
    const DiversityRow& row = report.diversity.rows[g];
    // An empty group gets 12 NA, as many as diversityCells writes, so every row has 15 cells. The
    // parentheses around the choice are needed because ?: binds more loosely than +.
    text += groupCells(report, g) + "," + std::to_string(report.counts.individuals[g]) + "," +
            (report.counts.hasIndividuals(g) ? diversityCells(row) : "NA,NA,NA,NA,NA,NA,NA,NA,NA,NA,NA,NA") + "\n";
  }
  const DiversityRow& mean = report.diversity.mean;
  // The word "mean" takes the column of the group number and the name stays empty, which keeps the
  // row at 15 cells. A script that reads the first column as a number has to expect it.
  text += "mean,," + csvNumber(mean.individuals) + "," + diversityCells(mean) + "\n";
  return text;
}

std::string lociCsv(const DiversityReport& report) {
  const BandCounts& counts = report.counts;
  std::string text = std::string(groupWord(report)) + ",name,locus,n,band_frequency,p,q,ne,i,h,uh\n";
  // The 120 bytes a row are an estimate that only spares reallocations; longer rows still fit, as
  // the string grows. For 10 groups and 500 loci it asks for 600,000 bytes beyond the header.
  text.reserve(text.size() + counts.groupCount() * static_cast<std::size_t>(counts.locusCount) * 120);
  for (std::size_t g = 0; g < counts.groupCount(); ++g) {
    // The group's cells are the same at every locus, so they are built, and the name quoted, once
    // per group and not once per row.
    const std::string group = groupCells(report, g) + ",";
    for (int32_t l = 0; l < counts.locusCount; ++l) {
      // The report keeps no per-locus figures: they are computed from the band counts here, and
      // lociText makes the same call, so the two outputs agree. Groups without individuals are not
      // skipped, which keeps the table at groups times loci rows.
      const LocusRow row = locusRow(counts, g, l, report.settings.ploidy);
      text += group;
      // l is the position among the loci of the counts, from 0, and not the number to print. If a
      // table held markers 1, 3 and 4, position 1 would print 3.
      text += std::to_string(report.locusNumbers[static_cast<std::size_t>(l)]);
      text += ",";
      text += std::to_string(row.scored);
      // Listed in the order of the header: band_frequency, p, q, ne, i, h, uh.
      for (double value : {row.frequencies.bandFrequency, row.frequencies.p, row.frequencies.q,
                           row.diversity.effectiveAlleles, row.diversity.shannon, row.diversity.heterozygosity,
                           row.diversity.unbiased}) {
        text += ",";
        text += csvNumber(value);
      }
      text += "\n";
    }
  }
  return text;
}

// One statistic per row, not one per column. Both methods have a total diversity, so the prefix
// lm_ is what keeps Lynch and Milligan's lm_ht apart from Nei's ht.
std::string differentiationCsv(const DiversityReport& report) {
  const NeiDifferentiation& nei = report.nei;
  const LynchMilligan& lm = report.lynchMilligan;
  std::string text = "statistic,value\n";
  text += "hs," + csvNumber(nei.hs) + "\n";
  text += "ht," + csvNumber(nei.ht) + "\n";
  text += "gst," + csvNumber(nei.gst) + "\n";
  text += "nm," + csvNumber(nei.nm) + "\n";
  text += "lm_loci," + std::to_string(lm.loci.size()) + "\n";
  text += "lm_hw," + csvNumber(lm.values.hw) + "\n";
  text += "lm_hb," + csvNumber(lm.values.hb) + "\n";
  text += "lm_ht," + csvNumber(lm.values.ht) + "\n";
  text += "lm_fst," + csvNumber(lm.values.fst) + "\n";
  text += "lm_fst_p," + csvNumber(lm.test.pValue) + "\n";
  // This is the number of permutations of the test itself, not the number set. It is 0 when no
  // test was made, even if the settings asked for permutations, and tells a reader how to take
  // lm_fst_p.
  text += "permutations," + std::to_string(lm.test.permutations) + "\n";
  return text;
}

std::string distancesCsv(const DiversityReport& report) {
  const std::string word = groupWord(report);
  std::string text =
      word + "_1,name_1," + word + "_2,name_2,nei_identity,nei_1972,nei_1978\n";
  for (const NeiDistance& pair : report.distances) {
    // first and second are indices of groups in the counts; groupCells turns them into the numbers
    // and names printed. With no pairs the table is its header alone.
    text += groupCells(report, pair.first) + "," + groupCells(report, pair.second) + "," + csvNumber(pair.identity) +
            "," + distance(pair.distance1972) + "," + distance(pair.distance1978) + "\n";
  }
  return text;
}

// Returns the nine cells from `individuals` on and, unlike diversityCells, the line's LF as well,
// so callers must not add one. Group rows and the total row share it, which keeps their columns
// equal.
std::string cloneCells(const CloneRow& row) {
  std::string text = std::to_string(row.individuals) + "," + std::to_string(row.genotypes);
  for (double value : {row.expectedGenotypes, row.expectedSe, row.shannon, row.stoddartTaylor, row.simpson,
                       row.simpsonCorrected, row.evenness}) {
    add(text, csvNumber(value));
  }
  return text + '\n';
}

std::string clonesCsv(const DiversityReport& report) {
  std::string text = std::string(groupWord(report)) +
                     ",name,individuals,mlg,emlg,emlg_se,shannon,stoddart_taylor,simpson,simpson_corrected,evenness\n";
  for (std::size_t g = 0; g < report.counts.groupCount(); ++g) {
    text += groupCells(report, g) + "," + cloneCells(report.clones.rows[g]);
  }
  // As in the row of means, the label replaces the group number and the name is an empty cell. No
  // LF is added, since cloneCells has ended the line.
  return text + "total,," + cloneCells(report.clones.total);
}

}  // namespace

// These spellings also serve the search in diversityTableNamed, so changing one changes what that
// search accepts. The results are string literals: they stay valid for the whole run and are not
// to be freed.
const char* diversityTableName(DiversityTableKind kind) {
  switch (kind) {
    case DiversityTableKind::bands: return "bands";
    case DiversityTableKind::diversity: return "diversity";
    case DiversityTableKind::loci: return "loci";
    case DiversityTableKind::differentiation: return "differentiation";
    case DiversityTableKind::distances: return "distances";
    case DiversityTableKind::clones: return "clones";
  }
  return "";
}

// Compares contents, exactly and with case, against diversityTableName: "loci" is found, "Loci" is
// not. An unknown name gives nullopt, so the caller must test the result before using it.
std::optional<DiversityTableKind> diversityTableNamed(std::string_view name) {
  for (DiversityTableKind kind : diversityTableKinds) {
    if (name == diversityTableName(kind)) return kind;
  }
  return std::nullopt;
}

std::string formatDiversityCsv(const DiversityReport& report, DiversityTableKind kind) {
  switch (kind) {
    case DiversityTableKind::bands: return bandsCsv(report);
    case DiversityTableKind::diversity: return diversityCsv(report);
    case DiversityTableKind::loci: return lociCsv(report);
    case DiversityTableKind::differentiation: return differentiationCsv(report);
    case DiversityTableKind::distances: return distancesCsv(report);
    case DiversityTableKind::clones: return clonesCsv(report);
  }
  return {};
}

}  // namespace velmora::diversity
