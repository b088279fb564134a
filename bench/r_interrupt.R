# SPDX-License-Identifier: GPL-3.0-or-later
# How soon Ctrl+C stops a long velmora_amova: a child R process runs an AMOVA
# of 2000 individuals with a hundred million permutations (minutes); SIGINT
# is sent at several moments of it (reading, the Euclidean check, the
# permutations), and the child says when the interrupt reached R and that R
# goes on. Target: within a second, every time.
#
#   Rscript bench/r_interrupt.R [--threads T]
#
# Needs the package installed (R CMD INSTALL, see README); Linux or macOS.
args <- commandArgs(trailingOnly = TRUE)
threads <- if ("--threads" %in% args) as.numeric(args[match("--threads", args) + 1]) else 2
dir <- tempfile("interrupt")
dir.create(dir)
script <- file.path(dir, "child.R")
writeLines(c(
  "library(velmora)",
  "set.seed(2)",
  "states <- matrix(rbinom(2000 * 200, 1, 0.4), 2000)",
  "x <- velmora_data(states, rep(1:20, each = 100), rep(1:4, each = 500))",
  "dir <- commandArgs(TRUE)[1]",
  "writeLines(as.character(Sys.getpid()), file.path(dir, 'pid'))",
  sprintf("started <- Sys.time(); result <- tryCatch(velmora_amova(x, permutations = 1e8, threads = %d), interrupt = function(e) 'interrupted')", threads),
  "stopped <- as.numeric(Sys.time())",
  "writeLines(c(format(stopped, digits = 17), if (is.character(result)) result else 'finished', format(sum(1:10))), file.path(dir, 'done'))"),
  script)

wait_for <- function(ready, seconds) {
  deadline <- Sys.time() + seconds
  while (!ready() && Sys.time() < deadline) Sys.sleep(0.01)
  ready()
}

latencies <- c()
for (delay in c(0.1, 0.5, 1, 2, 4)) {
  unlink(file.path(dir, c("pid", "done")))
  system2(file.path(R.home("bin"), "Rscript"), c(shQuote(script), shQuote(dir)), wait = FALSE,
          stdout = FALSE, stderr = FALSE)
  stopifnot(wait_for(function() file.exists(file.path(dir, "pid")) && length(readLines(file.path(dir, "pid"))) == 1, 60))
  pid <- as.integer(readLines(file.path(dir, "pid")))
  Sys.sleep(delay)
  sent <- as.numeric(Sys.time())
  tools::pskill(pid, tools::SIGINT)
  if (!wait_for(function() file.exists(file.path(dir, "done")) && length(readLines(file.path(dir, "done"))) == 3, 30)) {
    tools::pskill(pid, tools::SIGKILL)
    stop(sprintf("no stop within 30 s of SIGINT sent %.1f s into the analysis", delay))
  }
  done <- readLines(file.path(dir, "done"))
  latency <- as.numeric(done[1]) - sent
  latencies <- c(latencies, latency)
  cat(sprintf("SIGINT %.1f s into the analysis: %s after %.3f s, then R went on (%s)\n", delay, done[2], latency,
              done[3]))
}
cat(sprintf("longest: %.3f s (target 1 s): %s\n", max(latencies), if (max(latencies) < 1) "met" else "NOT met"))
