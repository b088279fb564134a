# SPDX-License-Identifier: GPL-3.0-or-later
# Every analysis equals its command line on the same data: the same tables,
# the same p-values for the seed, the same text but for the lines naming files.

analyses <- list(
  amova = function(result) list(result$table, result$tests),
  pairwise = function(result) list(result$pairs),
  pcoa = function(result) list(result$eigenvalues, result$coordinates),
  mantel = function(result) list(result$statistics))

for (name in names(cases)) {
  for (analysis in grep("^(amova|pairwise|pcoa|mantel)", names(cases[[name]]), value = TRUE)) {
    test_that(paste(analysis, "of", name, "equals the command line's"), {
      result <- run_case(name, analysis)
      wanted <- read_expected_tables(name, paste0(analysis, ".csv"))
      actual <- analyses[[sub("_.*$", "", analysis)]](result)
      expect_identical(length(actual), length(wanted))
      for (k in seq_along(wanted)) expect_table(actual[[k]], wanted[[k]])
      expect_identical(report_lines(result$text), report_lines(expected_text(name, paste0(analysis, ".txt"))))
      notes <- expected_file(name, paste0(analysis, ".notes"))
      wanted_notes <- if (file.exists(notes)) sub("^velmora-[a-z]+: ", "", readLines(notes)) else character(0)
      expect_identical(result$notes, wanted_notes)
      if (startsWith(analysis, "mantel")) {
        expect_table(result$pairs, velmora:::read_table(expected_text(name, paste0(analysis, "_pairs.csv"))))
      }
      if (analysis == "pcoa") {
        expect_table(result$individuals, read_expected_tables(name, "pcoa_individuals.csv")[[2]])
      }
    })
  }
  for (analysis in grep("^diversity", names(cases[[name]]), value = TRUE)) {
    test_that(paste(analysis, "of", name, "equals the command line's"), {
      result <- run_case(name, analysis)
      for (table in c("bands", "diversity", "loci", "differentiation", "distances", "clones")) {
        wanted <- velmora:::read_table(expected_text(name, sprintf("%s_%s.csv", analysis, table)))
        expect_table(result[[table]], wanted)
      }
      expect_identical(report_lines(result$text),
                       report_lines(expected_text(name, paste0(analysis, ".txt"))))
    })
  }
  for (analysis in grep("^tree", names(cases[[name]]), value = TRUE)) {
    test_that(paste(analysis, "of", name, "equals the command line's"), {
      result <- run_case(name, analysis)
      newick <- expected_file(name, paste0(analysis, ".nwk"))
      expect_identical(result$newick, readChar(newick, file.size(newick), useBytes = TRUE))
      expect_identical(report_lines(result$text), readLines(expected_file(name, paste0(analysis, ".txt"))))
      expect_s3_class(result$tree, "phylo")
      expect_setequal(result$tree$tip.label, result$leaves$label)
      expect_identical(nrow(result$leaves), length(result$tree$tip.label))
    })
  }
}

test_that("the p-values do not depend on the thread count", {
  x <- case_data("three_level")
  one <- velmora_amova(x, permutations = 199, seed = 9, threads = 1)
  three <- velmora_amova(x, permutations = 199, seed = 9, threads = 3)
  expect_identical(one$tests, three$tests)
  expect_identical(velmora_pairwise(x, permutations = 49, threads = 1)$pairs,
                   velmora_pairwise(x, permutations = 49, threads = 3)$pairs)
})
