#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Euclidean check above 5000 fingerprints against the time it takes to
# make its input: velmora-amova --permutations 0 (reading the distance file,
# the check, the AMOVA table) at F = 32767, complete data of 200 markers under
# Huff et al., side by side with velmora-prep writing that distance file.
# Runs alternate (prep, amova, prep, amova, ...), the file read once into the
# page cache before each amova run; prints every time, the medians and their
# ratio, and whether the target (amova at most 2 x prep) holds.
#
#   bench/euclidean_check_bench.sh [--dir DIR] [--build DIR] [--runs N]
#
# --dir DIR     where the data set and the files go (default: a new directory
#               under /tmp, removed at the end); never the repository. The
#               distance file takes 5 GB, velmora-amova 2.2 GB of memory.
# --build DIR   build directory with velmora-prep and velmora-amova (default:
#               build beside this script's parent)
# --runs N      runs of each program (default 3)
#
# The data: bench/make_data_set.py 32767 200 (random presence/absence).
# Installs python3-numpy and time with apt-get when missing. Timings are only
# as good as the machine is quiet: the load is printed before and after, and
# the runs alternate so that a change of load touches both sides alike.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(dirname "$here")"
source "$here/bench_common.sh"
work=""
build="$repo/build"
runs=3
while [ $# -gt 0 ]; do
  case "$1" in
    --dir) work="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    *) echo "usage: $0 [--dir DIR] [--build DIR] [--runs N]" >&2; exit 2 ;;
  esac
done

benchInstall python3-numpy time
benchRequire velmora-prep velmora-amova

benchWorkFolder euclidean-bench

size=32767
data="$work/random.dat"
[ -f "$data" ] || /usr/bin/python3 "$here/make_data_set.py" "$size" 200 "$data"

# Prints the seconds (wall clock) that the command given takes; fails with its messages when it fails.
seconds_of() {
  if ! /usr/bin/time -f "%e" -o "$work/time.txt" "$@" >"$work/out.txt" 2>"$work/err.txt"; then
    echo "euclidean_check_bench.sh: $1 failed:" >&2
    cat "$work/err.txt" >&2
    exit 1
  fi
  cat "$work/time.txt"
}

echo "machine: $(nproc) cores, $(benchLoad)"
prepTimes=()
amovaTimes=()
for ((run = 1; run <= runs; run++)); do
  prepTimes+=("$(seconds_of "$build/bin/velmora-prep" --levels 2 --distance-file d.dis --group-file g.grp \
    --population-name p --measure huff --quiet --output-dir "$work/" "$data")")
  cat "$work/d.dis" >/dev/null
  amovaTimes+=("$(seconds_of "$build/bin/velmora-amova" --permutations 0 "$work/d.dis" "$work/g.grp" "$work/p")")
  notes=$(grep -c "Note" "$work/err.txt" || true)
  echo "run $run: velmora-prep ${prepTimes[-1]} s, velmora-amova --permutations 0 ${amovaTimes[-1]} s ($notes notes)"
  [ "$notes" -eq 0 ] || { echo "euclidean_check_bench.sh: complete data got a note:" >&2; cat "$work/err.txt" >&2; exit 1; }
done

prepMedian=$(printf '%s\n' "${prepTimes[@]}" | benchMedian)
amovaMedian=$(printf '%s\n' "${amovaTimes[@]}" | benchMedian)
awk -v p="$prepMedian" -v a="$amovaMedian" -v f="$size" -v n="$runs" 'BEGIN {
  ratio = a / p
  printf "F=%d, medians of %d runs: velmora-amova --permutations 0 %.2f s, velmora-prep %.2f s: ratio %.2f (target 2.00: %s)\n",
         f, n, a, p, ratio, ratio <= 2.0 ? "met" : "MISSED"
}'
echo "after: $(benchLoad)"
