% SPDX-License-Identifier: GPL-3.0-or-later
\name{velmora_diversity}
\alias{velmora_diversity}
\alias{print.velmora_diversity}
\title{Genetic diversity and differentiation}
\description{
The tables of genetic diversity and differentiation of a data set, as
\command{velmora-diversity} computes them.
}
\usage{
velmora_diversity(x, missing = list(max_missing = 5, max_missing_individual = 100),
                  by = "population", ploidy = "diploid", polymorphic = "all",
                  lm_min_absent = 3, permutations = 999, seed = 1, threads = NULL)
\method{print}{velmora_diversity}(x, ...)
}
\arguments{
  \item{x}{a data set (\code{\link{velmora_read}}, \code{\link{velmora_import}},
    \code{\link{velmora_data}}).}
  \item{missing}{as for \code{\link{velmora_distances}}.}
  \item{by}{\code{"population"} or \code{"region"} (three levels): the groups
    of every table.}
  \item{ploidy}{\code{"diploid"} (Hardy-Weinberg: \eqn{q = \sqrt{1 - b}}) or
    \code{"haploid"} (\eqn{p = b}), \eqn{b} being the share of the scored
    individuals with the band.}
  \item{polymorphic}{\code{"all"}: a locus is polymorphic when \eqn{0 < b < 1};
    \code{"5"}: when \eqn{0.05 \le p \le 0.95}.}
  \item{lm_min_absent}{Lynch & Milligan: only the loci where every group has
    at least this many individuals without the band.}
  \item{permutations, seed}{the permutation test of Lynch & Milligan's Fst, as
    for \code{\link{velmora_amova}}.}
  \item{threads}{the number of threads; \code{NULL}: every core.}
  \item{...}{not used.}
}
\value{An object of class \code{velmora_diversity}: the data frames
\code{bands}, \code{diversity}, \code{loci}, \code{differentiation},
\code{distances} and \code{clones}, each with the columns of
\command{velmora-diversity --csv TABLE}; \code{text}, the report for people;
\code{notes}.}
\references{Lynch M, Milligan BG (1994) Analysis of population genetic
structure with RAPD markers. Molecular Ecology 3:91--99.

Nei M (1973) Analysis of gene diversity in subdivided populations. PNAS
70:3321--3323.}
\examples{
x <- velmora_read(system.file("extdata", "meadow.dat", package = "velmora"),
                  levels = 3, missing_code = -1)
d <- velmora_diversity(x, permutations = 99, threads = 2)
d$diversity
d$differentiation
velmora_diversity(x, by = "region", ploidy = "haploid", permutations = 0,
                  threads = 2)$bands
}
