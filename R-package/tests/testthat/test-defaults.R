# SPDX-License-Identifier: GPL-3.0-or-later
# The defaults the help pages and signatures show are the ones the functions
# use: a missing-data filter not given takes its value from one list.

test_that("every function's missing-data default is the one it uses", {
  ns <- asNamespace("velmora")
  functions <- mget(getNamespaceExports("velmora"), envir = ns)
  with_missing <- Filter(function(f) "missing" %in% names(formals(f)), functions)
  expect_true("velmora_amova" %in% names(with_missing))
  for (name in names(with_missing)) {
    expect_identical(eval(formals(with_missing[[name]])$missing, baseenv()), velmora:::missing_defaults, info = name)
  }
})
