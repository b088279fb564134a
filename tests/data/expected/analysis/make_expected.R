# SPDX-License-Identifier: GPL-3.0-or-later
# Regenerates the AMOVA test data sets of velmora-amova and the figures that
# R's ade4 computes for them. Run from the source tree:
#
#   Rscript tests/data/expected/analysis/make_expected.R
#
# It writes tests/data/runs/<set>/ (distance file "dist", group file "groups",
# population files pop1.pop, pop2.pop, ... in the forms VELMORA writes, CR LF
# line ends) and tests/data/expected/analysis/ade4_expected.tsv. The tests read only
# these files; they never run R. Needs the Debian package r-cran-ade4.
suppressPackageStartupMessages(library(ade4))
# Seven-digit distances can push a zero eigenvalue of a Euclidean matrix just
# below ade4's tolerance of 1e-7; the figures do not depend on the check.
strictIsEuclid <- ade4::is.euclid
assignInNamespace("is.euclid", function(distmat, plot = FALSE, print = FALSE, tol = 1e-07)
  strictIsEuclid(distmat, plot, print, tol = 1e-5), "ade4")

args <- commandArgs(trailingOnly = FALSE)
script <- sub("^--file=", "", args[grep("^--file=", args)])
root <- normalizePath(file.path(dirname(script), "..", "..", ".."))
dataDir <- file.path(root, "tests", "amova", "data")
expectedFile <- file.path(root, "tests", "amova", "expected", "ade4_expected.tsv")

# The value a 32-bit float holds for x.
f32 <- function(x) readBin(writeBin(as.numeric(x), raw(), size = 4), "double", size = 4, n = length(x))
# A bare real: the float as at most 7 significant digits, no trailing zeros.
bareReal <- function(x) sprintf("%.7g", f32(x))
spaced <- function(k) paste0(" ", k, " ")
writeCrlf <- function(lines, path) {
  con <- file(path, "wb")
  writeBin(charToRaw(paste0(paste0(lines, "\r\n"), collapse = "")), con)
  close(con)
}

distanceOf <- function(x, y, measure) {
  a <- sum(x == 1 & y == 1); d <- sum(x == 0 & y == 0)
  m <- sum(x != y); ni <- sum(x == 1); nj <- sum(y == 1)
  switch(measure,
         excoffier = m,
         huff = if (ni + nj == 0) 100 else 100 * (1 - 2 * a / (ni + nj)),
         simple = 100 * (1 - (a + d) / length(x)))
}

# Makes one data set: `regions` is a list of population-size vectors (0: an
# empty population; a region with no populations gets no line of its own).
makeSet <- function(name, markers, measure, regions, seed, mutation = 0.12) {
  set.seed(seed)
  states <- NULL; popOf <- integer(0); regionOf <- integer(0)
  k <- 0
  for (g in seq_along(regions)) {
    base <- rbinom(markers, 1, 0.5)
    for (size in regions[[g]]) {
      k <- k + 1
      popBase <- ifelse(runif(markers) < mutation, 1 - base, base)
      for (i in seq_len(size)) {
        ind <- ifelse(runif(markers) < mutation, 1 - popBase, popBase)
        states <- rbind(states, ind); popOf <- c(popOf, k); regionOf <- c(regionOf, g)
      }
    }
  }
  keys <- apply(states, 1, paste, collapse = "")
  fingerprints <- unique(keys)
  fpOf <- match(keys, fingerprints)
  F <- length(fingerprints)
  fpStates <- states[match(fingerprints, keys), , drop = FALSE]
  D <- matrix(0, F, F)
  for (i in seq_len(F)) for (j in seq_len(F)) if (i != j) D[i, j] <- f32(distanceOf(fpStates[i, ], fpStates[j, ], measure))
  # Seven digits do not always bring back the same float: the analysis sees
  # the float nearest to the text of the file, and so must ade4.
  D[] <- f32(as.numeric(bareReal(D)))

  dir <- file.path(dataDir, name)
  dir.create(dir, recursive = TRUE, showWarnings = FALSE)
  header <- if (F > 1) paste0(paste0(seq_len(F - 1), "  ", collapse = ""), spaced(F)) else spaced(1)
  rows <- sapply(seq_len(F), function(i) {
    if (i == 1) return(spaced(0))
    paste0(paste0(bareReal(D[1:(i - 1), i]), "  ", collapse = ""), spaced(0))
  })
  writeCrlf(c(header, rows), file.path(dir, "dist"))
  P <- k
  groupLines <- character(0); k <- 0
  for (g in seq_along(regions)) {
    n <- length(regions[[g]])
    if (n > 0) groupLines <- c(groupLines, paste0(sapply((k + 1):(k + n), spaced), collapse = ""))
    k <- k + n
  }
  writeCrlf(c(paste0(spaced(length(regions)), "regions containing a total of", spaced(P), "populations"), groupLines),
            file.path(dir, "groups"))
  counts <- matrix(0, F, P)
  for (i in seq_along(fpOf)) counts[fpOf[i], popOf[i]] <- counts[fpOf[i], popOf[i]] + 1
  for (p in seq_len(P)) {
    lines <- paste0(spaced(sum(counts[, p])), "fingerprints in population", spaced(p))
    for (f in which(counts[, p] > 0)) lines <- c(lines, paste0(f, " ", counts[f, p]))
    writeCrlf(lines, file.path(dir, paste0("pop", p, ".pop")))
  }

  # ade4 on the same figures: only populations with individuals take part.
  used <- which(colSums(counts) > 0)
  samples <- as.data.frame(counts[, used, drop = FALSE])
  colnames(samples) <- paste0("p", used)
  regionOfPop <- unlist(lapply(seq_along(regions), function(g) rep(g, length(regions[[g]]))))[used]
  distances <- as.dist(sqrt(D))
  threeLevel <- length(unique(regionOfPop)) > 1
  result <- if (threeLevel) {
    amova(samples, distances, data.frame(region = factor(regionOfPop)))
  } else {
    amova(samples, distances)
  }
  sources <- if (threeLevel) c("Among regions", "Among populations within regions", "Within populations", "Total")
             else c("Among populations", "Within populations", "Total")
  table <- result$results; sigma <- result$componentsofcovariance
  out <- character(0)
  for (r in seq_along(sources)) {
    out <- c(out, paste(name, sources[r], table$Df[r], sprintf("%.17g", table$"Sum Sq"[r]),
                        sprintf("%.17g", table$"Mean Sq"[r]), sprintf("%.17g", sigma$Sigma[r]),
                        sprintf("%.17g", sigma$"%"[r]), sep = "\t"))
  }
  phi <- result$statphi$Phi
  names <- if (threeLevel) c("Phi_ST", "Phi_SC", "Phi_CT") else "Phi_ST"
  for (s in seq_along(names)) out <- c(out, paste(name, names[s], sprintf("%.17g", phi[s]), sep = "\t"))
  cat(name, ": ", F, " fingerprints, ", length(fpOf), " individuals\n", sep = "")
  out
}

lines <- c(
  makeSet("two_level", 10, "excoffier", list(c(5, 8, 3, 6)), seed = 11),
  makeSet("three_level", 12, "excoffier", list(c(4, 7, 5), c(6, 3), c(5, 9, 2, 4)), seed = 12),
  makeSet("simple_matching", 7, "simple", list(c(6, 4, 5), c(7, 3)), seed = 13, mutation = 0.2),
  makeSet("huff", 9, "huff", list(c(8, 6), c(5, 7, 4)), seed = 14, mutation = 0.2),
  makeSet("gaps", 10, "excoffier", list(c(5, 0, 4), c(), c(3, 6)), seed = 15),
  makeSet("larger", 30, "excoffier", list(c(20, 35, 15), c(40, 25), c(30, 10, 45, 20), c(25, 35)), seed = 16)
)
writeLines(c("# set\tsource or statistic\tdf\tssd\tmsd\tsigma2\tpercent (rows) / value (statistics); from ade4::amova",
             lines), expectedFile)
