# SPDX-License-Identifier: GPL-3.0-or-later
# The cases whose figures the command lines computed (expected/CASE, made by
# the project's scripts/make_r_package_expected.sh with the same options),
# each with the data set read the way the case tries: velmora_read of the
# shipped data set, velmora_import of its CSV, velmora_data of R objects.

meadow <- function(file) system.file("extdata", file, package = "velmora", mustWork = TRUE)

meadow_table <- function() {
  table <- utils::read.csv(meadow("meadow.csv"), check.names = FALSE, stringsAsFactors = FALSE)
  states <- as.matrix(table[, -(1:3)])
  rownames(states) <- table$individual
  list(states = states, population = table$population, region = table$region)
}

case_data <- function(name) {
  switch(name,
         three_level = velmora_read(meadow("meadow.dat"), levels = 3, missing_code = -1),
         two_level_huff = velmora_import(meadow("meadow.csv"), "csv", levels = 2),
         simple_matching = with(meadow_table(), velmora_data(states, population, region)),
         own_codes = velmora_read(test_path("own_codes.dat"), levels = 3, missing_code = 9))
}

cases <- list(
  three_level = list(
    measure = "excoffier", missing = list(), files = c(distance = "three_level.dis", group = "three_level.grp",
                                                        population = "pop", fingerprint = "three_level.fpr"),
    amova = list(permutations = 999), pairwise = list(permutations = 199, seed = 5), pcoa = list(axes = 4),
    diversity = list(permutations = 99),
    diversity_by_region = list(by = "region", ploidy = "haploid", polymorphic = "5", lm_min_absent = 2,
                               permutations = 49, seed = 3),
    tree = list(bootstrap = 20, seed = 3),
    tree_nj = list(method = "nj", measure = "excoffier", outgroup = "Brook-01", bootstrap = 10),
    tree_populations = list(of = "populations", population_distance = "phi-pt", method = "nj", bootstrap = 10),
    mantel = list(coordinates = meadow("meadow_sites.csv"), permutations = 999),
    mantel_individual = list(level = "individual", method = "spearman", permutations = 99,
                             coordinates = test_path("meadow_individual_sites.csv"))),
  two_level_huff = list(
    measure = "huff", missing = list(max_missing = 10, max_missing_individual = 3),
    files = c(distance = "two_level_huff.dis", group = "two_level_huff.grp", population = "pop",
              fingerprint = "two_level_huff.fpr"),
    amova = list(permutations = 499, seed = 11, clone_correct = TRUE),
    pairwise = list(permutations = 99, correction = "cailliez", adjust = "fdr"), diversity = list(permutations = 0),
    tree_fingerprints = list(of = "fingerprints", method = "nj", measure = "dice", negative = "zero"),
    tree_nei = list(of = "populations", population_distance = "nei1972", ploidy = "haploid", bootstrap = 10)),
  simple_matching = list(
    measure = "simple-matching", missing = list(),
    files = c(distance = "simple_matching.dis", group = "simple_matching.grp", population = "pop",
              fingerprint = "simple_matching.fpr"),
    amova = list(permutations = 99, seed = 2, correction = "lingoes"), pcoa = list(axes = 3)),
  own_codes = list(
    measure = "huff", missing = list(max_missing = 20),
    files = c(distance = "own.dis", group = "own.grp", population = "own", fingerprint = "own.fpr"),
    amova = list(permutations = 99)))

expected_file <- function(name, file) test_path("expected", name, file)

# Runs `analysis` of case `name` as the command line ran it, on 2 threads.
run_case <- function(name, analysis, x = case_data(name)) {
  case <- cases[[name]]
  options <- case[[analysis]]
  kind <- sub("_.*$", "", analysis)
  fun <- switch(kind, amova = velmora_amova, pairwise = velmora_pairwise, pcoa = velmora_pcoa,
                diversity = velmora_diversity, tree = velmora_tree, mantel = velmora_mantel)
  arguments <- c(list(x), options, list(missing = case$missing, threads = 2))
  # The trees have measures of their own.
  if (kind %in% c("amova", "pairwise", "pcoa", "mantel")) arguments$measure <- case$measure
  do.call(fun, arguments)
}

# Expects the data frame `actual` to equal the command line's CSV table
# `wanted`: the same columns, numbers to 1e-12, p-values and counts identical.
expect_table <- function(actual, wanted) {
  expect_identical(names(actual), names(wanted))
  expect_identical(nrow(actual), nrow(wanted))
  for (column in names(wanted)) {
    a <- actual[[column]]
    w <- wanted[[column]]
    if (is.double(w) && !grepl("^p_value$|_p$|permutations", column)) {
      expect_equal(a, w, tolerance = 1e-12, info = column)
    } else {
      expect_identical(a, w, info = column)
    }
  }
}

# Returns the lines of a report, without those naming the input files.
report_lines <- function(text) {
  lines <- strsplit(text, "\n", fixed = TRUE)[[1]]
  lines[!grepl("^(Distance file|Data file|Coordinates): ", lines)]
}

# Returns the text of the expected file `file` of case `name`, its lines joined.
expected_text <- function(name, file) paste(readLines(expected_file(name, file)), collapse = "\n")

read_expected_tables <- function(name, file) velmora:::read_tables(expected_text(name, file))
