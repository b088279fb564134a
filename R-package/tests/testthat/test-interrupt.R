# SPDX-License-Identifier: GPL-3.0-or-later
# Ctrl+C during a long analysis stops it, and R goes on: a child R process
# sent SIGINT in the middle of an AMOVA of a hundred million permutations
# (minutes) catches the interrupt and then runs another analysis. How soon
# it stops is measured by bench/r_interrupt.R; here it only has to stop.

wait_for <- function(ready, seconds) {
  deadline <- Sys.time() + seconds
  while (!ready() && Sys.time() < deadline) Sys.sleep(0.05)
  ready()
}

test_that("an interrupt stops a long analysis and R carries on", {
  skip_on_os("windows")
  dir <- tempfile("interrupt")
  dir.create(dir)
  script <- file.path(dir, "long.R")
  writeLines(c(
    "library(velmora)",
    "x <- velmora_read(system.file('extdata', 'meadow.dat', package = 'velmora'), levels = 3, missing_code = -1)",
    "writeLines(as.character(Sys.getpid()), file.path(commandArgs(TRUE)[1], 'pid'))",
    "result <- tryCatch(velmora_amova(x, permutations = 1e8, threads = 2), interrupt = function(e) 'interrupted')",
    "cat(if (is.character(result)) result else 'finished', '\\n')",
    "cat(velmora_amova(x, permutations = 99, seed = 4, threads = 2)$tests$p_value, '\\n')"), script)
  out <- file.path(dir, "out")
  system2(file.path(R.home("bin"), "Rscript"), c(shQuote(script), shQuote(dir)), stdout = out, stderr = out,
          wait = FALSE, env = paste0("R_LIBS=", shQuote(paste(.libPaths(), collapse = .Platform$path.sep))))
  pid_file <- file.path(dir, "pid")
  expect_true(wait_for(function() file.exists(pid_file) && length(readLines(pid_file)) == 1, 120))
  pid <- as.integer(readLines(pid_file))
  Sys.sleep(1)  # well into the permutations
  tools::pskill(pid, tools::SIGINT)
  # R's own handler may start a line of its own.
  output <- function() setdiff(trimws(readLines(out, warn = FALSE)), "")
  done <- wait_for(function() length(output()) >= 2, 60)
  if (!done) tools::pskill(pid, tools::SIGKILL)
  lines <- output()
  expect_identical(lines[1], "interrupted")
  wanted <- velmora_amova(case_data("three_level"), permutations = 99, seed = 4, threads = 2)$tests$p_value
  expect_equal(as.numeric(strsplit(lines[2], " ")[[1]]), wanted)
})
