# SPDX-License-Identifier: GPL-3.0-or-later
# Bad input ends in a plain R error of the function called: the engine's
# message (file, line, record, marker) and, where there is one, the next step
# in the words of the function's arguments.

write_lines <- function(lines) {
  path <- tempfile(fileext = ".dat")
  writeLines(lines, path)
  path
}

test_that("bad input is a clear error of the function called", {
  x <- velmora_data(matrix(c(0, 1, 1, 0, 1, 1, 0, 0, 1), 3), c("a", "b", "b"))
  run <- velmora_read_run(expected_file("own_codes", "own.dis"), expected_file("own_codes", "own.grp"),
                          expected_file("own_codes", "own"))
  gaps <- matrix(c(1, NA, NA, 0), 2)
  bad <- list(
    list(quote(velmora_data(matrix(c(0, 1, 2, 0), 2), c("a", "b"))), "velmora_data",
         "matrix holds 2 (individual 1, marker 2); a state is 0, 1 or NA"),
    list(quote(velmora_data(matrix(c(0, 1, 1, 0), 2), c("a", "b", "c"))), "velmora_data",
         "population has 3 values for 2 individuals"),
    list(quote(velmora_data(matrix(c(0, 1, 1, 0), 2), c("a", "b"), region = "N")), "velmora_data",
         "region has 1 values for 2 individuals"),
    list(quote(velmora_data(matrix(0, 256, 1), seq_len(256))), "velmora_data",
         "population \"256\" would be population 256; a two-level data set holds at most 255"),
    list(quote(velmora_read(file.path(tempdir(), "none.dat"))), "velmora_read", "cannot open .*none.dat"),
    list(quote(velmora_read(write_lines(c("3 2", "1 0", "1 1 0", "1 0 5", "2 1 1")))), "velmora_read",
         "line 4, record 2, marker 2: 5 matches neither the presence code 1 nor the absence code 0"),
    list(quote(velmora_read(write_lines(c("2 2", "1 0", "1 1 9", "1 0 1")))), "velmora_read",
         "(if 9 marks a missing state, give missing_code = 9)"),
    list(quote(velmora_read(write_lines(c("3 2", "1 0", "1 1 1 0", "1 2 0 1", "2 1 1 1")))), "velmora_read",
         "line 3, record 2: population 0 is below 1\n(each record line holds a region, a population and the states: give levels = 3)"),
    list(quote(velmora_read(meadow("meadow.dat"), levels = 4)), "velmora_read", "levels must be 2 or 3"),
    list(quote(velmora_import(file.path(tempdir(), "none.csv"), "csv")), "velmora_import", "none.csv: cannot open"),
    list(quote(velmora_import(meadow("meadow.dat"), "genalex")), "velmora_import", "meadow.dat: row 1"),
    list(quote(velmora_import(meadow("meadow.dat"), "xml")), "velmora_import",
         "format takes \"genalex\", \"csv\", \"structure\""),
    list(quote(velmora_read_run(file.path(tempdir(), "none.dis"), expected_file("own_codes", "own.grp"),
                                expected_file("own_codes", "own"))), "velmora_read_run", "none.dis"),
    list(quote(velmora_amova(x, permutations = -1)), "velmora_amova",
         "permutations must be a whole number from 0 to 100000000"),
    list(quote(velmora_amova(x, seed = 2^31)), "velmora_amova", "seed must be a whole number from 0 to 2147483647"),
    list(quote(velmora_amova(x, threads = 0)), "velmora_amova", "threads must be a whole number from 1 to 4096"),
    list(quote(velmora_amova(x, measure = "euclidean")), "velmora_amova", "measure takes \"excoffier\""),
    list(quote(velmora_amova(x, missing = list(max_missing = 120))), "velmora_amova",
         "missing$max_missing must be a percentage from 0 to 100"),
    list(quote(velmora_amova(x, correction = "x")), "velmora_amova", "correction takes \"none\""),
    list(quote(velmora_amova(list())), "velmora_amova", "x must be a velmora_data"),
    list(quote(velmora_amova(velmora_data(gaps, c("a", "b")))), "velmora_amova",
         "(keep more with missing = list(max_missing = PERCENT))"),
    list(quote(velmora_amova(velmora_data(gaps, c("a", "b")), missing = list(max_missing = 100))), "velmora_amova",
         "fingerprints 1 and 2 (records 1 and 2) have no marker scored in both"),
    list(quote(velmora_pairwise(x, adjust = "none at all")), "velmora_pairwise", "adjust takes"),
    list(quote(velmora_pcoa(x, axes = 0)), "velmora_pcoa", "axes must be a whole number from 1 to 100"),
    list(quote(velmora_diversity(run)), "velmora_diversity", "needs a data set"),
    list(quote(velmora_diversity(x, by = "region")), "velmora_diversity",
         "grouping by region needs a three-level data set"),
    list(quote(velmora_distances(run)), "velmora_distances", "needs a data set"),
    list(quote(velmora_distances(x, measure = "euclidean")), "velmora_distances",
         "measure takes \"excoffier\", \"huff\", \"simple-matching\""),
    list(quote(velmora_tree(x, method = "nj", outgroup = "nobody")), "velmora_tree", "no leaf is labelled 'nobody'"),
    list(quote(velmora_tree(x, measure = "euclidean")), "velmora_tree", "measure takes \"jaccard\""),
    list(quote(velmora_mantel(x, file.path(tempdir(), "none.csv"))), "velmora_mantel", "none.csv"),
    list(quote(velmora_mantel(x, data.frame(population = 1:2, latitude = 0, longitude = 0), level = "individual",
                              genetic = "phi-pt")), "velmora_mantel", "--level individual takes --genetic distance"),
    list(quote(velmora_mantel(x, data.frame(population = 1:2, latitude = 0, longitude = 0), individuals = "i.csv")),
         "velmora_mantel", "individuals is for a run read from its files"),
    list(quote(velmora_write_files(x, tempdir(), "*.dis", "g.grp", "p")), "velmora_write_files",
         "Please specify a name for the distance file."),
    list(quote(velmora_write_files(x, file.path(tempdir(), "none"), "d.dis", "g.grp", "p")), "velmora_write_files",
         "is no folder"),
    list(quote(velmora_write_files(x, tempdir(), "d.dis", "g.grp", "p", measure = "jaccard")), "velmora_write_files",
         "measure takes \"excoffier\""))
  for (case in bad) {
    error <- tryCatch(eval(case[[1]]), error = function(e) e)
    expect_s3_class(error, "error")
    expect_match(conditionMessage(error), case[[3]], fixed = !grepl("[.*]", case[[3]]), info = deparse(case[[1]]))
    expect_identical(as.character(conditionCall(error)[[1]]), case[[2]], info = deparse(case[[1]]))
  }
})
