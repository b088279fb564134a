# The AMOVA of VELMORA's files with R's ade4 (Debian: r-cran-ade4).
# Run it in this folder:  Rscript amova.R
#
#   samples.csv     fingerprints (rows) x populations (columns): how many
#                   individuals of each population carry each fingerprint
#   structures.csv  the region of each population
#   distances.csv   the distances between the fingerprints, the full square
#
# Its variance components and Phi-statistics are those of
#   velmora-amova --correction none huff.dis oaks.grp oak
# in the folder of the run's files (the p-values come from permutations of
# their own). VELMORA's distances are squared distances (the AMOVA sums them
# as they are), and ade4::amova squares the distances it is given: hence
# sqrt(D).
suppressPackageStartupMessages(library(ade4))

# The correction chosen at the export (velmora-convert --to r --correction
# none|cailliez|lingoes), the same as velmora-amova's.
correction <- "none"

samples <- read.csv("samples.csv", row.names = 1, check.names = FALSE)
structures <- read.csv("structures.csv", colClasses = "character", check.names = FALSE)
D <- as.matrix(read.csv("distances.csv", row.names = 1, check.names = FALSE))
distances <- as.dist(sqrt(D))

# ade4::amova needs Euclidean distances: the smallest eigenvalue of their
# double-centred matrix (ade4's is.euclid) must not be negative. The ratio of
# the smallest to the largest tells why one is:
# - at or above -1e-05, the rounding of the distance file's 7 digits alone
#   (VELMORA counts such distances Euclidean): quasieuclid() drops the
#   rounding's negative eigenvalues, which changes Phi only in the 7th digit;
# - below, the distances themselves are not Euclidean (missing data can make
#   them so): the correction chosen at the export makes them Euclidean as
#   velmora-amova's does; with "none" the script stops.
eigenvalues <- eigen(-0.5 * bicenter.wt(D), symmetric = TRUE, only.values = TRUE)$values
ratio <- eigenvalues[length(eigenvalues)] / eigenvalues[1]
# ade4's is.euclid takes a ratio above -1e-07 for Euclidean.
if (ratio <= -1e-7) {
  if (ratio >= -1e-5) {
    message(sprintf(paste("The distances are Euclidean but for the rounding of their 7 digits (a ratio of %.3g of the",
                          "smallest to the largest eigenvalue): using quasieuclid(distances), which changes Phi only in",
                          "the 7th digit."), ratio))
    distances <- quasieuclid(distances)
  } else if (correction == "none") {
    stop(sprintf(paste("the distances are not Euclidean: the ratio of the smallest to the largest eigenvalue of their",
                       "double-centred matrix is %.3g (below -1e-05), and ade4::amova needs Euclidean distances.",
                       "Export the bundle again with velmora-convert --to r --correction cailliez (or lingoes): the",
                       "correction that velmora-amova --correction cailliez (or lingoes) makes."), ratio),
         call. = FALSE)
  } else {
    message(sprintf("The distances are not Euclidean (a ratio of %.3g): using %s(distances), as velmora-amova --correction %s does.",
                    ratio, correction, correction))
    # Every distance off the diagonal is corrected, as velmora-amova corrects them.
    distances <- if (correction == "cailliez") cailliez(distances, cor.zero = FALSE) else lingoes(distances, cor.zero = FALSE)
  }
}

if (length(unique(structures$region)) > 1) {
  groups <- data.frame(region = factor(structures$region, levels = unique(structures$region)))
  result <- amova(samples, distances, groups)
} else {
  result <- amova(samples, distances)
}
print(result)
print(randtest(result, nrepet = 999))
