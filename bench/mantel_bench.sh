#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# velmora-mantel whole (reading the files included) at the individual level:
# 5000 individuals (12.5 million pairs) with 9999 permutations, timed, under
# each distance measure asked for. Prints one line per measure and whether
# the target holds: within 30 s on 15 cores.
#
#   bench/mantel_bench.sh [--dir DIR] [--build DIR] [--threads T] [--individuals N]
#                         [--measures "excoffier huff"] [--permutations N]
#
# --dir DIR        where data sets and files go (default: a new directory under
#                  /tmp, removed at the end); never the repository
# --build DIR      build directory with velmora-prep and velmora-mantel
#                  (default: build beside this script's parent)
# --threads T      threads of velmora-mantel (default: every core)
# --individuals N  individuals (default 5000), in 50 populations
# --measures LIST  distance measures of velmora-prep (default "excoffier huff":
#                  whole numbers, which the permutations keep in a byte, and
#                  fractions, kept as floats)
# --permutations N (default 9999)
#
# The data: random presence/absence of 200 markers (bench/make_data_set.py),
# every individual at a random place between 30 and 60 N, 10 W and 30 E.
# Installs python3-numpy with apt-get when missing. Timings are only as good
# as the machine is quiet: the load is printed before and after.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(dirname "$here")"
source "$here/bench_common.sh"
work=""
build="$repo/build"
threads=0
individuals=5000
measures="excoffier huff"
permutations=9999
while [ $# -gt 0 ]; do
  case "$1" in
    --dir) work="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    --threads) threads="$2"; shift 2 ;;
    --individuals) individuals="$2"; shift 2 ;;
    --measures) measures="$2"; shift 2 ;;
    --permutations) permutations="$2"; shift 2 ;;
    *) echo "usage: $0 [--dir DIR] [--build DIR] [--threads T] [--individuals N] [--measures LIST] [--permutations N]" >&2
       exit 2 ;;
  esac
done

benchInstall python3-numpy
benchRequire velmora-prep velmora-mantel

benchWorkFolder mantel-bench

threadOption=()
[ "$threads" -gt 0 ] && threadOption=(--threads "$threads")
data="$work/random$individuals.dat"
[ -f "$data" ] || /usr/bin/python3 "$here/make_data_set.py" "$individuals" 200 "$data" --populations 50
coordinates="$work/places$individuals.csv"
/usr/bin/python3 - "$individuals" >"$coordinates" <<'PLACES'
import random, sys
random.seed(7)
print("record,latitude,longitude")
for record in range(1, int(sys.argv[1]) + 1):
    print(f"{record},{random.uniform(30, 60):.5f},{random.uniform(-10, 30):.5f}")
PLACES

echo "machine: $(nproc) cores, $(benchLoad)"
for measure in $measures; do
  files="$work/$measure$individuals"
  mkdir -p "$files"
  if [ ! -f "$files/d.dis" ]; then
    "$build/bin/velmora-prep" --levels 2 --distance-file d.dis --group-file g.grp --population-name p \
      --measure "$measure" --individuals-file "$files/individuals.csv" --quiet --output-dir "$files/" "$data" >/dev/null
  fi
  sync
  command=("$build/bin/velmora-mantel" "${threadOption[@]}" --level individual --individuals "$files/individuals.csv"
           --coordinates "$coordinates" --permutations "$permutations" --csv "$files/d.dis" "$files/g.grp" "$files/p")
  start=$(date +%s%N)
  "${command[@]}" >"$work/mantel.out" 2>"$work/mantel.err" || {
    echo "mantel_bench.sh: velmora-mantel failed:" >&2; cat "$work/mantel.err" >&2; exit 1; }
  end=$(date +%s%N)
  pairs=$(sed -n 's/^pairs,//p' "$work/mantel.out")
  p=$(sed -n 's/^p_value,//p' "$work/mantel.out")
  awk -v m="$measure" -v n="$individuals" -v pairs="$pairs" -v perms="$permutations" -v p="$p" \
      -v s="$start" -v e="$end" 'BEGIN {
    seconds = (e - s) / 1e9
    ok = seconds <= 30 ? "met" : "MISSED"
    printf "velmora-mantel --level individual, %s, %d individuals (%d pairs), %d permutations: %.2f s (target 30 s: %s), p = %s\n",
           m, n, pairs, perms, seconds, ok, p
  }'
done
echo "after: $(benchLoad)"
