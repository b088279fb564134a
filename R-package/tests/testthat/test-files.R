# SPDX-License-Identifier: GPL-3.0-or-later
# The files of a run written byte for byte as velmora-prep writes them, and
# read back for the analyses that take a run.

for (name in names(cases)) {
  test_that(paste("the files of", name, "are velmora-prep's"), {
    case <- cases[[name]]
    dir <- tempfile("files")
    dir.create(dir)
    # Every case has missing states: the run says what its filter did.
    expect_message(written <- do.call(velmora_write_files,
                                      c(list(case_data(name), dir, case$files[["distance"]], case$files[["group"]],
                                             case$files[["population"]], case$files[["fingerprint"]],
                                             measure = case$measure),
                                        if (length(case$missing)) list(missing = case$missing))),
                   "^Missing data: ")
    wanted <- list.files(test_path("expected", name), pattern = "\\.(dis|grp|fpr|pop)$")
    expect_setequal(list.files(dir), wanted)
    for (file in wanted) {
      expect_identical(readBin(file.path(dir, file), "raw", 1e6), readBin(expected_file(name, file), "raw", 1e6),
                       info = file)
    }
    expect_identical(written$distance_file, file.path(dir, case$files[["distance"]]))
  })
}

test_that("a run read from its files gives the analyses of the data set", {
  name <- "three_level"
  run <- velmora_read_run(expected_file(name, "three_level.dis"), expected_file(name, "three_level.grp"),
                          expected_file(name, "pop"), labels = meadow("meadow.labels.csv"))
  expect_s3_class(run, "velmora_run")
  expect_identical(run$individuals, 84)
  from_files <- velmora_amova(run, permutations = 999, threads = 2)
  expect_table(from_files$table, run_case(name, "amova")$table)
  expect_identical(from_files$tests, read_expected_tables(name, "amova.csv")[[2]])
  expect_identical(report_lines(from_files$text),
                   report_lines(expected_text(name, "amova.txt")))
  # Saved and loaded, a run reads its files again.
  copy <- unserialize(serialize(run, NULL))
  expect_identical(velmora_amova(copy, permutations = 99, threads = 2)$tests,
                   velmora_amova(run, permutations = 99, threads = 2)$tests)
})
