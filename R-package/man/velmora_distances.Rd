% SPDX-License-Identifier: GPL-3.0-or-later
\name{velmora_distances}
\alias{velmora_distances}
\title{Distances between individuals}
\description{
Returns the distances between the individuals of a data set: each that of
their fingerprints as the distance file of \command{velmora-prep} holds it.
}
\usage{
velmora_distances(x, measure = c("excoffier", "huff", "simple-matching"),
                  missing = list(max_missing = 5, max_missing_individual = 100),
                  threads = NULL)
}
\arguments{
  \item{x}{a data set (\code{\link{velmora_read}}, \code{\link{velmora_import}},
    \code{\link{velmora_data}}).}
  \item{measure}{the distance measure (\command{velmora-prep --measure}):
    \code{"excoffier"}, the number of markers in which two fingerprints differ
    (Excoffier et al. 1992); \code{"huff"}, \eqn{100 (1 - 2a/(n_i + n_j))}
    (Huff et al. 1993); \code{"simple-matching"}, 100 times one minus the
    simple matching coefficient. With missing states, pairs are compared on
    the markers scored in both.}
  \item{missing}{the missing-data filters of a data set with missing states:
    markers with more than \code{max_missing} percent missing are left out,
    then individuals with more than \code{max_missing_individual} percent of
    the kept markers missing (\command{--max-missing},
    \command{--max-missing-individual}).}
  \item{threads}{the number of threads; \code{NULL}: every core.}
}
\details{
Each value is the 32-bit float the seven significant digits of the distance
file read back as, so that an analysis of these distances equals the
analysis of the files. The distances are squared distances, as AMOVA takes
them: functions that square what they are given (\code{ade4::amova}) take
their square roots.
}
\value{A \code{dist} over the individuals the filters kept, labelled by their
names (or record numbers), with the attributes \code{records} (their records
in the data set) and \code{fingerprints} (their fingerprints' numbers in the
files).}
\examples{
x <- velmora_read(system.file("extdata", "meadow.dat", package = "velmora"),
                  levels = 3, missing_code = -1)
d <- velmora_distances(x, threads = 2)
attr(d, "Size")
summary(as.vector(d))
}
