// SPDX-License-Identifier: GPL-3.0-or-later
// The tables of an analysis of diversity as CSV, one table at a time, with
// the columns and row orders scripts rely on:
//   bands            population,name,individuals,bands,bands_5,private_bands,lcomm_25,lcomm_50
//   diversity        population,name,individuals,loci,na,na_se,ne,ne_se,i,i_se,h,h_se,uh,uh_se,
//                    percent_polymorphic; then the row "mean"
//   loci             population,name,locus,n,band_frequency,p,q,ne,i,h,uh (population-major)
//   differentiation  statistic,value: hs,ht,gst,nm,lm_loci,lm_hw,lm_hb,lm_ht,lm_fst,lm_fst_p,permutations
//   distances        population_1,name_1,population_2,name_2,nei_identity,nei_1972,nei_1978
//   clones           population,name,individuals,mlg,emlg,emlg_se,shannon,stoddart_taylor,simpson,
//                    simpson_corrected,evenness; then the row "total"
//   nei1972-matrix   Nei's 1972 (or 1978) distances as a square matrix, as R's
//   nei1978-matrix   write.csv(as.matrix(d)) writes one: a corner cell "" and the numbers
//                    of the populations with individuals across, then a row per
//                    population, its number first; 0 on the diagonal. velmora-mantel
//                    --genetic-matrix reads it as it is.
// Grouped by region, "population" reads "region". Undefined values are NA,
// an infinite distance Inf; names are quoted where CSV needs it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "analysis/diversity/diversity_report.h"

namespace velmora::diversity {

enum class DiversityTableKind { bands, diversity, loci, differentiation, distances, clones, nei1972Matrix, nei1978Matrix };

// The tables, as the text and the desktop program's tabs show them.
inline constexpr DiversityTableKind diversityTableKinds[] = {
    DiversityTableKind::bands,           DiversityTableKind::diversity, DiversityTableKind::loci,
    DiversityTableKind::differentiation, DiversityTableKind::distances, DiversityTableKind::clones};

// Everything --csv prints: the tables, then the distances as matrices for other programs.
inline constexpr DiversityTableKind diversityCsvKinds[] = {
    DiversityTableKind::bands,         DiversityTableKind::diversity,    DiversityTableKind::loci,
    DiversityTableKind::differentiation, DiversityTableKind::distances,  DiversityTableKind::clones,
    DiversityTableKind::nei1972Matrix, DiversityTableKind::nei1978Matrix};

// Returns the table's name as --csv takes it ("bands", "diversity", ..., "nei1972-matrix").
const char* diversityTableName(DiversityTableKind kind);

// Returns the table of diversityCsvKinds named `name`, or nothing.
std::optional<DiversityTableKind> diversityTableNamed(std::string_view name);

// Returns table `kind` of `report` as CSV, LF after every line.
std::string formatDiversityCsv(const DiversityReport& report, DiversityTableKind kind);

}  // namespace velmora::diversity
