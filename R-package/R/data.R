# SPDX-License-Identifier: GPL-3.0-or-later
# The data sets: read by the engine's reader, imported as velmora-convert
# imports, or made from R objects; and the files of an earlier run.

#' @noRd
new_velmora_data <- function(raw, source) {
  states <- raw$states
  named <- !is.null(raw$population_names)
  markers <- if (is.null(raw$marker_names)) paste0("m", seq_len(ncol(states))) else raw$marker_names
  individuals <- raw$individual_names
  dimnames(states) <- list(individuals, markers)
  three <- raw$levels == 3
  # Populations in the order of their running numbers, the files' order.
  running <- order(raw$regions, raw$populations)
  population_labels <- if (named) raw$population_names else as.character(raw$populations)
  population <- factor(population_labels, levels = unique(population_labels[running]))
  region <- NULL
  if (three) {
    region_labels <- if (named) raw$region_names else as.character(raw$regions)
    region <- factor(region_labels, levels = unique(region_labels[running]))
  }
  structure(list(matrix = states, population = population, region = region, labels = individuals,
                 levels = as.integer(raw$levels), codes = stats::setNames(raw$codes, c("presence", "absence", "missing")),
                 numbers = data.frame(region = raw$regions, population = raw$populations),
                 named = named, source = source, notes = raw$notes),
            class = "velmora_data")
}

#' @noRd
records_of <- function(x) {
  list(levels = x$levels, codes = as.integer(x$codes), regions = as.integer(x$numbers$region),
       populations = as.integer(x$numbers$population), states = x$matrix,
       individual_names = if (x$named) x$labels else NULL,
       population_names = if (x$named) as.character(x$population) else NULL,
       region_names = if (x$named && x$levels == 3) as.character(x$region) else NULL)
}

check_levels <- function(levels) {
  if (!is_whole(levels, 2, 3)) fail("levels must be 2 or 3")
  as.integer(levels)
}

check_path <- function(path, name = "path") {
  if (!is_string(path) || !nzchar(path)) {
    fail(sprintf("%s must be the name of a file", name))
  }
  path.expand(path)
}

check_missing_code <- function(missing_code) {
  if (is.null(missing_code)) return(NULL)
  as.integer(check_whole(missing_code, "missing_code", -32768, 32767))
}

velmora_read <- function(path, levels = 2, missing_code = NULL) {
  path <- check_path(path)
  levels <- check_levels(levels)
  code <- check_missing_code(missing_code)
  raw <- engine(cpp_read(path, levels, code))
  x <- new_velmora_data(raw, path)
  x$labels_file <- if (nzchar(raw$labels_file)) raw$labels_file else NULL
  x
}

velmora_import <- function(path, format = c("genalex", "csv", "structure"), levels = NULL, missing_code = NULL) {
  path <- check_path(path)
  format <- check_choice(format, c("genalex", "csv", "structure"), "format")
  levels <- if (is.null(levels)) 0L else check_levels(levels)
  code <- if (is.null(missing_code)) -1L else check_missing_code(missing_code)
  if (code %in% c(0L, 1L)) fail("missing_code must be other than 0 and 1")
  raw <- engine(cpp_import(path, format, levels, code))
  x <- new_velmora_data(raw, path)
  x$summary <- raw$summary
  x
}

velmora_data <- function(matrix, population, region = NULL) {
  if (is.data.frame(matrix)) matrix <- as.matrix(matrix)
  if (!is.matrix(matrix) || !(is.numeric(matrix) || is.logical(matrix))) {
    fail("matrix must be a matrix or data frame of 0, 1 and NA (individuals in rows, markers in columns)")
  }
  bad <- which(!is.na(matrix) & matrix != 0 & matrix != 1)
  if (length(bad)) {
    at <- arrayInd(bad[1], dim(matrix))
    fail(sprintf("matrix holds %s (individual %d, marker %d); a state is 0, 1 or NA", format(matrix[bad[1]]),
                 at[1], at[2]))
  }
  n <- nrow(matrix)
  if (n < 1 || ncol(matrix) < 1) fail("matrix must hold at least one individual and one marker")
  check_labels <- function(x, name) {
    if (is.factor(x)) x <- as.character(x)
    if (!is.atomic(x) || length(x) != n) {
      fail(sprintf("%s has %d values for %d individuals", name, length(x), n))
    }
    if (anyNA(x)) fail(sprintf("%s has NA for individual %d", name, which(is.na(x))[1]))
    as.character(x)
  }
  population <- check_labels(population, "population")
  if (!is.null(region)) region <- check_labels(region, "region")
  states <- matrix(as.integer(matrix), nrow = n)
  individuals <- if (is.null(rownames(matrix))) as.character(seq_len(n)) else rownames(matrix)
  markers <- if (is.null(colnames(matrix))) character(0) else colnames(matrix)
  raw <- engine(cpp_make_data(states, population, region, individuals, markers))
  if (is.null(rownames(matrix))) raw$individual_names <- NULL
  x <- new_velmora_data(raw, "velmora_data()")
  if (is.null(rownames(matrix))) x$labels <- NULL
  x
}

print.velmora_data <- function(x, ...) {
  n <- nrow(x$matrix)
  populations <- nrow(unique(x$numbers))
  cat(sprintf("VELMORA data set (%s): %d individuals, %d markers, %d population%s", x$source, n, ncol(x$matrix),
              populations, if (populations == 1) "" else "s"))
  if (x$levels == 3) cat(sprintf(" in %d region%s", nlevels(x$region), if (nlevels(x$region) == 1) "" else "s"))
  missing <- sum(is.na(x$matrix))
  cat(sprintf("; %s-level; %s\n", if (x$levels == 3) "three" else "two",
              if (missing == 0) "no missing states" else sprintf("%d missing states", missing)))
  if (length(x$notes)) cat(paste("Note:", x$notes), sep = "\n")
  invisible(x)
}

velmora_read_run <- function(distance_file, group_file, population_base, labels = NULL) {
  files <- list(distance = check_path(distance_file, "distance_file"), group = check_path(group_file, "group_file"),
                population_base = check_path(population_base, "population_base"),
                labels = if (is.null(labels)) "" else check_path(labels, "labels"))
  read <- engine(cpp_read_run(files$distance, files$group, files$population_base, files$labels, 0L))
  structure(list(files = files, run = read$run, fingerprints = read$fingerprints, individuals = read$individuals,
                 populations = read$populations, regions = read$regions, notes = read$notes),
            class = "velmora_run")
}

print.velmora_run <- function(x, ...) {
  cat(sprintf("VELMORA run (%s): %d fingerprints, %s individuals in %d population%s", x$files$distance,
              x$fingerprints, format(x$individuals), x$populations, if (x$populations == 1) "" else "s"))
  if (x$regions > 1) cat(sprintf(" and %d regions", x$regions))
  cat("\n")
  if (length(x$notes)) cat(x$notes, sep = "\n")
  invisible(x)
}
