#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# velmora-diversity whole (reading the data file included), timed on the
# two sizes it is built for, with the targets:
#   2000 individuals x 500 markers in 20 populations, 999 permutations of Fst: under 2 s
#   32767 individuals x 1000 markers in 255 populations, no permutations: under 5 s
# Prints one line per size with the best of three runs, and whether the
# target holds. The text output (every table, the loci table of 255 x 1000
# rows among them) is written to a file, as a user would keep it.
#
#   bench/diversity_bench.sh [--dir DIR] [--build DIR] [--threads T]
#
# --dir DIR      where the data sets go (default: a new directory under /tmp,
#                removed at the end); never the repository
# --build DIR    build directory with velmora-diversity (default: build beside
#                this script's parent)
# --threads T    threads of velmora-diversity (default: every core)
#
# The data: random presence/absence (bench/make_data_set.py), every row a
# fingerprint of its own. Installs python3-numpy with apt-get when missing.
# Timings are only as good as the machine is quiet: the load is printed.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(dirname "$here")"
source "$here/bench_common.sh"
work=""
build="$repo/build"
threads=0
while [ $# -gt 0 ]; do
  case "$1" in
    --dir) work="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    --threads) threads="$2"; shift 2 ;;
    *) echo "usage: $0 [--dir DIR] [--build DIR] [--threads T]" >&2; exit 2 ;;
  esac
done

benchInstall python3-numpy
benchRequire velmora-diversity
program="$build/bin/velmora-diversity"

benchWorkFolder diversity-bench

thread_option=()
[ "$threads" -gt 0 ] && thread_option=(--threads "$threads")
echo "machine: $(nproc) cores, $(benchLoad); threads: ${threads/#0/every core}"

status=0
# name individuals markers populations permutations target_seconds
for entry in "small 2000 500 20 999 2" "large 32767 1000 255 0 5"; do
  read -r name individuals markers populations permutations target <<<"$entry"
  data="$work/$name.dat"
  [ -f "$data" ] || /usr/bin/python3 "$here/make_data_set.py" "$individuals" "$markers" "$data" \
    --populations "$populations"
  best=""  # nanoseconds
  for _ in 1 2 3; do
    start=$(date +%s%N)
    "$program" --levels 2 --permutations "$permutations" "${thread_option[@]}" "$data" >"$work/$name.out"
    end=$(date +%s%N)
    if [ -z "$best" ] || [ $((end - start)) -lt "$best" ]; then best=$((end - start)); fi
  done
  verdict="holds"
  if [ "$best" -ge $((target * 1000000000)) ]; then verdict="MISSED"; status=1; fi
  seconds=$(awk -v ns="$best" 'BEGIN { printf "%.2f", ns / 1e9 }')
  printf '%s: %s individuals x %s markers, %s populations, %s permutations: %s s (target %s s: %s)\n' \
    "$name" "$individuals" "$markers" "$populations" "$permutations" "$seconds" "$target" "$verdict"
done
echo "after: $(benchLoad)"
exit $status
