% SPDX-License-Identifier: GPL-3.0-or-later
\name{velmora_tree}
\alias{velmora_tree}
\alias{print.velmora_tree}
\alias{plot.velmora_tree}
\title{Dendrograms of individuals or fingerprints}
\description{
A dendrogram of the individuals (or of the distinct fingerprints, or of the
populations) of a data set, UPGMA or neighbour joining, with bootstrap support over the markers, as
\command{velmora-tree} builds it; the tree is an \pkg{ape} \code{phylo}.
}
\usage{
velmora_tree(x, missing = list(max_missing = 5, max_missing_individual = 100),
             of = "individuals", measure = NULL, population_distance = "nei1978",
             ploidy = "diploid", method = "upgma", outgroup = NULL, bootstrap = 0,
             seed = 1, negative = "keep", threads = NULL)
\method{print}{velmora_tree}(x, ...)
\method{plot}{velmora_tree}(x, col = NULL, support = x$bootstrap > 0, legend = TRUE, ...)
}
\arguments{
  \item{x}{a data set (\code{\link{velmora_read}}, \code{\link{velmora_import}},
    \code{\link{velmora_data}}); for the methods, the tree.}
  \item{missing}{as for \code{\link{velmora_distances}}.}
  \item{of}{the leaves: \code{"individuals"}, \code{"fingerprints"} (every
    distinct fingerprint once, for clonal data), or \code{"populations"}
    (every population with individuals).}
  \item{measure}{the distance, on the markers scored in both of a pair
    (\eqn{a} present in both, \eqn{b} and \eqn{c} in one only):
    \code{"jaccard"}, \eqn{1 - a/(a + b + c)}; \code{"dice"},
    \eqn{1 - 2a/(2a + b + c)}; \code{"simple-matching"}, the share of the
    markers compared that differ; \code{"excoffier"}, \eqn{b + c} scaled to
    all kept markers; \code{"huff"}, \eqn{100 (1 - 2a/(2a + b + c))}.
    \code{NULL}: \code{"jaccard"}. For populations under Phi_PT, the run's
    distances: \code{"excoffier"} (\code{NULL}), \code{"huff"} or
    \code{"simple-matching"}.}
  \item{population_distance}{the distance of populations: \code{"nei1978"}
    (Nei's unbiased distance), \code{"nei1972"} (Nei's standard distance),
    both from the band frequencies as \code{\link{velmora_diversity}} has
    them, or \code{"phi-pt"} (pairwise Phi_PT as \code{\link{velmora_pairwise}}
    computes it).}
  \item{ploidy}{the allele frequencies of Nei's distances, as for
    \code{\link{velmora_diversity}}.}
  \item{method}{\code{"upgma"} (average linkage) or \code{"nj"} (neighbour
    joining, unrooted unless \code{outgroup} is given).}
  \item{outgroup}{the label of the leaf to root a neighbour-joining tree on;
    \code{NULL}: unrooted.}
  \item{bootstrap}{replicates resampling the markers, 0 to 1000000: each
    node's support is the percentage of the replicates whose tree has its
    clade (UPGMA) or split (neighbour joining).}
  \item{seed}{the seed of the replicates, as for \code{\link{velmora_amova}}.}
  \item{negative}{\code{"keep"} negative neighbour-joining branch lengths (and
    negative distances of populations), or set them to 0 (\code{"zero"}).}
  \item{threads}{the number of threads; \code{NULL}: every core.}
  \item{col}{the colours of the populations (a leaf takes that of its first
    population); \code{NULL}: a palette.}
  \item{support}{whether to write the support at the nodes.}
  \item{legend}{whether to draw the legend of the populations.}
  \item{...}{\code{plot}: passed on to \code{\link[ape]{plot.phylo}}.}
}
\value{An object of class \code{velmora_tree}: \code{tree}, the \code{phylo}
(support as node labels); \code{newick}, the tree as \command{velmora-tree
--newick} writes it; \code{leaves}, a data frame \code{label, number,
individuals, populations} (a record or fingerprint number, the individuals a
leaf stands for, their populations' numbers); \code{populations}, their
names; \code{cophenetic}, the cophenetic correlation; \code{text} and
\code{notes}.}
\examples{
x <- velmora_read(system.file("extdata", "meadow.dat", package = "velmora"),
                  levels = 3, missing_code = -1)
tree <- velmora_tree(x, bootstrap = 20, threads = 2)
tree$cophenetic
plot(tree, cex = 0.5)
nj <- velmora_tree(x, of = "fingerprints", method = "nj", measure = "dice", threads = 2)
nj$tree
plot(velmora_tree(x, of = "populations", population_distance = "phi-pt", threads = 2))
}
