# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the package's small data set, inst/extdata/meadow.csv: made-up AFLP
# profiles of a meadow plant, 84 individuals in 8 populations of 3 valleys,
# 48 markers, a few clones (ramets of one plant), a few states not scored (two markers with more, which the
# default filter of 5 % leaves out). Each population draws from its valley's
# band frequencies, each individual from its population's, so that the
# AMOVA finds structure at both levels. Run from R-package/:
#
#   Rscript data-raw/make_meadow.R
#
# then scripts/make_r_package_expected.sh turns it into the VELMORA data set
# beside it and computes the tests' figures with the command lines.
set.seed(20240611)
markers <- 48
valleys <- list(Aster = c(Brook = 12, Cliff = 10, Dell = 9),
                Birch = c(Fern = 11, Glade = 12),
                Cedar = c(Heath = 10, Isle = 8, Jay = 12))
rows <- list()
for (valley in names(valleys)) {
  base <- stats::rbeta(markers, 0.7, 0.9)
  for (population in names(valleys[[valley]])) {
    frequencies <- pmin(pmax(base + stats::rnorm(markers, 0, 0.18), 0.02), 0.98)
    for (k in seq_len(valleys[[valley]][[population]])) {
      states <- stats::rbinom(markers, 1, frequencies)
      rows[[length(rows) + 1]] <- c(sprintf("%s-%02d", population, k), population, valley, states)
    }
  }
}
table <- do.call(rbind, rows)
# Ramets: ten individuals repeat the profile of the one before them.
for (i in sort(sample(2:nrow(table), 10))) {
  if (table[i, 2] == table[i - 1, 2]) table[i, -(1:3)] <- table[i - 1, -(1:3)]
}
# A few lanes that could not be scored, more of them at markers 7 and 31.
states <- table[, -(1:3)]
states[sample(length(states), 20)] <- "NA"
states[sample(nrow(states), 9), 7] <- "NA"
states[sample(nrow(states), 8), 31] <- "NA"
table[, -(1:3)] <- states
colnames(table) <- c("individual", "population", "region", sprintf("E%02dM%02d", rep(1:6, each = 8), 1:8))
utils::write.csv(table, "inst/extdata/meadow.csv", row.names = FALSE, quote = FALSE)

# Where the populations grow (made-up places in decimal degrees), for the
# Mantel test; and each individual a few hundred metres from its population.
sites <- data.frame(population_name = c("Brook", "Cliff", "Dell", "Fern", "Glade", "Heath", "Isle", "Jay"),
                    latitude = c(46.512, 46.538, 46.497, 46.803, 46.776, 47.102, 47.131, 47.089),
                    longitude = c(8.021, 8.064, 8.102, 8.455, 8.498, 8.912, 8.874, 8.955))
utils::write.csv(sites, "inst/extdata/meadow_sites.csv", row.names = FALSE, quote = FALSE)
at <- match(table[, 2], sites$population_name)
individuals <- data.frame(record = seq_len(nrow(table)),
                          latitude = round(sites$latitude[at] + stats::rnorm(nrow(table), 0, 0.003), 5),
                          longitude = round(sites$longitude[at] + stats::rnorm(nrow(table), 0, 0.004), 5))
utils::write.csv(individuals, "tests/testthat/meadow_individual_sites.csv", row.names = FALSE, quote = FALSE)
