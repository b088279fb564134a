# SPDX-License-Identifier: GPL-3.0-or-later
# Reference figures of the diversity tables of tests/data/diversity/reference.dat,
# computed once by R's adegenet and vegan and committed as
# diversity_expected.tsv, which tests/analysis/test_diversity_references.cpp
# reads (the tests never call R). Run from the repository's root:
#
#   Rscript tests/data/expected/analysis/make_diversity_expected.R
#
# Columns: quantity, ploidy, first, second, value
#   nei_1972  adegenet::dist.genpop(method = 1) between populations first and second
#   h         adegenet::Hs of population first
#   shannon, simpson, invsimpson  vegan::diversity of the MLG counts of population
#             first ("total": every individual)
#   emlg, emlg_se  vegan::rarefy(se = TRUE) to n = max(10, smallest population)
# as.genpop truncates counts to whole numbers, so the allele frequencies go
# in scaled by 1e9: the figures agree with exact ones to about 1e-8.
suppressPackageStartupMessages({
  library(adegenet)
  library(vegan)
})

fields <- scan("tests/data/diversity/reference.dat", quiet = TRUE)
n <- fields[1]
m <- fields[2]
records <- matrix(fields[-(1:4)], nrow = n, byrow = TRUE)
population <- records[, 1]
states <- records[, -1, drop = FALSE]
populations <- sort(unique(population))

out <- data.frame(quantity = character(), ploidy = character(), first = character(),
                  second = character(), value = numeric(), stringsAsFactors = FALSE)
add <- function(quantity, ploidy, first, second, value) {
  out[nrow(out) + 1, ] <<- list(quantity, ploidy, as.character(first), as.character(second), value)
}

for (ploidy in c("diploid", "haploid")) {
  b <- t(sapply(populations, function(j) colMeans(states[population == j, , drop = FALSE])))
  p <- if (ploidy == "diploid") 1 - sqrt(1 - b) else b
  q <- 1 - p
  counts <- matrix(0, nrow = length(populations), ncol = 2 * m)
  counts[, seq(1, 2 * m, 2)] <- p * 1e9
  counts[, seq(2, 2 * m, 2)] <- q * 1e9
  colnames(counts) <- paste0("L", rep(seq_len(m), each = 2), ".", rep(1:2, m))
  rownames(counts) <- populations
  genpop <- as.genpop(counts)
  distances <- as.matrix(dist.genpop(genpop, method = 1))
  for (i in seq_along(populations)) {
    for (j in seq_along(populations)) {
      if (i < j) add("nei_1972", ploidy, populations[i], populations[j], distances[i, j])
    }
  }
  hs <- Hs(genpop)
  for (i in seq_along(populations)) add("h", ploidy, populations[i], "", hs[i])
}

genotype <- apply(states, 1, paste, collapse = "")
mlg <- as.matrix(table(population, genotype))
mlg <- rbind(mlg, total = colSums(mlg))
rownames(mlg) <- c(populations, "total")
sizes <- rowSums(mlg)[seq_along(populations)]
sample <- max(10, min(sizes))
shannon <- diversity(mlg, "shannon")
simpson <- diversity(mlg, "simpson")
invsimpson <- diversity(mlg, "invsimpson")
rarefied <- suppressWarnings(rarefy(mlg, sample, se = TRUE))
for (k in seq_len(nrow(mlg))) {
  name <- rownames(mlg)[k]
  add("shannon", "", name, "", shannon[k])
  add("simpson", "", name, "", simpson[k])
  add("invsimpson", "", name, "", invsimpson[k])
  add("emlg", "", name, sample, rarefied["S", k])
  add("emlg_se", "", name, sample, rarefied["se", k])
}

out$value <- trimws(formatC(out$value, digits = 17, format = "g"))
write.table(out, "tests/data/expected/analysis/diversity_expected.tsv", sep = "\t", quote = FALSE,
            row.names = FALSE)
