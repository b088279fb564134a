% SPDX-License-Identifier: GPL-3.0-or-later
\name{velmora}
\alias{velmora}
\alias{velmora-package}
\docType{package}
\title{VELMORA in R: AMOVA and population analyses of dominant markers}
\description{
The package runs the analyses of VELMORA's command lines (\command{velmora-prep},
\command{velmora-amova}, \command{velmora-pcoa}, \command{velmora-diversity},
\command{velmora-tree}, \command{velmora-mantel}, \command{velmora-convert}) on the same C++ libraries, inside R: the same
numbers, the same tables and, for the same seed, the same p-values on any
number of threads.

A data set of dominant markers (AFLP, RAPD, ISSR: each marker present, absent
or not scored) comes from a VELMORA data file (\code{\link{velmora_read}}),
from GenAlEx, CSV or STRUCTURE (\code{\link{velmora_import}}) or from R
objects (\code{\link{velmora_data}}). Every analysis takes it as
\command{velmora-prep} would prepare it: the missing-data filters of
\code{missing}, the fingerprints (distinct marker profiles), and the
distances of \code{measure} as the distance file holds them (seven
significant digits), so that an analysis in R equals the analysis of the
files to the last bit. \code{\link{velmora_write_files}} writes those files,
byte for byte as \command{velmora-prep} does, and
\code{\link{velmora_read_run}} reads the files of an earlier run.

The analyses: \code{\link{velmora_amova}} (the AMOVA table and its
permutation tests), \code{\link{velmora_pairwise}} (pairwise Phi_PT),
\code{\link{velmora_pcoa}} (principal coordinates),
\code{\link{velmora_diversity}} (genetic diversity and differentiation),
\code{\link{velmora_tree}} (dendrograms with bootstrap support, as \pkg{ape}
trees), \code{\link{velmora_mantel}} (isolation by distance), and
\code{\link{velmora_distances}} (the distances between individuals as an R
\code{dist}). Each returns data frames with the columns of its command
line's CSV output and prints the command line's text.

Long analyses run on every core by default (\code{threads = NULL}); Ctrl+C
stops them within a second and R carries on.
}
\section{Installing}{
On Linux, from the VELMORA source tree (with R, Rcpp, RcppEigen and
Debian's libspectra-dev):
\preformatted{scripts/vendor_r_package.sh && R CMD build R-package
R CMD INSTALL velmora_*.tar.gz}
Windows users build the source package with Rtools in the same way.
}
\examples{
# The data set the package ships: made-up AFLP profiles of a meadow plant,
# 84 individuals in 8 populations of 3 valleys, missing states written -1,
# and the places of the populations (meadow_sites.csv).
path <- system.file("extdata", "meadow.dat", package = "velmora")
x <- velmora_read(path, levels = 3, missing_code = -1)
x

# The AMOVA, as velmora-amova --permutations 999 prints it for the files
# velmora-prep --levels 3 --missing-code -1 writes of meadow.dat.
amova <- velmora_amova(x, permutations = 999, threads = 2)
amova
amova$tests

# The same from the files of the run.
dir <- tempfile("meadow")
dir.create(dir)
files <- velmora_write_files(x, dir, "meadow.dis", "meadow.grp", "pop", threads = 2)
run <- velmora_read_run(files$distance_file, files$group_file, files$population_base,
                        labels = system.file("extdata", "meadow.labels.csv", package = "velmora"))
identical(velmora_amova(run, permutations = 999, threads = 2)$tests, amova$tests)

# Pairwise Phi_PT, principal coordinates, diversity.
pairs <- velmora_pairwise(x, permutations = 99, threads = 2)
round(pairs$phi_pt, 3)
pcoa <- velmora_pcoa(x, axes = 3, threads = 2)
plot(pcoa)
diversity <- velmora_diversity(x, permutations = 99, threads = 2)
diversity$diversity
tree <- velmora_tree(x, bootstrap = 20, threads = 2)
plot(tree, cex = 0.5)
velmora_mantel(x, system.file("extdata", "meadow_sites.csv", package = "velmora"),
               permutations = 999, threads = 2)$statistics
}
\keyword{package}
