% SPDX-License-Identifier: GPL-3.0-or-later
\name{velmora_write_files}
\alias{velmora_write_files}
\title{Write the files of a run}
\description{
Writes the distance file, the group file, the population files and (when
named) the fingerprint file of a data set, byte for byte as
\command{velmora-prep} writes them.
}
\usage{
velmora_write_files(x, dir, distance_file, group_file, population_name,
                    fingerprint_file = NULL,
                    measure = c("excoffier", "huff", "simple-matching"),
                    missing = list(max_missing = 5, max_missing_individual = 100),
                    threads = NULL)
}
\arguments{
  \item{x}{a data set (\code{\link{velmora_read}}, \code{\link{velmora_import}},
    \code{\link{velmora_data}}).}
  \item{dir}{the folder to write into.}
  \item{distance_file, group_file}{the names of the distance and group files.}
  \item{population_name}{the generic population name \code{NAME}: the
    population files are \file{NAME1.pop}, \file{NAME2.pop}, ...}
  \item{fingerprint_file}{the name of the fingerprint file; \code{NULL}: none.}
  \item{measure, missing, threads}{as for \code{\link{velmora_distances}}.}
}
\details{
The run is \command{velmora-prep}'s own: its name tests, stages and messages.
What it tells (the summary of the missing data, undefined distances of
\code{"huff"}) comes as R messages. Every file appears under its name only
once complete.
}
\value{Invisibly, a list of the paths written: \code{distance_file},
\code{group_file}, \code{population_base} (for \code{\link{velmora_read_run}})
and \code{fingerprint_file}.}
\examples{
x <- velmora_read(system.file("extdata", "meadow.dat", package = "velmora"),
                  levels = 3, missing_code = -1)
dir <- tempfile("files")
dir.create(dir)
files <- velmora_write_files(x, dir, "meadow.dis", "meadow.grp", "pop",
                             fingerprint_file = "meadow.fpr", threads = 2)
list.files(dir)
readLines(files$group_file)
}
