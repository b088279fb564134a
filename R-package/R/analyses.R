# SPDX-License-Identifier: GPL-3.0-or-later
# The analyses of VELMORA's command lines, on a data set or on the files of a
# run, with their print and plot methods.

velmora_distances <- function(x, measure = c("excoffier", "huff", "simple-matching"),
                              missing = list(max_missing = 5, max_missing_individual = 100), threads = NULL) {
  require_data(x, "velmora_distances")
  measure <- check_choice(measure, measures, "measure")
  filters <- check_missing(missing, missing(missing))
  found <- engine(cpp_distances(source_of(x), measure, filters, check_threads(threads)))
  labels <- if (is.null(x$labels)) as.character(found$records) else x$labels[found$records]
  structure(found$values, Size = length(found$records), Labels = labels, Diag = FALSE, Upper = FALSE,
            method = measure, call = match.call(), records = found$records, fingerprints = found$fingerprints,
            class = "dist")
}

velmora_write_files <- function(x, dir, distance_file, group_file, population_name, fingerprint_file = NULL,
                                measure = c("excoffier", "huff", "simple-matching"),
                                missing = list(max_missing = 5, max_missing_individual = 100), threads = NULL) {
  require_data(x, "velmora_write_files")
  dir <- check_path(dir, "dir")
  if (!dir.exists(dir)) fail(sprintf("dir %s is no folder", dir))
  name <- function(value, what, default) {
    if (is.null(value)) return(default)
    if (!is_string(value)) fail(sprintf("%s must be a file name", what))
    value
  }
  distance_file <- name(distance_file, "distance_file", "*.dis")
  group_file <- name(group_file, "group_file", "*.grp")
  population_name <- name(population_name, "population_name", "")
  fingerprint_file <- name(fingerprint_file, "fingerprint_file", "")
  measure <- check_choice(measure, measures, "measure")
  filters <- check_missing(missing, missing(missing))
  data_file <- tempfile("velmora", fileext = ".dat")
  on.exit(unlink(data_file), add = TRUE)
  written <- engine(cpp_write_files(source_of(x), data_file, dir, distance_file, group_file, population_name,
                                    fingerprint_file, measure, filters, check_threads(threads)))
  for (line in c(utils::head(written$messages, -1), written$notes)) message(line)
  paths <- list(distance_file = file.path(dir, distance_file), group_file = file.path(dir, group_file),
                population_base = file.path(dir, population_name),
                fingerprint_file = if (nzchar(fingerprint_file)) file.path(dir, fingerprint_file) else NULL)
  invisible(paths)
}

check_correction <- function(correction) check_choice(correction, c("none", "cailliez", "lingoes"), "correction")

velmora_amova <- function(x, measure = "excoffier", missing = list(max_missing = 5, max_missing_individual = 100),
                          permutations = 9999, seed = 1, clone_correct = FALSE, correction = "none",
                          threads = NULL) {
  source <- source_of(x)
  measure <- check_choice(measure, measures, "measure")
  filters <- check_missing(missing, missing(missing))
  found <- engine(cpp_amova(source, measure, filters, check_permutations(permutations), check_seed(seed),
                            check_flag(clone_correct, "clone_correct"), check_correction(correction),
                            check_threads(threads)))
  tables <- read_tables(found$csv)
  structure(list(table = tables[[1]], tests = tables[[2]], seed = seed, text = found$text, notes = found$notes),
            class = "velmora_amova")
}

print.velmora_amova <- function(x, ...) print_report(x)

check_adjust <- function(adjust) check_choice(adjust, c("none", "bonferroni", "holm", "fdr"), "adjust")

velmora_pairwise <- function(x, measure = "excoffier", missing = list(max_missing = 5, max_missing_individual = 100),
                             permutations = 999, seed = 1, clone_correct = FALSE, correction = "none",
                             adjust = "holm", threads = NULL) {
  source <- source_of(x)
  measure <- check_choice(measure, measures, "measure")
  filters <- check_missing(missing, missing(missing))
  adjust <- check_adjust(adjust)
  found <- engine(cpp_pairwise(source, measure, filters, check_permutations(permutations), check_seed(seed),
                               check_flag(clone_correct, "clone_correct"), check_correction(correction), adjust,
                               check_threads(threads)))
  pairs <- read_table(found$csv)
  # The matrix for R: Phi_PT below the diagonal, as the text shows it.
  names <- found$population_names
  phi <- matrix(NA_real_, length(names), length(names), dimnames = list(names, names))
  at <- cbind(match(pairs$population_2, found$populations), match(pairs$population_1, found$populations))
  phi[at] <- pairs$phi_pt
  phi[at[, 2:1, drop = FALSE]] <- pairs$phi_pt
  diag(phi) <- 0
  structure(list(pairs = pairs, phi_pt = phi, adjust = adjust, seed = seed, text = found$text, notes = found$notes),
            class = "velmora_pairwise")
}

print.velmora_pairwise <- function(x, ...) print_report(x)

velmora_pcoa <- function(x, measure = "excoffier", missing = list(max_missing = 5, max_missing_individual = 100),
                         axes = 10, threads = NULL) {
  source <- source_of(x)
  measure <- check_choice(measure, measures, "measure")
  filters <- check_missing(missing, missing(missing))
  found <- engine(cpp_pcoa(source, measure, filters, as.integer(check_whole(axes, "axes", 1, 100)),
                           check_threads(threads)))
  tables <- read_tables(found$csv)
  individuals <- if (nzchar(found$individuals_csv)) read_tables(found$individuals_csv)[[2]] else NULL
  structure(list(eigenvalues = tables[[1]], coordinates = tables[[2]], individuals = individuals,
                 points = found$points, populations = found$populations, text = found$text, notes = found$notes),
            class = "velmora_pcoa")
}

print.velmora_pcoa <- function(x, ...) print_report(x)

plot.velmora_pcoa <- function(x, axes = c(1, 2), col = NULL, legend = TRUE, ...) {
  kept <- nrow(x$eigenvalues)
  if (!is.numeric(axes) || length(axes) != 2 || any(!axes %in% seq_len(kept))) {
    fail(sprintf("axes must be two of the %d axes kept", kept))
  }
  points <- x$points
  at <- match(points$fingerprint, x$coordinates$fingerprint)
  horizontal <- x$coordinates[[paste0("axis_", axes[1])]][at]
  vertical <- x$coordinates[[paste0("axis_", axes[2])]][at]
  populations <- x$populations
  if (is.null(col)) col <- grDevices::hcl.colors(nrow(populations), "Dark 3")
  colour <- rep_len(col, nrow(populations))[match(points$population, populations$population)]
  percent <- x$eigenvalues$percent
  label <- function(k) sprintf("Axis %d (%.1f %%)", k, percent[k])
  graphics::plot(horizontal, vertical, col = colour, pch = 19, cex = sqrt(points$individuals) * 0.8,
                 xlab = label(axes[1]), ylab = label(axes[2]), ...)
  graphics::abline(h = 0, v = 0, col = "grey80", lty = 3)
  if (isTRUE(legend)) {
    graphics::legend("topright", legend = populations$name, col = rep_len(col, nrow(populations)), pch = 19,
                     bty = "n", cex = 0.8)
  }
  invisible(x)
}

velmora_diversity <- function(x, missing = list(max_missing = 5, max_missing_individual = 100),
                              by = "population", ploidy = "diploid", polymorphic = "all", lm_min_absent = 3,
                              permutations = 999, seed = 1, threads = NULL) {
  require_data(x, "velmora_diversity")
  filters <- check_missing(missing, missing(missing))
  by <- check_choice(by, c("population", "region"), "by")
  ploidy <- check_choice(ploidy, c("diploid", "haploid"), "ploidy")
  polymorphic <- check_choice(as.character(polymorphic), c("all", "5"), "polymorphic")
  lm_min_absent <- as.integer(check_whole(lm_min_absent, "lm_min_absent", 0, 32767))
  found <- engine(cpp_diversity(source_of(x), filters, by, ploidy, polymorphic, lm_min_absent,
                                check_permutations(permutations), check_seed(seed), check_threads(threads)))
  tables <- lapply(found$tables, read_table)
  structure(c(tables, list(text = found$text, notes = found$notes)), class = "velmora_diversity")
}

print.velmora_diversity <- function(x, ...) print_text(x)

velmora_tree <- function(x, missing = list(max_missing = 5, max_missing_individual = 100), of = "individuals",
                         measure = NULL, population_distance = "nei1978", ploidy = "diploid", method = "upgma",
                         outgroup = NULL, bootstrap = 0, seed = 1, negative = "keep", threads = NULL) {
  require_data(x, "velmora_tree")
  filters <- check_missing(missing, missing(missing))
  of <- check_choice(of, c("individuals", "fingerprints", "populations"), "of")
  population_distance <- check_choice(population_distance, c("nei1978", "nei1972", "phi-pt"), "population_distance")
  phi <- of == "populations" && population_distance == "phi-pt"
  if (!is.null(measure)) {
    if (of == "populations" && !phi) {
      fail("measure is for individuals, fingerprints and population_distance = \"phi-pt\": Nei's distances come from band frequencies")
    }
    measure <- check_choice(measure, if (phi) measures else c("jaccard", "dice", "simple-matching", "excoffier", "huff"),
                            "measure")
  }
  ploidy <- check_choice(ploidy, c("diploid", "haploid"), "ploidy")
  method <- check_choice(method, c("upgma", "nj"), "method")
  if (is.null(outgroup)) outgroup <- ""
  if (!is_string(outgroup)) fail("outgroup must be a leaf's label")
  negative <- check_choice(negative, c("keep", "zero"), "negative")
  found <- engine(cpp_tree(source_of(x), filters, of, if (is.null(measure)) "" else measure, population_distance,
                           ploidy, method, outgroup, check_whole(bootstrap, "bootstrap", 0, 1e6), check_seed(seed),
                           negative, check_threads(threads)))
  structure(list(tree = ape::read.tree(text = found$newick), newick = found$newick, leaves = found$leaves,
                 populations = found$population_names, cophenetic = found$cophenetic, bootstrap = bootstrap,
                 text = found$text, notes = found$notes),
            class = "velmora_tree")
}

print.velmora_tree <- function(x, ...) print_text(x)

plot.velmora_tree <- function(x, col = NULL, support = x$bootstrap > 0, legend = TRUE, ...) {
  first <- as.integer(sub(" .*", "", x$leaves$populations))
  numbers <- sort(unique(first))
  if (is.null(col)) col <- grDevices::hcl.colors(length(numbers), "Dark 3")
  col <- rep_len(col, length(numbers))
  tree <- x$tree
  # The tree's tips in the order of the Newick text: match them to the leaves by label.
  colour <- col[match(first[match(tree$tip.label, x$leaves$label)], numbers)]
  ape::plot.phylo(tree, tip.color = colour, ...)
  if (isTRUE(support) && !is.null(tree$node.label)) {
    ape::nodelabels(tree$node.label, frame = "none", adj = c(1.2, -0.4), cex = 0.7)
  }
  if (isTRUE(legend)) {
    names <- x$populations$name[match(numbers, x$populations$population)]
    names[is.na(names)] <- as.character(numbers[is.na(names)])
    graphics::legend("topright", legend = names, text.col = col, bty = "n", cex = 0.8)
  }
  invisible(x)
}

# Returns the file the engine reads for `value`: its path, or a CSV written of a data frame or matrix.
csv_file <- function(value, name, row_names = FALSE) {
  if (is.null(value)) return("")
  if (is_string(value)) return(path.expand(value))
  if (!is.data.frame(value) && !is.matrix(value)) fail(sprintf("%s must be a file name, a data frame or a matrix", name))
  path <- tempfile(name, fileext = ".csv")
  utils::write.csv(value, path, row.names = row_names)
  path
}

velmora_mantel <- function(x, coordinates, measure = "excoffier",
                           missing = list(max_missing = 5, max_missing_individual = 100), level = "population",
                           individuals = NULL, genetic = NULL, genetic_matrix = NULL, geographic = "km",
                           method = "pearson", control = NULL, clone_correct = FALSE, correction = "none",
                           permutations = 9999, seed = 1, threads = NULL) {
  source <- source_of(x)
  measure <- check_choice(measure, measures, "measure")
  filters <- check_missing(missing, missing(missing))
  level <- check_choice(level, c("population", "individual"), "level")
  if (is.null(genetic)) genetic <- if (level == "individual") "distance" else "phi-pt"
  genetic <- check_choice(genetic, c("phi-pt", "linearized", "distance"), "genetic")
  geographic <- check_choice(geographic, c("km", "log-km", "planar"), "geographic")
  method <- check_choice(method, c("pearson", "spearman"), "method")
  if (!is.null(individuals) && inherits(x, "velmora_data")) {
    fail("individuals is for a run read from its files: a data set knows its individuals")
  }
  files <- c(coordinates = csv_file(coordinates, "coordinates"), individuals = csv_file(individuals, "individuals"),
             genetic_matrix = csv_file(genetic_matrix, "genetic_matrix", row_names = TRUE),
             control = csv_file(control, "control", row_names = TRUE))
  written <- files[!vapply(list(coordinates, individuals, genetic_matrix, control), is.character, TRUE) & nzchar(files)]
  on.exit(unlink(written), add = TRUE)
  found <- engine(cpp_mantel(source, measure, filters, files[["coordinates"]], level, files[["individuals"]], genetic,
                             files[["genetic_matrix"]], geographic, method, files[["control"]],
                             check_flag(clone_correct, "clone_correct"), check_correction(correction),
                             check_permutations(permutations), check_seed(seed), check_threads(threads)))
  structure(list(statistics = read_table(found$csv), pairs = read_table(found$pairs), seed = seed, text = found$text,
                 notes = found$notes),
            class = "velmora_mantel")
}

print.velmora_mantel <- function(x, ...) print_report(x)
