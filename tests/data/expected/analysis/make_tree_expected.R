# SPDX-License-Identifier: GPL-3.0-or-later
# Figures of R for the dendrograms: the distances (stats::dist binary for
# Jaccard, vegan's binary Bray-Curtis for Dice, the others by their
# formulas), phangorn::upgma and ape::nj on the same matrices (their clades
# or splits and patristic distances), the cophenetic correlation, and
# ape::boot.phylo's support with 1000 replicates. Run from the source tree:
#
#   Rscript tests/data/expected/analysis/make_tree_expected.R
#
# It writes two data sets to tests/data/trees/ - structured.dat (three
# populations that differ in their band frequencies, complete) and
# missing.dat (states coded 9 where not scored, with two individuals that
# share no present marker) - and the figures to
# tests/data/expected/analysis/tree_expected.tsv, one figure a line:
#   distance  SET MEASURE I J VALUE          (leaves from 1, I > J)
#   patristic SET METHOD I J VALUE
#   split     SET METHOD LEAVES              (0/1 per leaf; NJ: the side without leaf 1)
#   cophenetic SET METHOD VALUE
#   support   SET METHOD LEAVES COUNT        (replicates of 1000 with the clade or split)
# The tests read that file and never run R. Needs r-cran-ape, r-cran-phangorn, r-cran-vegan.
suppressPackageStartupMessages({
  library(ape)
  library(phangorn)
  library(vegan)
})

args <- commandArgs(trailingOnly = FALSE)
script <- sub("^--file=", "", args[grep("^--file=", args)])
root <- normalizePath(file.path(dirname(script), "..", "..", "..", ".."))
dataDir <- file.path(root, "tests", "data", "trees")
expectedFile <- file.path(root, "tests", "data", "expected", "analysis", "tree_expected.tsv")
g17 <- function(x) sprintf("%.17g", x)

# Writes a two-level data set: N M, the codes, then "population states" per record.
writeDataSet <- function(states, populations, path, missingCode = NA) {
  coded <- states
  if (!is.na(missingCode)) coded[is.na(coded)] <- missingCode
  lines <- c(sprintf("%d %d", nrow(states), ncol(states)), "1 0",
             sprintf("%d %s", populations, apply(coded, 1, paste, collapse = " ")))
  writeLines(lines, path)
}

# --- the data sets -----------------------------------------------------------

set.seed(20270102)
populations <- rep(1:3, each = 10)
markers <- 120
base <- runif(markers, 0.2, 0.8)
frequency <- sapply(1:3, function(p) pmin(0.95, pmax(0.05, base + rnorm(markers, 0, 0.25))))
structured <- t(sapply(populations, function(p) rbinom(markers, 1, frequency[, p])))
writeDataSet(structured, populations, file.path(dataDir, "structured.dat"))

missingStates <- matrix(rbinom(12 * 30, 1, 0.4), 12, 30)
missingStates[matrix(runif(12 * 30) < 0.1, 12, 30)] <- NA
# Individuals 11 and 12 have no present marker where both are scored.
missingStates[11, ] <- ifelse(is.na(missingStates[11, ]), NA, 0)
missingStates[12, ] <- ifelse(is.na(missingStates[12, ]) | !is.na(missingStates[11, ]) & runif(30) < 0.7, 0, 1)
missingStates[12, !is.na(missingStates[11, ])] <- 0
missingStates[12, 1:4] <- NA
writeDataSet(missingStates, rep(1:2, each = 6), file.path(dataDir, "missing.dat"), missingCode = 9)

out <- character(0)
emit <- function(...) out <<- c(out, paste(..., sep = "\t"))

# --- distances ---------------------------------------------------------------

# The counts of a pair on the markers scored in both.
pairCounts <- function(x, y) {
  both <- !is.na(x) & !is.na(y)
  x <- x[both]; y <- y[both]
  c(a = sum(x == 1 & y == 1), b = sum(x == 1 & y == 0), c = sum(x == 0 & y == 1), m = sum(both))
}
byFormula <- function(states, measure) {
  n <- nrow(states)
  d <- matrix(0, n, n)
  for (i in 2:n) for (j in 1:(i - 1)) {
    k <- pairCounts(states[i, ], states[j, ])
    value <- switch(measure,
      "simple-matching" = (k[["b"]] + k[["c"]]) / k[["m"]],
      "excoffier" = (k[["b"]] + k[["c"]]) * ncol(states) / k[["m"]],
      "huff" = if (k[["a"]] + k[["b"]] + k[["c"]] == 0) 0 else
        100 * (1 - 2 * k[["a"]] / (2 * k[["a"]] + k[["b"]] + k[["c"]])))
    d[i, j] <- d[j, i] <- value
  }
  d
}
distancesOf <- function(states) {
  jaccard <- as.matrix(dist(states, method = "binary"))
  dice <- suppressWarnings(as.matrix(vegdist(states, method = "bray", binary = TRUE, na.rm = TRUE)))
  dice[is.nan(dice)] <- 0  # a + b + c = 0: no band in either
  list(jaccard = jaccard, dice = dice, "simple-matching" = byFormula(states, "simple-matching"),
       excoffier = byFormula(states, "excoffier"), huff = byFormula(states, "huff"))
}
emitDistances <- function(set, all) {
  for (measure in names(all)) {
    d <- all[[measure]]
    for (i in 2:nrow(d)) for (j in 1:(i - 1)) emit("distance", set, measure, i, j, g17(d[i, j]))
  }
}
structuredDistances <- distancesOf(structured)
emitDistances("structured", structuredDistances)
emitDistances("missing", distancesOf(missingStates))

# --- trees -------------------------------------------------------------------

leafSets <- function(tree, unrooted) {
  n <- Ntip(tree)
  sets <- prop.part(tree)
  # The root's clade (every leaf) is no clade of a node below it.
  sets <- Filter(function(s) length(s) < n, sets)
  lapply(sets, function(s) {
    v <- integer(n)
    v[as.integer(tree$tip.label[s] |> sub(pattern = "^r", replacement = ""))] <- 1L
    if (unrooted && v[1] == 1L) v <- 1L - v
    v
  })
}
asText <- function(v) paste(v, collapse = "")

labels <- paste0("r", seq_len(nrow(structured)))
jaccard <- structuredDistances$jaccard
dimnames(jaccard) <- list(labels, labels)
build <- list(upgma = function(d) upgma(as.dist(d)), nj = function(d) nj(as.dist(d)))
for (method in names(build)) {
  tree <- build[[method]](jaccard)
  patristic <- cophenetic(tree)[labels, labels]
  for (i in 2:length(labels)) for (j in 1:(i - 1)) emit("patristic", "structured", method, i, j, g17(patristic[i, j]))
  unrooted <- method == "nj"
  for (s in leafSets(tree, unrooted)) emit("split", "structured", method, asText(s))
  lower <- lower.tri(jaccard)
  emit("cophenetic", "structured", method, g17(cor(jaccard[lower], patristic[lower])))

  rownames(structured) <- labels
  counts <- boot.phylo(tree, structured, function(x) build[[method]](as.matrix(dist(x, method = "binary"))),
                       B = 1000, rooted = !unrooted, jumble = TRUE, quiet = TRUE)
  parts <- prop.part(tree)
  for (k in seq_along(parts)) {
    if (length(parts[[k]]) == length(labels)) next
    v <- integer(length(labels))
    v[as.integer(sub("^r", "", tree$tip.label[parts[[k]]]))] <- 1L
    if (unrooted && v[1] == 1L) v <- 1L - v
    emit("support", "structured", method, asText(v), counts[k])
  }
}

writeLines(out, expectedFile)
cat("wrote", length(out), "lines to", expectedFile, "\n")
