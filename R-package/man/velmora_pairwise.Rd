% SPDX-License-Identifier: GPL-3.0-or-later
\name{velmora_pairwise}
\alias{velmora_pairwise}
\alias{print.velmora_pairwise}
\title{Pairwise Phi_PT between populations}
\description{
Phi_PT of every pair of populations with its permutation test, as
\command{velmora-amova --pairwise} computes it.
}
\usage{
velmora_pairwise(x, measure = "excoffier",
                 missing = list(max_missing = 5, max_missing_individual = 100),
                 permutations = 999, seed = 1, clone_correct = FALSE,
                 correction = "none", adjust = "holm", threads = NULL)
\method{print}{velmora_pairwise}(x, ...)
}
\arguments{
  \item{x, measure, missing, seed, clone_correct, correction, threads}{as for
    \code{\link{velmora_amova}}.}
  \item{permutations}{the permutations of each pair, 0 to 100000000.}
  \item{adjust}{the adjustment of the p-values for the number of pairs tested,
    as \code{\link[stats]{p.adjust}} makes it: \code{"none"},
    \code{"bonferroni"}, \code{"holm"} or \code{"fdr"} (Benjamini-Hochberg)
    (\command{velmora-amova --adjust}); the text shows the adjusted values.}
  \item{...}{not used.}
}
\details{
Each pair is the two-level AMOVA of its two populations' individuals alone;
the test permutes individuals between the two. Each pair draws from a random
stream of its own, so its p-value does not depend on the thread count.
}
\value{An object of class \code{velmora_pairwise}: \code{pairs}, a data frame
\code{population_1, name_1, population_2, name_2, phi_pt, p_value, p_adjusted,
permutations} (\code{NA}: undefined; names empty for a data set without
them); \code{phi_pt}, the symmetric matrix of Phi_PT named by the populations;
\code{text} and \code{notes} as for \code{\link{velmora_amova}}.}
\examples{
x <- velmora_read(system.file("extdata", "meadow.dat", package = "velmora"),
                  levels = 3, missing_code = -1)
p <- velmora_pairwise(x, permutations = 99, threads = 2)
p
head(p$pairs)
}
