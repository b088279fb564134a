% SPDX-License-Identifier: GPL-3.0-or-later
\name{velmora_pcoa}
\alias{velmora_pcoa}
\alias{print.velmora_pcoa}
\alias{plot.velmora_pcoa}
\title{Principal coordinates analysis}
\description{
The principal coordinates (PCoA) of the individuals, as \command{velmora-pcoa}
computes them: each fingerprint weighted by its share of the individuals.
}
\usage{
velmora_pcoa(x, measure = "excoffier",
             missing = list(max_missing = 5, max_missing_individual = 100),
             axes = 10, threads = NULL)
\method{print}{velmora_pcoa}(x, ...)
\method{plot}{velmora_pcoa}(x, axes = c(1, 2), col = NULL, legend = TRUE, ...)
}
\arguments{
  \item{x}{as for \code{\link{velmora_amova}}; for the methods, the PCoA.}
  \item{measure, missing, threads}{as for \code{\link{velmora_amova}}.}
  \item{axes}{\code{velmora_pcoa}: the axes to keep at most, 1 to 100;
    \code{plot}: the two axes to draw.}
  \item{col}{the colours of the populations; \code{NULL}: a palette.}
  \item{legend}{whether to draw the legend of the populations.}
  \item{...}{\code{plot}: passed on to \code{\link[graphics]{plot.default}}.}
}
\details{
The distances are taken as squared distances; axes with an eigenvalue above
1e-7 times the largest are kept, each turned so that the fingerprint with the
largest absolute coordinate on it is positive. The plot draws a point for
every fingerprint in every population it occurs in, its area growing with
the individuals that carry it there, coloured by population.
}
\value{An object of class \code{velmora_pcoa}: \code{eigenvalues}, a data frame
\code{axis, eigenvalue, percent}; \code{coordinates}, a data frame
\code{fingerprint, weight, axis_1, ...}; \code{individuals}, for a data set,
a data frame \code{record, individual, population, population_name,
fingerprint, axis_1, ...} of the individuals the filters kept
(\command{velmora-pcoa --individuals}; \code{NULL} for a run read from its
files); \code{points}, a data frame
\code{fingerprint, population, individuals} of who carries each fingerprint;
\code{populations}, their numbers and names; \code{text} and \code{notes} as
for \code{\link{velmora_amova}}.}
\examples{
x <- velmora_read(system.file("extdata", "meadow.dat", package = "velmora"),
                  levels = 3, missing_code = -1)
pcoa <- velmora_pcoa(x, axes = 3, threads = 2)
pcoa$eigenvalues
plot(pcoa)
plot(pcoa, axes = c(1, 3), legend = FALSE)
}
