#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# velmora-pcoa whole (reading the files included) at 5000 and 32767
# fingerprints, timed and with its peak memory against the float triangle
# of the distances. Prints one line per size and whether the targets hold:
# 5000 within 10 s; 32767 with K = 10 within two minutes, peak memory within
# the triangle + 10 %.
#
#   bench/analyses_bench.sh [--dir DIR] [--build DIR] [--threads T] [--sizes "5000 32767"]
#
# --dir DIR      where data sets and files go (default: a new directory under
#                /tmp, removed at the end); never the repository
# --build DIR    build directory with velmora-prep and velmora-pcoa (default:
#                build beside this script's parent)
# --threads T    threads of velmora-pcoa (default: every core)
# --sizes LIST   fingerprint counts (default "5000 32767"; 32767 writes a 5 GB
#                distance file and needs 2.2 GB of memory)
#
# The data: random presence/absence of 200 markers (bench/make_data_set.py),
# Huff et al. distances. Installs python3-numpy and time with apt-get when
# missing. Timings are only as good as the machine is quiet: the load is
# printed before and after.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(dirname "$here")"
source "$here/bench_common.sh"
work=""
build="$repo/build"
threads=0
sizes="5000 32767"
while [ $# -gt 0 ]; do
  case "$1" in
    --dir) work="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    --threads) threads="$2"; shift 2 ;;
    --sizes) sizes="$2"; shift 2 ;;
    *) echo "usage: $0 [--dir DIR] [--build DIR] [--threads T] [--sizes LIST]" >&2; exit 2 ;;
  esac
done

benchInstall python3-numpy time
benchRequire velmora-prep velmora-pcoa

benchWorkFolder analyses-bench

threadOption=()
[ "$threads" -gt 0 ] && threadOption=(--threads "$threads")
echo "machine: $(nproc) cores, $(benchLoad)"
for size in $sizes; do
  files="$work/f$size"
  mkdir -p "$files"
  data="$files/random.dat"
  [ -f "$data" ] || /usr/bin/python3 "$here/make_data_set.py" "$size" 200 "$data"
  if [ ! -f "$files/d.dis" ]; then
    "$build/bin/velmora-prep" --levels 2 --distance-file d.dis --group-file g.grp --population-name p \
      --measure huff --quiet --output-dir "$files/" "$data" >/dev/null
  fi
  sync
  start=$(date +%s%N)
  /usr/bin/time -f "%M" -o "$work/time.txt" "$build/bin/velmora-pcoa" "${threadOption[@]}" --axes 10 \
    "$files/d.dis" "$files/g.grp" "$files/p" >"$work/pcoa.out" 2>"$work/pcoa.err" || {
    echo "analyses_bench.sh: velmora-pcoa failed:" >&2; cat "$work/pcoa.err" >&2; exit 1; }
  end=$(date +%s%N)
  read -r peakKiB <"$work/time.txt"
  awk -v f="$size" -v s="$start" -v e="$end" -v peak="$peakKiB" 'BEGIN {
    seconds = (e - s) / 1e9
    triangle = f * (f - 1) / 2 * 4 / 1024          # KiB
    limit = f == 5000 ? 10 : 120
    ok = seconds <= limit ? "met" : "MISSED"
    line = sprintf("velmora-pcoa F=%d K=10: %.2f s (target %d s: %s), peak %.0f MiB = triangle %.0f MiB x %.3f",
                   f, seconds, limit, ok, peak / 1024, triangle / 1024, peak / triangle)
    if (f == 32767) line = line sprintf(" (target 1.10: %s)", peak / triangle <= 1.10 ? "met" : "MISSED")
    print line
  }'
  grep -h "Note" "$work/pcoa.err" || true
done
echo "after: $(benchLoad)"
