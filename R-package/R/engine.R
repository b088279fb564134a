# SPDX-License-Identifier: GPL-3.0-or-later
# What the functions share: the checks of their arguments, the calls of the
# engine (its errors re-raised as the caller's), and the reading of the
# command lines' CSV tables into data frames.

# Returns the call of the package's function the user called (the innermost
# velmora_* one), which its errors name.
user_call <- function() {
  calls <- sys.calls()
  named <- vapply(calls, function(call) {
    f <- call[[1]]
    if (is.call(f) && length(f) == 3 && as.character(f[[1]]) %in% c("::", ":::")) f <- f[[3]]
    if (is.name(f)) as.character(f) else ""
  }, "")
  user <- which(startsWith(named, "velmora_"))
  if (length(user)) calls[[max(user)]] else NULL
}

# Stops with `message`, an error of the function the user called.
fail <- function(message) stop(simpleError(message, user_call()))

# Runs `expr`, an engine call: an error of the engine becomes the error of
# the function the user called. An interrupt passes.
engine <- function(expr) tryCatch(expr, error = function(e) fail(conditionMessage(e)))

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

# Whether `x` is one string, not NA.
is_string <- function(x) is.character(x) && length(x) == 1 && !is.na(x)

check_whole <- function(x, name, low, high) {
  if (!is_whole(x, low, high)) {
    fail(sprintf("%s must be a whole number from %s to %s", name, format(low, scientific = FALSE),
                 format(high, scientific = FALSE)))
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
  if (!is.logical(x) || length(x) != 1 || is.na(x)) fail(sprintf("%s must be TRUE or FALSE", name))
  x
}

check_choice <- function(x, choices, name) {
  if (!is.character(x) || length(x) < 1 || !(x[1] %in% choices)) {
    fail(sprintf("%s takes %s", name, paste(sprintf("\"%s\"", choices), collapse = ", ")))
  }
  x[1]
}

measures <- c("excoffier", "huff", "simple-matching")

# The defaults of the missing-data filters, as the functions' signatures show them.
missing_defaults <- list(max_missing = 5, max_missing_individual = 100)

# Returns the missing-data filters for the engine: `missing` completed by the
# defaults; all of them when `defaulted` (the caller was not given `missing`),
# so that max_missing counts as chosen only when the user gave it.
check_missing <- function(missing, defaulted = FALSE) {
  if (defaulted) missing <- list()
  if (!is.list(missing) || (length(missing) > 0 && is.null(names(missing))) ||
      !all(names(missing) %in% names(missing_defaults))) {
    fail("missing must be a list of max_missing and max_missing_individual (percentages)")
  }
  filters <- utils::modifyList(missing_defaults, missing)
  for (name in names(missing_defaults)) {
    value <- filters[[name]]
    if (!is.numeric(value) || length(value) != 1 || is.na(value) || value < 0 || value > 100) {
      fail(sprintf("missing$%s must be a percentage from 0 to 100", name))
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
  fail("x must be a velmora_data (velmora_read, velmora_import, velmora_data) or a run (velmora_read_run)")
}

require_data <- function(x, what) {
  if (!inherits(x, "velmora_data")) {
    fail(sprintf("%s needs a data set (velmora_read, velmora_import, velmora_data), not the files of a run", what))
  }
}

# Prints the text of an analysis as the command line prints it.
print_text <- function(x) {
  cat(x$text)
  invisible(x)
}

# Prints the notes of an analysis, then its text as the command line prints it.
print_report <- function(x) {
  if (length(x$notes)) cat(x$notes, sep = "\n")
  print_text(x)
}
