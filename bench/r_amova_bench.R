# SPDX-License-Identifier: GPL-3.0-or-later
# velmora_amova against ade4::amova with ade4::randtest, in one R session:
#
#   1. 400 individuals in 12 populations of 3 regions, 999 permutations:
#      velmora_amova at least 100 times as fast as ade4 (the table and the
#      three tests of both; ade4 gets the fingerprints with their counts, its
#      quickest form);
#   2. 2000 individuals in 20 populations of 4 regions, 9999 permutations:
#      velmora_amova under 5 s (ade4 would take far too long there).
#
#   Rscript bench/r_amova_bench.R [--runs N] [--threads T]
#
# Needs the package installed (R CMD INSTALL, see README) and ade4. Prints
# one line per target with the figures (medians of N runs, default 5; ade4
# runs once) and whether it is met. Measure on a quiet machine.
args <- commandArgs(trailingOnly = TRUE)
option <- function(name, default) {
  at <- match(name, args)
  if (is.na(at)) default else as.numeric(args[at + 1])
}
runs <- option("--runs", 5)
threads <- option("--threads", NA)
threads <- if (is.na(threads)) NULL else threads
suppressPackageStartupMessages({
  library(velmora)
  library(ade4)
})

# Individuals of populations drawn around their region's band frequencies.
make_data <- function(individuals, populations, regions, markers, seed) {
  set.seed(seed)
  region_of <- rep(seq_len(regions), each = populations / regions)
  size <- individuals / populations
  states <- NULL
  for (p in seq_len(populations)) {
    base <- region_centres[[region_of[p]]][seq_len(markers)]
    frequencies <- pmin(pmax(base + stats::rnorm(markers, 0, 0.1), 0.02), 0.98)
    states <- rbind(states, matrix(stats::rbinom(size * markers, 1, rep(frequencies, each = size)), size))
  }
  velmora_data(states, rep(paste0("p", seq_len(populations)), each = size),
               rep(paste0("r", region_of), each = size))
}

median_time <- function(expr, runs) {
  times <- vapply(seq_len(runs), function(k) system.time(force(expr()))[["elapsed"]], 0)
  stats::median(times)
}

set.seed(7)
region_centres <- lapply(1:4, function(r) stats::rbeta(200, 0.8, 0.8))

# 1. Against ade4.
x <- make_data(400, 12, 3, 100, seed = 1)
ours <- median_time(function() velmora_amova(x, permutations = 999, threads = threads), runs)
distances <- velmora_distances(x, threads = threads)
fingerprint <- attr(distances, "fingerprints")
first <- match(seq_len(max(fingerprint)), fingerprint)
population <- interaction(x$numbers$region, x$numbers$population, lex.order = TRUE, drop = TRUE)
samples <- as.data.frame.matrix(table(fingerprint, population))
structures <- data.frame(region = factor(x$numbers$region[match(levels(population), population)]))
fingerprint_distances <- stats::as.dist(sqrt(as.matrix(distances)[first, first]))
theirs <- system.time({
  result <- ade4::amova(samples, fingerprint_distances, structures)
  tests <- ade4::randtest(result, nrepet = 999)
})[["elapsed"]]
check <- velmora_amova(x, permutations = 0, threads = threads)
agree <- isTRUE(all.equal(check$table$ssd, result$results$`Sum Sq`, tolerance = 1e-9))
ratio <- theirs / ours
cat(sprintf("400 x 100 in 12 populations of 3 regions, 999 permutations: velmora_amova %.3f s, ade4::amova + randtest %.1f s: %.0f times as fast (target 100): %s%s\n",
            ours, theirs, ratio, if (ratio >= 100) "met" else "NOT met", if (agree) "" else " (the tables differ!)"))

# 2. The large one.
y <- make_data(2000, 20, 4, 200, seed = 2)
large <- median_time(function() velmora_amova(y, permutations = 9999, threads = threads), runs)
cat(sprintf("2000 x 200 in 20 populations of 4 regions, 9999 permutations: velmora_amova %.2f s (target 5 s): %s\n",
            large, if (large < 5) "met" else "NOT met"))
cat(sprintf("threads: %s of %d cores\n", if (is.null(threads)) "all" else threads, parallel::detectCores()))
