# SPDX-License-Identifier: GPL-3.0-or-later
# The three ways to a data set meet: velmora_data numbers populations and
# regions by first appearance as velmora-convert does, so it gives what
# velmora_import of the same table and velmora_read of the converted file give.

test_that("a data set made in R is the imported and the converted one", {
  table <- meadow_table()
  made <- velmora_data(table$states, table$population, table$region)
  imported <- velmora_import(meadow("meadow.csv"), "csv")
  read <- velmora_read(meadow("meadow.dat"), levels = 3, missing_code = -1)
  for (x in list(imported, read)) {
    expect_identical(unname(x$matrix), unname(made$matrix))
    expect_identical(x$numbers, made$numbers)
    expect_identical(x$population, made$population)
    expect_identical(x$region, made$region)
    expect_identical(x$labels, made$labels)
  }
  expect_identical(colnames(imported$matrix), colnames(table$states))
  expect_identical(read$codes, c(presence = 1L, absence = 0L, missing = -1L))
  expect_identical(made$codes, c(presence = 1L, absence = 0L, missing = -1L))
  expect_identical(levels(made$population), c("Brook", "Cliff", "Dell", "Fern", "Glade", "Heath", "Isle", "Jay"))
  expect_identical(read$labels_file, meadow("meadow.labels.csv"))
  expect_output(print(made), "84 individuals, 48 markers, 8 populations in 3 regions; three-level; 37 missing states")
})

test_that("populations are numbered by first appearance within their regions", {
  states <- matrix(c(1, 0, 1, 1, 0, 0), 6, 1)
  x <- velmora_data(states, c("q", "p", "q", "r", "p", "p"), c("S", "N", "S", "N", "N", "S"))
  # S comes first: region 1 holds q (1) and p (2), region 2 p (1) and r (2).
  expect_identical(x$numbers$region, c(1L, 2L, 1L, 2L, 2L, 1L))
  expect_identical(x$numbers$population, c(1L, 1L, 1L, 2L, 1L, 2L))
  expect_identical(x$codes[["missing"]], NA_integer_)
  two <- velmora_data(as.data.frame(states), c("q", "p", "q", "r", "p", "p"))
  expect_identical(two$numbers$population, c(1L, 2L, 1L, 3L, 2L, 2L))
  expect_null(two$region)
})

test_that("a file's own codes and numbers are kept", {
  x <- velmora_read(test_path("own_codes.dat"), levels = 3, missing_code = 9)
  expect_identical(x$codes, c(presence = 2L, absence = 1L, missing = 9L))
  expect_identical(x$matrix[1, ], c(m1 = 1L, m2 = 0L, m3 = NA, m4 = 0L, m5 = 1L, m6 = 1L))
  expect_identical(x$numbers$population[8:9], c(3L, 3L))
  expect_false(x$named)
  expect_null(x$labels)
})

test_that("the distances between individuals are those of their fingerprints in the distance file", {
  x <- case_data("own_codes")
  d <- velmora_distances(x, "huff", list(max_missing = 20), threads = 2)
  expect_s3_class(d, "dist")
  expect_identical(attr(d, "Size"), 12L)
  expect_identical(attr(d, "Labels"), as.character(1:12))
  # The file's lower triangle by rows, fingerprints from 1, each value the float its text reads back as.
  float <- function(x) readBin(writeBin(x, raw(), size = 4), "double", size = 4, n = length(x))
  lines <- readLines(expected_file("own_codes", "own.dis"))[-1]
  file <- matrix(0, length(lines), length(lines))
  for (i in seq_along(lines)) {
    values <- float(as.numeric(strsplit(trimws(lines[i]), " +")[[1]]))
    file[i, seq_along(values)] <- values
  }
  file <- file + t(file)
  fingerprints <- attr(d, "fingerprints")
  expect_identical(unname(as.matrix(d)), unname(file[fingerprints, fingerprints]))
})
