# SPDX-License-Identifier: GPL-3.0-or-later
# Figures of R for the dendrograms: the distances (stats::dist binary for
# Jaccard, vegan's binary Bray-Curtis for Dice, the others by their
# formulas), phangorn::upgma and ape::nj on the same matrices (their clades
# or splits and patristic distances), the cophenetic correlation, and
# ape::boot.phylo's support with 1000 replicates; and the same trees of
# populations on Nei's distances (by their formulas, checked against
# adegenet::dist.genpop) and on pairwise Phi_PT as velmora-amova --pairwise
# prints it. Run from the source tree, with the programs built:
#
#   Rscript tests/data/expected/analysis/make_tree_expected.R [BUILD_DIR]
#
# (BUILD_DIR: where bin/velmora-prep and bin/velmora-amova are; default
# build). It writes three data sets to tests/data/trees/ - structured.dat
# (three populations that differ in their band frequencies, complete),
# missing.dat (states coded 9 where not scored, with two individuals that
# share no present marker) and populations.dat with populations.labels.csv
# (eight populations with individuals and one without) - and the figures to
# tests/data/expected/analysis/tree_expected.tsv, one figure a line:
#   distance  SET MEASURE I J VALUE          (leaves from 1, I > J)
#   patristic SET METHOD I J VALUE
#   split     SET METHOD LEAVES              (0/1 per leaf; NJ: the side without leaf 1)
#   cophenetic SET METHOD VALUE
#   support   SET METHOD LEAVES COUNT        (replicates of 1000 with the clade or split)
#   popdistance populations DISTANCE I J VALUE
#   poppatristic DISTANCE METHOD I J VALUE   (DISTANCE-zero: with --negative zero)
#   popsplit  DISTANCE METHOD LEAVES
#   popcophenetic DISTANCE METHOD VALUE
# DISTANCE is nei1972-diploid, ..., nei1978-haploid, phi-excoffier, phi-huff
# or phi-simple-matching. The tests read that file and never run R. Needs
# r-cran-ape, r-cran-phangorn, r-cran-vegan, r-cran-adegenet.
suppressPackageStartupMessages({
  library(ape)
  library(phangorn)
  library(vegan)
  library(adegenet)
})

args <- commandArgs(trailingOnly = FALSE)
script <- sub("^--file=", "", args[grep("^--file=", args)])
root <- normalizePath(file.path(dirname(script), "..", "..", "..", ".."))
dataDir <- file.path(root, "tests", "data", "trees")
expectedFile <- file.path(root, "tests", "data", "expected", "analysis", "tree_expected.tsv")
g17 <- function(x) sprintf("%.17g", x)
# velmora-prep and velmora-amova, for the pairwise Phi_PT the population trees are built on.
trailing <- commandArgs(trailingOnly = TRUE)
buildDir <- normalizePath(if (length(trailing) >= 1) trailing[1] else file.path(root, "build"))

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

leafSets <- function(tree, unrooted, prefix = "^r") {
  n <- Ntip(tree)
  sets <- prop.part(tree)
  # The root's clade (every leaf) is no clade of a node below it.
  sets <- Filter(function(s) length(s) < n, sets)
  lapply(sets, function(s) {
    v <- integer(n)
    v[as.integer(tree$tip.label[s] |> sub(pattern = prefix, replacement = ""))] <- 1L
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

# --- trees of populations ------------------------------------------------------

# populations.dat: two-level, 100 markers, complete, populations 1..9 with
# band frequencies drifted along a tree of two clades; population 6 has no
# record, so it has no individuals and is no leaf, and population 9 holds
# the individuals of population 8 with a few states changed, so that their
# Phi_PT and Nei (1978) distance come out below 0. populations.labels.csv names them (a blank, an
# underscore and a quote among the names).
set.seed(20270304)
popMarkers <- 100
clamp <- function(x) pmin(0.97, pmax(0.03, x))
rootFrequency <- runif(popMarkers, 0.15, 0.85)
cladeA <- clamp(rootFrequency + rnorm(popMarkers, 0, 0.15))
cladeB <- clamp(rootFrequency + rnorm(popMarkers, 0, 0.15))
popFrequency <- vector("list", 9)
for (k in 1:4) popFrequency[[k]] <- clamp(cladeA + rnorm(popMarkers, 0, 0.08))
for (k in c(5, 7, 8, 9)) popFrequency[[k]] <- clamp(cladeB + rnorm(popMarkers, 0, 0.08))
popSizes <- c(10, 8, 12, 9, 14, 0, 11, 10, 10)
popOf <- rep(seq_along(popSizes), popSizes)
popStates <- t(sapply(popOf, function(p) rbinom(popMarkers, 1, popFrequency[[p]])))
nearCopy <- popStates[sample(which(popOf == 8)), ]
flips <- cbind(sample(nrow(nearCopy), 5, replace = TRUE), sample(popMarkers, 5))
nearCopy[flips] <- 1L - nearCopy[flips]
popStates[popOf == 9, ] <- nearCopy
popDataFile <- file.path(dataDir, "populations.dat")
writeDataSet(popStates, popOf, popDataFile)
popNames <- c("Oak Hill", "Ash", "St. Mary's", "Low_Field", "Birch", "", "Pine", "Yew", "Fir")
writeLines(c("record,individual,population_name,population,region_name,region",
             sprintf("%d,i%d,%s,%d,,1", seq_along(popOf), seq_along(popOf), popNames[popOf], popOf)),
           file.path(dataDir, "populations.labels.csv"))

popLeaves <- sort(unique(popOf))  # the populations with individuals, ascending: the leaves
leafCount <- length(popLeaves)
bandFrequency <- t(sapply(popLeaves, function(p) colMeans(popStates[popOf == p, , drop = FALSE])))
leafSizes <- sapply(popLeaves, function(p) sum(popOf == p))

# Nei's distances by their formulas, the loci all scored.
neiByFormula <- function(ploidy, unbiased) {
  p <- if (ploidy == "diploid") 1 - sqrt(1 - bandFrequency) else bandFrequency
  q <- 1 - p
  copies <- if (ploidy == "diploid") 2 * leafSizes else leafSizes
  own <- function(x) {
    j <- p[x, ]^2 + q[x, ]^2
    if (unbiased) sum((copies[x] * j - 1) / (copies[x] - 1)) else sum(j)
  }
  d <- matrix(0, leafCount, leafCount)
  for (i in 1:leafCount) for (j in 1:leafCount) {
    if (i != j) d[i, j] <- -log(sum(p[i, ] * p[j, ] + q[i, ] * q[j, ]) / sqrt(own(i) * own(j)))
  }
  d
}
# adegenet's Nei (1972) agrees with the formula as far as its whole counts allow.
for (ploidy in c("diploid", "haploid")) {
  p <- if (ploidy == "diploid") 1 - sqrt(1 - bandFrequency) else bandFrequency
  counts <- matrix(0, leafCount, 2 * popMarkers)
  counts[, seq(1, 2 * popMarkers, 2)] <- p * 1e9
  counts[, seq(2, 2 * popMarkers, 2)] <- (1 - p) * 1e9
  colnames(counts) <- paste0("L", rep(seq_len(popMarkers), each = 2), ".", rep(1:2, popMarkers))
  rownames(counts) <- popLeaves
  adegenetD <- as.matrix(dist.genpop(as.genpop(counts), method = 1))
  formulaD <- neiByFormula(ploidy, FALSE)
  off <- row(formulaD) != col(formulaD)
  stopifnot(max(abs(adegenetD[off] - formulaD[off]) / formulaD[off]) < 1e-7)
}

# Pairwise Phi_PT as velmora-amova --pairwise prints it (--csv: the shortest
# text that reads back to the double) of a run of velmora-prep.
runDir <- tempfile("velmora-tree-run")
dir.create(runDir)
phiAsPrinted <- function(measure) {
  status <- system2(file.path(buildDir, "bin", "velmora-prep"),
                    c("--levels", "2", "--distance-file", "pd", "--group-file", "pg", "--population-name", "pp",
                      "--measure", measure, "--output-dir", runDir, "--quiet", popDataFile), stdout = FALSE)
  stopifnot(status == 0)
  csv <- read.csv(text = system2(file.path(buildDir, "bin", "velmora-amova"),
                                 c("--pairwise", "--permutations", "0", "--csv", file.path(runDir, c("pd", "pg", "pp"))),
                                 stdout = TRUE, stderr = FALSE),
                  colClasses = c(phi_pt = "character"))
  d <- matrix(0, leafCount, leafCount)
  for (k in seq_len(nrow(csv))) {
    i <- match(csv$population_1[k], popLeaves)
    j <- match(csv$population_2[k], popLeaves)
    d[i, j] <- d[j, i] <- as.numeric(csv$phi_pt[k])
  }
  d
}

popDistances <- list("nei1972-diploid" = neiByFormula("diploid", FALSE),
                     "nei1972-haploid" = neiByFormula("haploid", FALSE),
                     "nei1978-diploid" = neiByFormula("diploid", TRUE),
                     "nei1978-haploid" = neiByFormula("haploid", TRUE),
                     "phi-excoffier" = phiAsPrinted("excoffier"),
                     "phi-huff" = phiAsPrinted("huff"),
                     "phi-simple-matching" = phiAsPrinted("simple-matching"))
unlink(runDir, recursive = TRUE)
leafLabels <- paste0("L", seq_len(leafCount))
for (name in names(popDistances)) {
  d <- popDistances[[name]]
  for (i in 2:leafCount) for (j in 1:(i - 1)) emit("popdistance", "populations", name, i, j, g17(d[i, j]))
  # With --negative zero: negative distances at 0, and negative NJ branch lengths too.
  for (zero in if (any(d < 0)) c(FALSE, TRUE) else FALSE) {
    set <- if (zero) paste0(name, "-zero") else name
    used <- if (zero) pmax(d, 0) else d
    dimnames(used) <- list(leafLabels, leafLabels)
    for (method in names(build)) {
      tree <- build[[method]](used)
      if (zero) tree$edge.length <- pmax(tree$edge.length, 0)
      patristic <- cophenetic(tree)[leafLabels, leafLabels]
      for (i in 2:leafCount) for (j in 1:(i - 1)) emit("poppatristic", set, method, i, j, g17(patristic[i, j]))
      for (s in leafSets(tree, method == "nj", "^L")) emit("popsplit", set, method, asText(s))
      lower <- lower.tri(used)
      emit("popcophenetic", set, method, g17(cor(used[lower], patristic[lower])))
    }
  }
}

writeLines(out, expectedFile)
cat("wrote", length(out), "lines to", expectedFile, "\n")
