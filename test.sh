#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up a fresh Debian machine, builds VELMORA and runs every test.
# Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install_deps.sh
# Every source file is named in the build, so no test can silently drop out.
scripts/check_source_lists.sh
# Every source file names its licence.
scripts/spdx_headers.sh

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_BUILD_TESTS=ON -DVELMORA_WERROR=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 900

# The R package: the libraries vendored into it, the source package built and
# checked as a user's machine would check it (its tests inside), on every core.
scripts/vendor_r_package.sh
git diff --exit-code -- R-package/R/RcppExports.R R-package/src/RcppExports.cpp ||
  { echo "test.sh: R-package's RcppExports are out of date: commit them as scripts/vendor_r_package.sh made them" >&2; exit 1; }
rm -rf build/r-package && mkdir -p build/r-package
(
  cd build/r-package
  R CMD build ../../R-package
  MAKEFLAGS=-j$jobs R CMD check --no-manual velmora_*.tar.gz || { cat velmora.Rcheck/tests/testthat.Rout* 2>/dev/null; exit 1; }
  if grep -Eq '^Status: .*(WARNING|ERROR)' velmora.Rcheck/00check.log; then
    echo "test.sh: R CMD check of the R package gave warnings or errors" >&2
    exit 1
  fi
)

# The engine and command-line tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
if [ "${VELMORA_SKIP_SANITIZERS:-0}" != 1 ]; then
  cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON -DVELMORA_BUILD_GUI=OFF -DVELMORA_WERROR=ON
  cmake --build build-sanitize -j "$jobs"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-sanitize --output-on-failure -j "$jobs" --timeout 1800
fi

# The threads under ThreadSanitizer: the worker group, the distance and writing
# stages (also with missing states), and the analysis's stages with thread starts failing.
if [ "${VELMORA_SKIP_SANITIZERS:-0}" != 1 ]; then
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_SANITIZE_THREAD=ON -DVELMORA_BUILD_GUI=OFF -DVELMORA_WERROR=ON
  cmake --build build-tsan -j "$jobs" --target base_test_worker_group prep_test_distances prep_test_run_driver \
    prep_test_distance_file_writer prep_test_missing_data analysis_test_analysis_thread_starts
  TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure \
    -R 'base_test_worker_group|prep_test_(distances|run_driver|distance_file_writer|missing_data)|analysis_test_analysis_thread_starts' --timeout 1800
fi
