% SPDX-License-Identifier: GPL-3.0-or-later
\name{velmora_data}
\alias{velmora_data}
\title{Make a data set from R objects}
\description{
Makes a data set of dominant markers from a 0/1 matrix and the individuals'
populations (and regions), numbered as \command{velmora-convert} numbers an
imported table.
}
\usage{
velmora_data(matrix, population, region = NULL)
}
\arguments{
  \item{matrix}{a matrix or data frame of 0 (absent), 1 (present) and \code{NA}
    (not scored), one row per individual, one column per marker; its row
    names, if any, name the individuals and its column names the markers.}
  \item{population}{the population of each individual: a factor or vector of
    labels.}
  \item{region}{the region of each individual, for a three-level data set;
    \code{NULL}: two levels.}
}
\details{
Regions are numbered 1, 2, ... in the order of their first individual, and
populations in the order of their first individual within their region
(without regions, overall): a population is a label within its region, the
same label in two regions being two populations. This is how
\command{velmora-convert} numbers them, so the random streams of the
permutations, and the p-values, equal those of the command lines run on
the same table. Missing states are written -1 for the engine.

An adegenet \code{genlight} or a presence/absence \code{genind} turns into the
matrix with \code{as.matrix}: \code{velmora_data(as.matrix(g), pop(g))} (a
\code{genind} of dominant markers holds one column per marker, 0 or 1).
}
\value{A \code{velmora_data}, as \code{\link{velmora_read}} describes it.}
\seealso{\code{\link{velmora_read}}, \code{\link{velmora_import}}}
\examples{
set.seed(1)
states <- matrix(rbinom(30 * 12, 1, 0.4), 30)
states[3, 5] <- NA
x <- velmora_data(states, rep(c("north", "south", "east"), each = 10))
x
velmora_amova(x, permutations = 99, threads = 2)$tests
}
