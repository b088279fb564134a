% SPDX-License-Identifier: GPL-3.0-or-later
\name{velmora_mantel}
\alias{velmora_mantel}
\alias{print.velmora_mantel}
\title{Mantel test of isolation by distance}
\description{
Whether genetic distance grows with geographic distance, between the
populations (pairwise Phi_PT) or the single individuals of a data set or a
run, as \command{velmora-mantel} tests it; a partial test given a control
matrix.
}
\usage{
velmora_mantel(x, coordinates, measure = "excoffier",
               missing = list(max_missing = 5, max_missing_individual = 100),
               level = "population", individuals = NULL, genetic = NULL,
               genetic_matrix = NULL, geographic = "km", method = "pearson",
               control = NULL, clone_correct = FALSE, correction = "none",
               permutations = 9999, seed = 1, threads = NULL)
\method{print}{velmora_mantel}(x, ...)
}
\arguments{
  \item{x}{a data set or a run, as for \code{\link{velmora_amova}}.}
  \item{coordinates}{the place of every population or individual: a CSV file
    or a data frame with the columns \code{population,latitude,longitude}
    (running numbers), \code{population_name,latitude,longitude} (names), or
    \code{record,latitude,longitude} (records of the data set), in decimal
    degrees; \code{x,y} instead of latitude and longitude with
    \code{geographic = "planar"}.}
  \item{measure, missing}{the distances of a data set, as for
    \code{\link{velmora_distances}}.}
  \item{level}{\code{"population"} or \code{"individual"}.}
  \item{individuals}{for a run read from its files at the individual level,
    its individuals file (\command{velmora-prep --individuals-file}); a data
    set knows its individuals.}
  \item{genetic}{for populations \code{"phi-pt"} (pairwise Phi_PT) or
    \code{"linearized"} (Phi_PT / (1 - Phi_PT)); for individuals
    \code{"distance"}; \code{NULL}: \code{"phi-pt"} or \code{"distance"} by
    \code{level}.}
  \item{genetic_matrix}{the genetic distances instead, from a square matrix
    (a CSV file, or a matrix whose dimnames are the population numbers or
    names, record numbers for individuals).}
  \item{geographic}{\code{"km"} (great-circle distance), \code{"log-km"}
    (its logarithm) or \code{"planar"} (Euclidean distance of x and y).}
  \item{method}{\code{"pearson"} or \code{"spearman"}.}
  \item{control}{a third matrix, as \code{genetic_matrix}: the partial Mantel
    test.}
  \item{clone_correct, correction}{Phi_PT's, as for \code{\link{velmora_amova}}.}
  \item{permutations, seed, threads}{as for \code{\link{velmora_amova}}.}
  \item{...}{not used.}
}
\details{
The test permutes the rows and columns of the genetic matrix together (as
\code{vegan::mantel}); \eqn{p = (1 + k) / (1 + n)}, one-sided. The
least-squares line of genetic on geographic distance is fitted to the values
the test correlates.
}
\value{An object of class \code{velmora_mantel}: \code{statistics}, a data
frame \code{statistic, value} (\code{r}, \code{p_value}, \code{permutations},
\code{pairs}, \code{slope}, \code{intercept}; \command{velmora-mantel --csv});
\code{pairs}, a data frame \code{item_1, name_1, item_2, name_2, genetic,
geographic[, control]} of the values correlated (\command{--pairs});
\code{text} and \code{notes} as for \code{\link{velmora_amova}}.}
\examples{
x <- velmora_read(system.file("extdata", "meadow.dat", package = "velmora"),
                  levels = 3, missing_code = -1)
sites <- system.file("extdata", "meadow_sites.csv", package = "velmora")
m <- velmora_mantel(x, sites, permutations = 999, threads = 2)
m$statistics
plot(genetic ~ geographic, data = m$pairs, xlab = "km", ylab = "Phi_PT")
}
