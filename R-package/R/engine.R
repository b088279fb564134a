# SPDX-License-Identifier: GPL-3.0-or-later
# What the functions share: the checks of their arguments, the calls of the
# engine (its errors re-raised as the caller's), and the reading of the
# command lines' CSV tables into data frames.

# Runs `expr`, an engine call, for the function that called engine(): an
# error of the engine becomes that function's error. An interrupt passes.
engine <- function(expr) {
  call <- sys.call(-1)
  tryCatch(expr, error = function(e) stop(simpleError(conditionMessage(e), call)))
}

# Reads one CSV table of a command line.
read_table <- function(text) {
  if (!nzchar(text)) return(data.frame())
  utils::read.csv(text = text, stringsAsFactors = FALSE, check.names = FALSE, na.strings = "NA")
}

# Reads the tables of a command line's CSV output, separated by empty lines.
read_tables <- function(text) {
  parts <- strsplit(text, "\n\n", fixed = TRUE)[[1]]
  lapply(parts, read_table)
}

is_whole <- function(x, low, high) {
  is.numeric(x) && length(x) == 1 && !is.na(x) && x == round(x) && x >= low && x <= high
}

check_whole <- function(x, name, low, high) {
  if (!is_whole(x, low, high)) {
    stop(sprintf("%s must be a whole number from %s to %s", name, format(low, scientific = FALSE),
                 format(high, scientific = FALSE)), call. = FALSE)
  }
  x
}

# Returns the engine's thread count for `threads` (NULL: every core, 0).
check_threads <- function(threads) {
  if (is.null(threads)) return(0L)
  as.integer(check_whole(threads, "threads", 1, 4096))
}

check_seed <- function(seed) check_whole(seed, "seed", 0, 2^31 - 1)

check_permutations <- function(permutations) check_whole(permutations, "permutations", 0, 1e8)

check_flag <- function(x, name) {
  if (!is.logical(x) || length(x) != 1 || is.na(x)) stop(sprintf("%s must be TRUE or FALSE", name), call. = FALSE)
  x
}

check_choice <- function(x, choices, name) {
  if (!is.character(x) || length(x) < 1 || !(x[1] %in% choices)) {
    stop(sprintf("%s takes %s", name, paste(sprintf("\"%s\"", choices), collapse = ", ")), call. = FALSE)
  }
  x[1]
}

measures <- c("excoffier", "huff", "simple-matching")

# Returns the missing-data filters for the engine: `missing` completed by the defaults.
check_missing <- function(missing) {
  defaults <- list(max_missing = 5, max_missing_individual = 100)
  if (!is.list(missing) || (length(missing) > 0 && is.null(names(missing))) ||
      !all(names(missing) %in% names(defaults))) {
    stop("missing must be a list of max_missing and max_missing_individual (percentages)", call. = FALSE)
  }
  filters <- utils::modifyList(defaults, missing)
  for (name in names(defaults)) {
    value <- filters[[name]]
    if (!is.numeric(value) || length(value) != 1 || is.na(value) || value < 0 || value > 100) {
      stop(sprintf("missing$%s must be a percentage from 0 to 100", name), call. = FALSE)
    }
    filters[[name]] <- as.numeric(value)
  }
  filters$max_missing_chosen <- !is.null(missing$max_missing)
  filters
}

# Returns what the engine analyses of `x`: a data set or the files of a run.
source_of <- function(x) {
  if (inherits(x, "velmora_data")) {
    return(list(kind = "data", records = records_of(x), name = x$source))
  }
  if (inherits(x, "velmora_run")) {
    return(list(kind = "run", files = unname(unlist(x$files)), run = x$run))
  }
  stop("x must be a velmora_data (velmora_read, velmora_import, velmora_data) or a run (velmora_read_run)",
       call. = FALSE)
}

require_data <- function(x, what) {
  if (!inherits(x, "velmora_data")) {
    stop(sprintf("%s needs a data set (velmora_read, velmora_import, velmora_data), not the files of a run", what),
         call. = FALSE)
  }
}

# Prints the notes of an analysis, then its text as the command line prints it.
print_report <- function(x) {
  if (length(x$notes)) cat(x$notes, sep = "\n")
  cat(x$text)
  invisible(x)
}
