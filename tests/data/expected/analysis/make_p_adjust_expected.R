# SPDX-License-Identifier: GPL-3.0-or-later
# R's p.adjust on the vectors the tests adjust: a mixed family with NA and
# ties, a family of tied values, a family of one, and 153 p-values of 999
# permutations each (the pairs of 18 populations). Run from the source tree:
#
#   Rscript tests/data/expected/analysis/make_p_adjust_expected.R
#
# It writes tests/data/expected/analysis/p_adjust_expected.tsv (vector,
# method, place, p, adjusted; NA as NA, numbers to 17 digits); the tests read
# that file and never run R.
args <- commandArgs(trailingOnly = FALSE)
script <- sub("^--file=", "", args[grep("^--file=", args)])
expectedFile <- file.path(dirname(normalizePath(script)), "p_adjust_expected.tsv")

vectors <- list(
  mixed = c(0.01, 0.04, 0.04, NA, 0.2, 0.0001, 0.5, 1, 0.03, 0.049, 0.75, 0.002, NA, 0.3),
  tied = c(0.001, 0.001, 0.001),
  single = c(0.2),
  pairs153 = (1 + (seq_len(153) * 37) %% 1000) / 1000
)
methods <- c("none", "bonferroni", "holm", "fdr")

number <- function(x) ifelse(is.na(x), "NA", sprintf("%.17g", x))
lines <- "# vector\tmethod\tplace\tp\tadjusted; from R's p.adjust by make_p_adjust_expected.R"
for (name in names(vectors)) {
  p <- vectors[[name]]
  for (method in methods) {
    adjusted <- p.adjust(p, method = method)
    lines <- c(lines, paste(name, method, seq_along(p), number(p), number(adjusted), sep = "\t"))
  }
}
writeLines(lines, expectedFile)
