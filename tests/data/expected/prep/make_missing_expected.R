# SPDX-License-Identifier: GPL-3.0-or-later
# Reference distances for data with missing states, computed once with R and
# committed beside this script; the tests compare VELMORA's against them and
# never run R themselves.
#
#   Rscript tests/data/expected/prep/make_missing_expected.R
#
# Needs base R, Debian's r-cran-vegan and r-cran-ape. Reads
# tests/data/prep/missing_reference.dat (two-level, presence 1, absence 0,
# missing 9) and writes tests/data/expected/prep/missing_reference_distances.csv:
# for each pair of limits (markers, then individuals, in percent), the
# distances between the distinct rows left, as row i, column j < i of the
# distance file, with 17 significant digits (NaN where R has no value).
suppressPackageStartupMessages({
  library(vegan)
  library(ape)
})

args <- commandArgs(trailingOnly = FALSE)
script <- normalizePath(sub("^--file=", "", args[grep("^--file=", args)]))
here <- dirname(script)
data_file <- file.path(here, "..", "data", "missing_reference.dat")
out_file <- file.path(here, "missing_reference_distances.csv")

fields <- scan(data_file, quiet = TRUE)
n <- fields[1]
m <- fields[2]
records <- matrix(fields[-(1:4)], nrow = n, byrow = TRUE)
states <- records[, -1, drop = FALSE]
states[states == 9] <- NA

limits <- list(c(100, 100), c(20, 100), c(5, 100), c(100, 15))
lines <- "max_missing,max_missing_individual,measure,i,j,value"
for (limit in limits) {
  x <- states
  # Markers first, over all individuals; then individuals, over the kept markers.
  x <- x[, colSums(is.na(x)) / nrow(x) * 100 <= limit[1], drop = FALSE]
  x <- x[rowSums(is.na(x)) / ncol(x) * 100 <= limit[2], , drop = FALSE]
  # Fingerprints: distinct rows in order of first occurrence, NA a state of its own.
  x <- x[!duplicated(x), , drop = FALSE]
  measures <- list(
    excoffier = as.matrix(dist(x, method = "manhattan")),
    huff = 100 * as.matrix(vegdist(x, method = "bray", binary = TRUE, na.rm = TRUE)),
    "simple-matching" = 100 * as.matrix(dist.gene(x, method = "percentage", pairwise.deletion = TRUE))
  )
  for (name in names(measures)) {
    d <- measures[[name]]
    for (i in seq_len(nrow(x))[-1]) {
      for (j in seq_len(i - 1)) {
        value <- if (is.nan(d[i, j]) || is.na(d[i, j])) "NaN" else sprintf("%.17g", d[i, j])
        lines <- c(lines, sprintf("%g,%g,%s,%d,%d,%s", limit[1], limit[2], name, i, j, value))
      }
    }
  }
}
writeLines(lines, out_file)
