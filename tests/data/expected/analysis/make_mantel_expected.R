# SPDX-License-Identifier: GPL-3.0-or-later
# Figures of R's vegan for the Mantel test: Mantel's r under Pearson and
# Spearman, of great-circle km and of their logarithm, and the partial r
# given a control matrix, of the data in tests/data/mantel/ (eight
# populations: coordinates.csv, genetic.csv, control.csv). Run from anywhere:
#
#   Rscript tests/data/expected/analysis/make_mantel_expected.R
#
# The great-circle distances are computed here as the haversine on a sphere
# of radius 6371.0088 km. The figures go to
# tests/data/expected/analysis/mantel_expected.tsv (name, value); the tests
# read that file and never run R. Needs r-cran-vegan.
suppressPackageStartupMessages(library(vegan))

args <- commandArgs(trailingOnly = FALSE)
script <- sub("^--file=", "", args[grep("^--file=", args)])
root <- normalizePath(file.path(dirname(script), "..", "..", "..", ".."))
dataDir <- file.path(root, "tests", "data", "mantel")
expectedFile <- file.path(root, "tests", "data", "expected", "analysis", "mantel_expected.tsv")

coordinates <- read.csv(file.path(dataDir, "coordinates.csv"))
genetic <- as.dist(as.matrix(read.csv(file.path(dataDir, "genetic.csv"), row.names = 1, check.names = FALSE)))
control <- as.dist(as.matrix(read.csv(file.path(dataDir, "control.csv"), row.names = 1, check.names = FALSE)))

radius <- 6371.0088
haversine <- function(a, b) {
  p1 <- coordinates$latitude[a] * pi / 180; p2 <- coordinates$latitude[b] * pi / 180
  l1 <- coordinates$longitude[a] * pi / 180; l2 <- coordinates$longitude[b] * pi / 180
  h <- sin((p2 - p1) / 2)^2 + cos(p1) * cos(p2) * sin((l2 - l1) / 2)^2
  2 * radius * atan2(sqrt(h), sqrt(1 - h))
}
n <- nrow(coordinates)
km <- matrix(0, n, n)
for (a in seq_len(n)) for (b in seq_len(n)) if (a != b) km[a, b] <- haversine(a, b)
km <- as.dist(km)
logKm <- log(km)

figures <- list()
add <- function(name, value) figures[[name]] <<- value
add("km_1_2", as.matrix(km)[1, 2])
add("km_3_7", as.matrix(km)[3, 7])
# The permutations do not matter for r; p-values are tested as distributions.
add("pearson_km", mantel(genetic, km, method = "pearson", permutations = 0)$statistic)
add("spearman_km", mantel(genetic, km, method = "spearman", permutations = 0)$statistic)
add("pearson_log_km", mantel(genetic, logKm, method = "pearson", permutations = 0)$statistic)
add("spearman_log_km", mantel(genetic, logKm, method = "spearman", permutations = 0)$statistic)
add("partial_pearson_km", mantel.partial(genetic, km, control, method = "pearson", permutations = 0)$statistic)
add("partial_spearman_km", mantel.partial(genetic, km, control, method = "spearman", permutations = 0)$statistic)
fit <- lm(as.vector(genetic) ~ as.vector(km))
add("slope_km", unname(coef(fit)[2]))
add("intercept_km", unname(coef(fit)[1]))
fit <- lm(as.vector(genetic) ~ as.vector(logKm))
add("slope_log_km", unname(coef(fit)[2]))
add("intercept_log_km", unname(coef(fit)[1]))

lines <- c("name\tvalue", sprintf("%s\t%.17g", names(figures), unlist(figures)))
writeLines(lines, expectedFile)
cat("wrote", expectedFile, "\n")
