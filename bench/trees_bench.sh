#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# velmora-tree whole (reading included), timed and with its peak memory:
#   UPGMA of 32767 individuals x 200 markers: within 60 s, peak memory
#     within the double triangle of the distances + 10 %;
#   neighbour joining of 10000 individuals x 200 markers: within 60 s;
#   1000 bootstrap replicates of 200 individuals x 100 markers, UPGMA and
#     neighbour joining: within 10 s each;
#   trees of 20 populations of 2000 individuals x 200 markers with 1000
#     replicates, on pairwise Phi_PT (each replicate computes the
#     fingerprints' distances anew) and on Nei's (1978) distance: no
#     target, timed to be reported.
# Prints one line per case and whether its target holds.
#
#   bench/trees_bench.sh [--dir DIR] [--build DIR] [--threads T] [--cases "upgma nj bootstrap populations"]
#
# --dir DIR      where the data sets go (default: a new directory under /tmp,
#                removed at the end); never the repository
# --build DIR    build directory with velmora-tree (default: build beside
#                this script's parent)
# --threads T    threads of velmora-tree (default: every core)
# --cases LIST   which cases to run (default all four)
#
# The data: random presence/absence (bench/make_data_set.py), Jaccard
# distances. Installs python3-numpy and time with apt-get when missing.
# Timings are only as good as the machine is quiet: the load is printed
# before and after.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(dirname "$here")"
source "$here/bench_common.sh"
work=""
build="$repo/build"
threads=0
cases="upgma nj bootstrap populations"
while [ $# -gt 0 ]; do
  case "$1" in
    --dir) work="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    --threads) threads="$2"; shift 2 ;;
    --cases) cases="$2"; shift 2 ;;
    *) echo "usage: $0 [--dir DIR] [--build DIR] [--threads T] [--cases LIST]" >&2; exit 2 ;;
  esac
done

benchInstall python3-numpy time
benchRequire velmora-tree

benchWorkFolder trees-bench

threadOption=()
[ "$threads" -gt 0 ] && threadOption=(--threads "$threads")

# run NAME LEAVES MARKERS LIMIT_SECONDS OPTIONS...: one timed run of velmora-tree
# on LEAVES individuals in $populations populations (LIMIT 0: no target).
populations=10
run() {
  local name="$1" leaves="$2" markers="$3" limit="$4"
  shift 4
  local data="$work/random_${leaves}_${markers}_${populations}.dat"
  [ -f "$data" ] || /usr/bin/python3 "$here/make_data_set.py" "$leaves" "$markers" "$data" --populations "$populations"
  sync
  local start end peakKiB
  start=$(date +%s%N)
  /usr/bin/time -f "%M" -o "$work/time.txt" "$build/bin/velmora-tree" "${threadOption[@]}" --levels 2 "$@" \
    "$data" >"$work/tree.out" 2>"$work/tree.err" || {
    echo "trees_bench.sh: velmora-tree failed:" >&2; cat "$work/tree.err" >&2; exit 1; }
  end=$(date +%s%N)
  read -r peakKiB <"$work/time.txt"
  awk -v name="$name" -v n="$leaves" -v s="$start" -v e="$end" -v peak="$peakKiB" -v limit="$limit" 'BEGIN {
    seconds = (e - s) / 1e9
    triangle = n * (n - 1) / 2 * 8 / 1024          # KiB
    if (limit > 0) {
      line = sprintf("%s: %.2f s (target %d s: %s), peak %.0f MiB = double triangle %.0f MiB x %.3f",
                     name, seconds, limit, seconds <= limit ? "met" : "MISSED", peak / 1024, triangle / 1024,
                     peak / triangle)
    } else {
      line = sprintf("%s: %.2f s, peak %.0f MiB", name, seconds, peak / 1024)
    }
    if (name ~ /^UPGMA of 32767/) line = line sprintf(" (target 1.10: %s)", peak / triangle <= 1.10 ? "met" : "MISSED")
    print line
  }'
  grep -h "Cophenetic" "$work/tree.out" || true
}

echo "machine: $(nproc) cores, $(benchLoad)"
for case in $cases; do
  case "$case" in
    upgma) run "UPGMA of 32767 x 200" 32767 200 60 --method upgma ;;
    nj) run "NJ of 10000 x 200" 10000 200 60 --method nj ;;
    bootstrap)
      run "UPGMA of 200 x 100, 1000 replicates" 200 100 10 --method upgma --bootstrap 1000
      run "NJ of 200 x 100, 1000 replicates" 200 100 10 --method nj --bootstrap 1000 ;;
    populations)
      populations=20
      for method in upgma nj; do
        run "$method of 20 populations of 2000 x 200, Phi_PT, 1000 replicates" 2000 200 0 --of populations \
          --population-distance phi-pt --method "$method" --bootstrap 1000
        run "$method of 20 populations of 2000 x 200, Nei 1978, 1000 replicates" 2000 200 0 --of populations \
          --method "$method" --bootstrap 1000
      done
      populations=10 ;;
    *) echo "trees_bench.sh: unknown case '$case'" >&2; exit 2 ;;
  esac
done
echo "after: $(benchLoad)"
