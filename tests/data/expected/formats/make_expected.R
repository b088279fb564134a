# SPDX-License-Identifier: GPL-3.0-or-later
# Computes, once, the figures R finds in the exports of velmora-convert, which
# the tests compare with VELMORA's own reading of the same data. Run from the
# source tree:
#
#   Rscript tests/data/expected/formats/make_expected.R
#
# - r_bundle/excoffier and r_bundle/huff are R bundles of the prepared files
#   in tests/data/formats/prepared (Excoffier and Huff distances of oaks.dat):
#   their own amova.R is run and ade4's variance components and Phi-statistics
#   go to ade4_r_bundle.tsv;
# - sites.str is the STRUCTURE export of tests/data/formats/sites_missing.tsv:
#   adegenet's read.structure reads it, and the copies of allele 1 (the band)
#   every individual carries at every marker (NA where missing) and its
#   population go to adegenet_sites.tsv.
#
# Needs the Debian packages r-cran-ade4 and r-cran-adegenet. The tests never run R.
suppressPackageStartupMessages({
  library(ade4)
  library(adegenet)
})

args <- commandArgs(trailingOnly = FALSE)
script <- sub("^--file=", "", args[grep("^--file=", args)])
here <- normalizePath(dirname(script))

out <- c("# bundle\tsource or statistic\tvalue (ade4::amova of the bundle's own amova.R)")
for (bundle in c("excoffier", "huff")) {
  env <- new.env()
  set.seed(1)
  # amova.R reads its files from the working directory and prints its results.
  capture.output(sys.source(file.path(here, "r_bundle", bundle, "amova.R"), envir = env, chdir = TRUE))
  result <- env$result
  sigma <- result$componentsofcovariance$Sigma
  names(sigma) <- c("sigma2 among regions", "sigma2 among populations within regions",
                    "sigma2 within populations", "sigma2 total")
  phi <- result$statphi$Phi
  names(phi) <- c("Phi_ST", "Phi_SC", "Phi_CT")
  values <- c(sigma, phi)
  out <- c(out, paste(bundle, names(values), sprintf("%.17g", values), sep = "\t"))
}
writeLines(out, file.path(here, "ade4_r_bundle.tsv"))

x <- read.structure(file.path(here, "sites.str"), n.ind = 14, n.loc = 6, onerowperind = FALSE,
                    col.lab = 1, col.pop = 2, row.marknames = 1, NA.char = "-9", ask = FALSE, quiet = TRUE)
counts <- tab(x)
# adegenet pads the allele codes to one width ("01" for 1 beside "-9"); allele 1 is the band.
locusOf <- sub("\\.[^.]*$", "", colnames(counts))
alleleOf <- as.integer(sub("^.*\\.", "", colnames(counts)))
lines <- c(paste(c("# individual", "population", locNames(x)), collapse = "\t"))
for (i in seq_len(nInd(x))) {
  ones <- sapply(locNames(x), function(locus) {
    columns <- which(locusOf == locus)
    if (any(is.na(counts[i, columns]))) return(NA)
    band <- columns[alleleOf[columns] == 1]
    if (length(band) == 0) 0 else counts[i, band]
  })
  lines <- c(lines, paste(c(indNames(x)[i], as.character(pop(x))[i], ifelse(is.na(ones), "NA", ones)), collapse = "\t"))
}
writeLines(lines, file.path(here, "adegenet_sites.tsv"))
