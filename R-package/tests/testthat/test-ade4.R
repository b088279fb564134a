# SPDX-License-Identifier: GPL-3.0-or-later
# The AMOVA equals ade4's on the same distances: those velmora_distances()
# gives, whose square roots ade4 takes (it squares what it is given). ade4
# takes Euclidean distances alone: those of Excoffier et al. on complete data.

ade4_amova <- function(x, distances) {
  kept <- attr(distances, "records")
  population <- interaction(x$numbers$region[kept], x$numbers$population[kept], lex.order = TRUE, drop = TRUE)
  samples <- as.data.frame.matrix(table(seq_along(kept), population))
  regions <- factor(x$numbers$region[kept][match(levels(population), population)])
  # Clones are at distance 0, of which ade4 warns.
  withCallingHandlers(
    if (nlevels(regions) > 1) ade4::amova(samples, sqrt(distances), data.frame(regions))
    else ade4::amova(samples, sqrt(distances)),
    warning = function(w) if (grepl("Zero distance", conditionMessage(w))) invokeRestart("muffleWarning"))
}

complete_meadow <- function(regions) {
  table <- meadow_table()
  table$states[is.na(table$states)] <- 0
  velmora_data(table$states, table$population, if (regions) table$region)
}

for (regions in c(TRUE, FALSE)) {
  test_that(paste("the AMOVA equals ade4's", if (regions) "with regions" else "without regions"), {
    skip_if_not_installed("ade4")
    x <- complete_meadow(regions)
    distances <- velmora_distances(x, threads = 2)
    ours <- velmora_amova(x, permutations = 0, threads = 2)
    theirs <- ade4_amova(x, distances)
    expect_equal(ours$table$df, theirs$results$Df, tolerance = 1e-9)
    expect_equal(ours$table$ssd, theirs$results$`Sum Sq`, tolerance = 1e-9)
    expect_equal(ours$table$msd, theirs$results$`Mean Sq`, tolerance = 1e-9)
    expect_equal(ours$table$sigma2, theirs$componentsofcovariance$Sigma, tolerance = 1e-9)
    expect_equal(ours$table$percent, theirs$componentsofcovariance$`%`, tolerance = 1e-9)
    phi <- theirs$statphi$Phi
    expect_equal(ours$tests$value, phi, tolerance = 1e-9)
  })
}
