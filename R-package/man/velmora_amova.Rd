% SPDX-License-Identifier: GPL-3.0-or-later
\name{velmora_amova}
\alias{velmora_amova}
\alias{print.velmora_amova}
\title{Analysis of molecular variance}
\description{
The AMOVA (Excoffier, Smouse & Quattro 1992) of a data set or of the files of
a run, with its permutation tests, as \command{velmora-amova} computes it.
}
\usage{
velmora_amova(x, measure = "excoffier",
              missing = list(max_missing = 5, max_missing_individual = 100),
              permutations = 9999, seed = 1, clone_correct = FALSE,
              correction = "none", threads = NULL)
\method{print}{velmora_amova}(x, ...)
}
\arguments{
  \item{x}{a data set (\code{\link{velmora_read}}, \code{\link{velmora_import}},
    \code{\link{velmora_data}}), or a run (\code{\link{velmora_read_run}}),
    whose files already hold the measure and filters.}
  \item{measure, missing}{the distances of a data set, as for
    \code{\link{velmora_distances}}.}
  \item{permutations}{the permutations of each test, 0 to 100000000.}
  \item{seed}{the seed of the permutations, a whole number from 0 to
    \eqn{2^{31} - 1}: the same seed gives the command line's p-values, whatever
    the number of threads.}
  \item{clone_correct}{\code{TRUE}: every distinct fingerprint counts once in
    each population.}
  \item{correction}{\code{"none"}, \code{"cailliez"} or \code{"lingoes"}: make
    the distances Euclidean first (up to 5000 fingerprints).}
  \item{threads}{the number of threads; \code{NULL}: every core.}
  \item{...}{not used.}
}
\details{
Phi_ST permutes individuals among all populations, Phi_SC individuals among
the populations of their region, Phi_CT whole populations among regions;
\eqn{p = (1 + k) / (1 + n)} for \eqn{k} of \eqn{n} permuted values at least the
observed one. Populations and regions without individuals take no part.
Ctrl+C stops the permutations within a second.
}
\value{An object of class \code{velmora_amova}: \code{table}, a data frame
\code{source, df, ssd, msd, sigma2, percent}; \code{tests}, a data frame
\code{statistic, value, p_value, permutations}; \code{text}, the report as
\command{velmora-amova} prints it; \code{notes}, the notes it prints on its
error stream (distances that are not Euclidean). Printing shows the notes and
the text.}
\references{Excoffier L, Smouse PE, Quattro JM (1992) Analysis of molecular
variance inferred from metric distances among DNA haplotypes. Genetics
131:479--491.}
\examples{
x <- velmora_read(system.file("extdata", "meadow.dat", package = "velmora"),
                  levels = 3, missing_code = -1)
a <- velmora_amova(x, permutations = 999, threads = 2)
a
a$table
velmora_amova(x, measure = "huff", permutations = 99, correction = "cailliez",
              threads = 2)$tests
}
