# SPDX-License-Identifier: GPL-3.0-or-later
library(testthat)
library(velmora)

test_check("velmora")
