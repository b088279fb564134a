#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds VELMORA and runs every test.
# Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install_deps.sh
# Every source file is named in the build, so no test can silently drop out.
scripts/check_source_lists.sh

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_BUILD_TESTS=ON -DVELMORA_WERROR=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 900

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
