# SPDX-License-Identifier: GPL-3.0-or-later
# Figures of R's ade4 for the analyses beyond the AMOVA table: pairwise
# Phi_PT, the clone-corrected AMOVA, the Euclidean check, the Cailliez and
# Lingoes corrections and the weighted PCoA. Run from the source tree:
#
#   Rscript tests/data/expected/analysis/make_analyses_expected.R
#
# It writes two more data sets beside those of make_expected.R -
# tests/data/runs/clonal/ (few markers, so that many individuals share a
# fingerprint) and tests/data/runs/non_euclidean/ (distances over the
# markers scored in both fingerprints, which are not Euclidean) - and reads
# every data set back from its files, so that R sees exactly the floats the
# analysis sees. The figures go to tests/data/expected/analysis/analyses_expected.tsv;
# the tests read that file and never run R. Needs r-cran-ade4.
suppressPackageStartupMessages(library(ade4))
# As in make_expected.R: seven-digit distances can push a zero eigenvalue of
# a Euclidean matrix just below ade4's tolerance of 1e-7.
strictIsEuclid <- ade4::is.euclid
assignInNamespace("is.euclid", function(distmat, plot = FALSE, print = FALSE, tol = 1e-07)
  strictIsEuclid(distmat, plot, print, tol = 1e-5), "ade4")

args <- commandArgs(trailingOnly = FALSE)
script <- sub("^--file=", "", args[grep("^--file=", args)])
root <- normalizePath(file.path(dirname(script), "..", "..", ".."))
dataDir <- file.path(root, "tests", "amova", "data")
expectedFile <- file.path(root, "tests", "amova", "expected", "analyses_expected.tsv")

f32 <- function(x) readBin(writeBin(as.numeric(x), raw(), size = 4), "double", size = 4, n = length(x))
bareReal <- function(x) sprintf("%.7g", f32(x))
spaced <- function(k) paste0(" ", k, " ")
writeCrlf <- function(lines, path) {
  con <- file(path, "wb")
  writeBin(charToRaw(paste0(paste0(lines, "\r\n"), collapse = "")), con)
  close(con)
}
g17 <- function(x) sprintf("%.17g", x)

# --- the two extra data sets ---------------------------------------------------

# Distance of two records of 0/1/NA states over the markers scored in both.
distanceOf <- function(x, y, measure) {
  scored <- !is.na(x) & !is.na(y)
  x <- x[scored]; y <- y[scored]
  a <- sum(x == 1 & y == 1); ni <- sum(x == 1); nj <- sum(y == 1); m <- sum(x != y)
  switch(measure,
         huff = if (ni + nj == 0) 100 else 100 * (1 - 2 * a / (ni + nj)),
         excoffier = m * length(scored) / length(x))
}

# Writes data set `name` in the forms VELMORA writes; `regions` lists the
# population sizes of each region; a share `missing` of the states is NA.
writeSet <- function(name, markers, measure, regions, seed, mutation, missing = 0) {
  set.seed(seed)
  states <- NULL; popOf <- integer(0)
  k <- 0
  for (g in seq_along(regions)) {
    base <- rbinom(markers, 1, 0.5)
    for (size in regions[[g]]) {
      k <- k + 1
      popBase <- ifelse(runif(markers) < mutation, 1 - base, base)
      for (i in seq_len(size)) {
        ind <- ifelse(runif(markers) < mutation, 1 - popBase, popBase)
        ind[runif(markers) < missing] <- NA
        states <- rbind(states, ind); popOf <- c(popOf, k)
      }
    }
  }
  keys <- apply(states, 1, function(r) paste(ifelse(is.na(r), "9", r), collapse = ""))
  fingerprints <- unique(keys)
  fpOf <- match(keys, fingerprints)
  F <- length(fingerprints)
  fpStates <- states[match(fingerprints, keys), , drop = FALSE]
  D <- matrix(0, F, F)
  for (i in seq_len(F)) for (j in seq_len(F)) if (i != j) D[i, j] <- distanceOf(fpStates[i, ], fpStates[j, ], measure)
  dir <- file.path(dataDir, name)
  dir.create(dir, recursive = TRUE, showWarnings = FALSE)
  header <- paste0(paste0(seq_len(F - 1), "  ", collapse = ""), spaced(F))
  rows <- sapply(seq_len(F), function(i) {
    if (i == 1) return(spaced(0))
    paste0(paste0(bareReal(D[1:(i - 1), i]), "  ", collapse = ""), spaced(0))
  })
  writeCrlf(c(header, rows), file.path(dir, "dist"))
  P <- k
  groupLines <- character(0); k <- 0
  for (g in seq_along(regions)) {
    n <- length(regions[[g]])
    groupLines <- c(groupLines, paste0(sapply((k + 1):(k + n), spaced), collapse = ""))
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
  cat(name, ": ", F, " fingerprints, ", length(fpOf), " individuals\n", sep = "")
}

writeSet("clonal", 6, "huff", list(c(12, 9, 15), c(10, 14)), seed = 21, mutation = 0.15)
writeSet("non_euclidean", 10, "excoffier", list(c(6, 8, 5), c(7, 6)), seed = 22, mutation = 0.15, missing = 0.2)

# --- reading a data set back ------------------------------------------------------

items <- function(line) strsplit(trimws(line), "[ \t]+")[[1]]

readSet <- function(name) {
  dir <- file.path(dataDir, name)
  lines <- readLines(file.path(dir, "dist"))
  F <- length(items(lines[1]))
  D <- matrix(0, F, F)
  if (F > 1) for (i in 2:F) D[i, 1:(i - 1)] <- as.numeric(items(lines[i + 1]))[1:(i - 1)]
  D <- D + t(D)
  D[] <- f32(D)
  groupLines <- readLines(file.path(dir, "groups"))
  P <- as.integer(items(groupLines[1])[7])
  regionOf <- integer(P)
  g <- 0
  for (line in groupLines[-1]) {
    if (length(items(line)) == 0 || items(line)[1] == "") next
    g <- g + 1
    regionOf[as.integer(items(line))] <- g
  }
  counts <- matrix(0, F, P)
  for (p in seq_len(P)) {
    for (line in readLines(file.path(dir, paste0("pop", p, ".pop")))[-1]) {
      v <- as.integer(items(line))
      if (length(v) == 2) counts[v[1], p] <- v[2]
    }
  }
  list(D = D, counts = counts, regionOf = regionOf)
}

# The rows and statistics of ade4's AMOVA of `counts` (populations with
# individuals only) over squared distances `D`, as lines of kind `kind`.
amovaLines <- function(kind, name, D, counts, regionOf) {
  used <- which(colSums(counts) > 0)
  samples <- as.data.frame(counts[, used, drop = FALSE])
  colnames(samples) <- paste0("p", used)
  regions <- regionOf[used]
  threeLevel <- length(unique(regions)) > 1
  result <- if (threeLevel) {
    amova(samples, as.dist(sqrt(D)), data.frame(region = factor(regions)))
  } else {
    amova(samples, as.dist(sqrt(D)))
  }
  sources <- if (threeLevel) c("Among regions", "Among populations within regions", "Within populations", "Total")
             else c("Among populations", "Within populations", "Total")
  table <- result$results; sigma <- result$componentsofcovariance
  out <- character(0)
  for (r in seq_along(sources)) {
    out <- c(out, paste(paste0(kind, "_row"), name, sources[r], table$Df[r], g17(table$"Sum Sq"[r]),
                        g17(table$"Mean Sq"[r]), g17(sigma$Sigma[r]), g17(sigma$"%"[r]), sep = "\t"))
  }
  phi <- result$statphi$Phi
  names <- if (threeLevel) c("Phi_ST", "Phi_SC", "Phi_CT") else "Phi_ST"
  for (s in seq_along(names)) out <- c(out, paste(paste0(kind, "_stat"), name, names[s], g17(phi[s]), sep = "\t"))
  out
}

# Phi_PT of every pair of populations with individuals, as ade4's two-level AMOVA of the pair.
pairwiseLines <- function(kind, name, D, counts) {
  used <- which(colSums(counts) > 0)
  out <- character(0)
  for (i in seq_along(used)) for (j in seq_along(used)) {
    if (j <= i) next
    p <- used[i]; q <- used[j]
    samples <- as.data.frame(counts[, c(p, q)])
    phi <- amova(samples, as.dist(sqrt(D)))$statphi$Phi[1]
    out <- c(out, paste(kind, name, p, q, g17(phi), sep = "\t"))
  }
  out
}

# The eigenvalues of ade4's is.euclid matrix, -1/2 of the double-centred squared distances.
centredEigenvalues <- function(D) eigen(-0.5 * bicenter.wt(D), symmetric = TRUE, only.values = TRUE)$values

# The Cailliez constant as ade4's cailliez() computes it, of squared distances D.
cailliezConstant <- function(D) {
  distmat <- sqrt(D)
  size <- ncol(distmat)
  m1 <- rbind(matrix(0, size, size), -diag(size))
  m2 <- rbind(-bicenter.wt(distmat * distmat), 2 * bicenter.wt(distmat))
  lambda <- eigen(cbind(m1, m2), only.values = TRUE)$values
  max(Re(lambda)[Im(lambda) < 1e-07])
}

# Eigenvalues, trace and coordinates of ade4's PCoA weighted by the fingerprints' counts.
pcoaLines <- function(name, D, counts) {
  weight <- rowSums(counts) / sum(counts)
  carried <- which(weight > 0)
  Dc <- D[carried, carried]
  w <- weight[carried]
  pco <- dudi.pco(as.dist(sqrt(Dc)), row.w = w, scannf = FALSE, nf = 10, full = FALSE)
  delta <- -0.5 * bicenter.wt(Dc, row.wt = w, col.wt = w)
  trace <- sum(diag(delta) * w)
  out <- paste("pcoa_trace", name, g17(trace), sep = "\t")
  axes <- min(10, length(pco$eig))
  for (k in seq_len(axes)) out <- c(out, paste("pcoa_eig", name, k, g17(pco$eig[k]), sep = "\t"))
  for (i in seq_along(carried)) for (k in seq_len(ncol(pco$li))) {
    out <- c(out, paste("pcoa_coord", name, carried[i], k, g17(pco$li[i, k]), sep = "\t"))
  }
  out
}

lines <- character(0)
for (name in c("two_level", "three_level", "simple_matching", "huff", "gaps", "larger", "clonal", "non_euclidean")) {
  set <- readSet(name)
  lambda <- centredEigenvalues(set$D)
  F <- length(lambda)
  lines <- c(lines, paste("euclid", name, g17(lambda[F]), g17(lambda[1]), g17(lambda[F] / lambda[1]), sep = "\t"))
  lines <- c(lines, pcoaLines(name, set$D, set$counts))
  if (name != "non_euclidean") {
    lines <- c(lines, pairwiseLines("pairwise", name, set$D, set$counts))
    clones <- set$counts
    clones[clones > 0] <- 1
    lines <- c(lines, amovaLines("clone", name, set$D, clones, set$regionOf))
  }
  if (name == "clonal") {
    clones <- set$counts
    clones[clones > 0] <- 1
    lines <- c(lines, pairwiseLines("pairwise_clone", name, set$D, clones))
  }
  if (name == "non_euclidean") {
    # Lingoes: 2c added to every off-diagonal squared distance, c = -(smallest eigenvalue).
    c <- abs(lambda[F])
    corrected <- as.matrix(lingoes(as.dist(sqrt(set$D)), cor.zero = FALSE))^2
    stopifnot(max(abs(corrected - (set$D + 2 * c * (1 - diag(F))))) < 1e-9)
    lines <- c(lines, paste("lingoes", name, g17(c), sep = "\t"),
               amovaLines("lingoes", name, corrected, set$counts, set$regionOf),
               pairwiseLines("pairwise_lingoes", name, corrected, set$counts))
    # Cailliez: c added to every off-diagonal distance.
    c <- cailliezConstant(set$D)
    corrected <- as.matrix(cailliez(as.dist(sqrt(set$D)), cor.zero = FALSE))^2
    stopifnot(max(abs(corrected - (sqrt(set$D) + c * (1 - diag(F)))^2)) < 1e-9)
    lines <- c(lines, paste("cailliez", name, g17(c), sep = "\t"),
               amovaLines("cailliez", name, corrected, set$counts, set$regionOf))
    cat(name, ": smallest/largest eigenvalue ", lambda[F] / lambda[1], "\n", sep = "")
  }
}
writeLines(c(paste("# kind\tset\tfields; from ade4 (amova, is.euclid's matrix, lingoes, cailliez, dudi.pco)",
                   "by make_analyses_expected.R"), lines), expectedFile)
