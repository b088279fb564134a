% SPDX-License-Identifier: GPL-3.0-or-later
\name{velmora_read_run}
\alias{velmora_read_run}
\alias{print.velmora_run}
\title{Read the files of a run}
\description{
Reads the distance file, the group file and the population files that
\command{velmora-prep} (or \code{\link{velmora_write_files}}) wrote, for the
analyses of a run: \code{\link{velmora_amova}}, \code{\link{velmora_pairwise}}
and \code{\link{velmora_pcoa}}.
}
\usage{
velmora_read_run(distance_file, group_file, population_base, labels = NULL)
\method{print}{velmora_run}(x, ...)
}
\arguments{
  \item{distance_file}{the distance file.}
  \item{group_file}{the group file.}
  \item{population_base}{the population files' base \code{BASE}: the files are
    \file{BASE1.pop}, \file{BASE2.pop}, ... (one of them may be named instead).}
  \item{labels}{the labels file of the data set, whose population names the
    printed reports show; \code{NULL}: none.}
  \item{x}{a run.}
  \item{...}{not used.}
}
\details{
The files are read and checked against each other as \command{velmora-amova}
reads them, on every core; a malformed file is an error naming the file and
line. The run is held in memory for the analyses; a run saved and loaded
again (\code{saveRDS}) reads its files anew when analysed.
}
\value{An object of class \code{velmora_run}: the \code{files}, the counts of
\code{fingerprints}, \code{individuals}, \code{populations} and \code{regions}
that take part, and the \code{notes} of the reader.}
\examples{
x <- velmora_read(system.file("extdata", "meadow.dat", package = "velmora"),
                  levels = 3, missing_code = -1)
dir <- tempfile("run")
dir.create(dir)
files <- velmora_write_files(x, dir, "meadow.dis", "meadow.grp", "pop", threads = 2)
run <- velmora_read_run(files$distance_file, files$group_file, files$population_base)
run
velmora_amova(run, permutations = 99, threads = 2)$tests
}
