# The AMOVA of VELMORA's files with R's ade4 (Debian: r-cran-ade4).
# Run it in this folder:  Rscript amova.R
#
#   samples.csv     fingerprints (rows) x populations (columns): how many
#                   individuals of each population carry each fingerprint
#   structures.csv  the region of each population
#   distances.csv   the distances between the fingerprints, the full square
#
# VELMORA's distances are squared distances (the AMOVA sums them as they
# are), and ade4::amova squares the distances it is given: hence sqrt(D).
suppressPackageStartupMessages(library(ade4))

samples <- read.csv("samples.csv", row.names = 1, check.names = FALSE)
structures <- read.csv("structures.csv", colClasses = "character", check.names = FALSE)
D <- as.matrix(read.csv("distances.csv", row.names = 1, check.names = FALSE))
distances <- as.dist(sqrt(D))

# The distance file keeps 7 significant digits. For Huff or simple-matching
# distances of many fingerprints the rounding can leave the matrix a hair
# short of Euclidean, and amova() then stops with "Euclidean property is
# expected for distances". quasieuclid() drops the rounding's negative
# eigenvalues; the distances change by about the size of the rounding.
if (!is.euclid(distances)) {
  message("The rounded distances are not quite Euclidean: using quasieuclid(distances).")
  distances <- quasieuclid(distances)
}

if (length(unique(structures$region)) > 1) {
  groups <- data.frame(region = factor(structures$region, levels = unique(structures$region)))
  result <- amova(samples, distances, groups)
} else {
  result <- amova(samples, distances)
}
print(result)
print(randtest(result, nrepet = 999))
