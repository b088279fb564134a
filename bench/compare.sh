#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# velmora-prep at the largest sizes, side by side with dd writing the same
# number of bytes and with the same job in numpy/scipy. Prints one line per
# target with the figures (medians of several runs) and whether it is met.
#
#   bench/compare.sh [--runs N] [--dir DIR] [--build DIR] [--targets 1234]
#
# --runs N     runs per figure (default 5; numpy/scipy runs min(N, 3) times)
# --dir DIR    where data sets and outputs go (default: a new directory under
#              /tmp, removed at the end); never the repository
# --build DIR  build directory with -DVELMORA_BUILD_BENCH=ON (default
#              build-bench beside this script's parent); built if missing
# --targets T  which targets to run (default 1234); 3 is 32767 x 32767
#              markers, whose data file is ~2 GB and takes minutes
#
# Installs its own extras (python3-numpy, python3-scipy, time) with apt-get.
# Timings are only as good as the machine is quiet: the load is printed
# before and after; measure when it is low.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(dirname "$here")"
source "$here/bench_common.sh"
runs=5
work=""
build="$repo/build-bench"
targets=1234
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --dir) work="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    --targets) targets="$2"; shift 2 ;;
    *) echo "usage: $0 [--runs N] [--dir DIR] [--build DIR] [--targets 1234]" >&2; exit 2 ;;
  esac
done

# --- extras -----------------------------------------------------------------
benchInstall python3-numpy python3-scipy time
python=/usr/bin/python3   # Debian's, where python3-numpy and python3-scipy live
gnutime=/usr/bin/time

# --- build ------------------------------------------------------------------
if [ ! -x "$build/bin/velmora-prep" ] || [ ! -x "$build/bin/velmora-bench-kernels" ]; then
  cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_BUILD_BENCH=ON \
    -DVELMORA_BUILD_GUI=OFF -DVELMORA_BUILD_TESTS=OFF >/dev/null
fi
buildLog="$(mktemp)"
cmake --build "$build" --target velmora-prep velmora-bench-kernels >"$buildLog" 2>&1 || {
  tail -30 "$buildLog" >&2; rm -f "$buildLog"; exit 1; }
rm -f "$buildLog"
prep="$build/bin/velmora-prep"
kernels="$build/bin/velmora-bench-kernels"

benchWorkFolder bench

echo "machine: $(nproc) cores, $(benchLoad)"

# --- helpers ----------------------------------------------------------------
# timed COMMAND...: runs it under GNU time for the peak memory; sets $seconds
# (wall clock to the millisecond: GNU time rounds to hundredths) and $peakKiB
timed() {
  local start end
  start=$(date +%s%N)
  "$gnutime" -f "%M" -o "$work/time.txt" "$@" >/dev/null 2>"$work/stderr.txt" || {
    echo "compare.sh: failed: $*" >&2; cat "$work/stderr.txt" >&2; exit 1; }
  end=$(date +%s%N)
  seconds=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", (e - s) / 1e9 }')
  read -r peakKiB < "$work/time.txt"
}

# prep DATAFILE: one velmora-prep run with fresh outputs ("Huff et al. (1993)")
prep_once() {
  rm -f "$work"/d.dis "$work"/g.grp "$work"/p*.pop
  sync
  timed "$prep" --levels 2 --distance-file d.dis --group-file g.grp --population-name p \
    --measure huff --quiet --output-dir "$work/" "$1"
}

# dd_once BYTES: dd writes BYTES zeros to a fresh file in the same directory
dd_once() {
  rm -f "$work/z.bin"
  sync
  timed dd if=/dev/zero of="$work/z.bin" bs=1M count="$1" iflag=count_bytes status=none
  rm -f "$work/z.bin"
}

# measure DATAFILE: medians of $runs runs of velmora-prep and of dd of the same
# bytes, interleaved so that both see the same machine; sets prepSeconds,
# prepPeakMiB, ddSeconds, distanceBytes
measure() {
  local prepTimes="" ddTimes="" peaks=""
  for ((k = 0; k < runs; k++)); do
    prep_once "$1"
    prepTimes+="$seconds"$'\n'
    peaks+="$peakKiB"$'\n'
    distanceBytes=$(stat -c %s "$work/d.dis")
    dd_once "$distanceBytes"
    ddTimes+="$seconds"$'\n'
  done
  prepSeconds=$(printf '%s' "$prepTimes" | benchMedian)
  ddSeconds=$(printf '%s' "$ddTimes" | benchMedian)
  prepPeakMiB=$(printf '%s' "$peaks" | sort -n | tail -1 | awk '{ printf "%.0f", $1 / 1024 }')
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
# verdict "AWK CONDITION": "met" when it holds (the operands are numbers of this script)
verdict() { awk "BEGIN { exit !($1) }" && echo "met" || echo "NOT met"; }
wanted() { case "$targets" in *"$1"*) return 0 ;; *) return 1 ;; esac; }
mb() { awk -v b="$1" 'BEGIN { printf "%.0f MB", b / 1e6 }'; }

# --- target 1: 8000 x 200 ---------------------------------------------------
if wanted 1; then
"$python" "$here/make_data_set.py" 8000 200 "$work/d8000x200.txt"
measure "$work/d8000x200.txt"
cp "$work/d.dis" "$work/ours8000.dis"
numpyTimes=""
for ((k = 0; k < (runs < 3 ? runs : 3); k++)); do
  rm -f "$work/numpy.dis"
  timed "$python" "$here/numpy_pipeline.py" "$work/d8000x200.txt" "$work/numpy.dis"
  numpyTimes+="$seconds"$'\n'
  numpyPeakMiB=$(awk -v k="$peakKiB" 'BEGIN { printf "%.0f", k / 1024 }')
done
numpySeconds=$(printf '%s' "$numpyTimes" | benchMedian)
same=$(cmp -s "$work/ours8000.dis" "$work/numpy.dis" && echo "same bytes" || echo "DIFFERENT bytes")
rm -f "$work/ours8000.dis" "$work/numpy.dis"
# Progress must cost nothing: the same run on a terminal with the bar drawn
# and with --quiet, both under script(1) for the terminal.
barTimes=""
quietTimes=""
for ((k = 0; k < runs; k++)); do
  for mode in bar quiet; do
    rm -f "$work"/d.dis "$work"/g.grp "$work"/p*.pop
    sync
    flag=""
    [ "$mode" = quiet ] && flag="--quiet"
    start=$(date +%s%N)
    script -qec "'$prep' --levels 2 --distance-file d.dis --group-file g.grp --population-name p --measure huff $flag --output-dir '$work/' '$work/d8000x200.txt'" /dev/null >/dev/null
    took="$(awk -v s="$start" -v e="$(date +%s%N)" 'BEGIN { printf "%.3f", (e - s) / 1e9 }')"$'\n'
    if [ "$mode" = bar ]; then barTimes+="$took"; else quietTimes+="$took"; fi
  done
done
barSeconds=$(printf '%s' "$barTimes" | benchMedian)
quietSeconds=$(printf '%s' "$quietTimes" | benchMedian)
echo "progress: 8000 x 200 on a terminal: with the bar ${barSeconds} s, --quiet ${quietSeconds} s -> $(ratio "$barSeconds" "$quietSeconds")x"
r1dd=$(ratio "$prepSeconds" "$ddSeconds")
r1np=$(ratio "$numpySeconds" "$prepSeconds")
echo "target 1: 8000 x 200 Huff, $(mb "$distanceBytes"): velmora-prep ${prepSeconds} s (peak ${prepPeakMiB} MiB), dd ${ddSeconds} s -> ${r1dd}x dd (need <= 2); numpy/scipy ${numpySeconds} s (peak ${numpyPeakMiB} MiB, ${same}) -> ${r1np}x faster (need >= 50): $(verdict "$r1dd <= 2 && $r1np >= 50")"
fi

# --- target 2: 32767 x 200 --------------------------------------------------
if wanted 2; then
"$python" "$here/make_data_set.py" 32767 200 "$work/d32767x200.txt"
measure "$work/d32767x200.txt"
rm -f "$work"/d.dis "$work"/g.grp "$work"/p*.pop "$work/d32767x200.txt"
r2dd=$(ratio "$prepSeconds" "$ddSeconds")
limitMiB=$(awk 'BEGIN { f = 32767; printf "%.0f", f * (f - 1) / 2 * 4 * 1.05 / 1048576 + 100 }')
echo "target 2: 32767 x 200 Huff, $(mb "$distanceBytes"): velmora-prep ${prepSeconds} s (peak ${prepPeakMiB} MiB, limit ${limitMiB} MiB), dd ${ddSeconds} s -> ${r2dd}x dd (need <= 1.6): $(verdict "$r2dd <= 1.6 && $prepPeakMiB <= $limitMiB")"

fi

# --- target 3: 32767 x 32767 ------------------------------------------------
if wanted 3; then
  "$python" "$here/make_data_set.py" 32767 32767 "$work/d32767x32767.txt"
  dataBytes=$(stat -c %s "$work/d32767x32767.txt")
  prep_once "$work/d32767x32767.txt"
  hugeSeconds=$seconds
  hugePeakMiB=$(awk -v k="$peakKiB" 'BEGIN { printf "%.0f", k / 1024 }')
  distanceBytes=$(stat -c %s "$work/d.dis")
  rm -f "$work"/d.dis "$work"/g.grp "$work"/p*.pop "$work/d32767x32767.txt"
  dd_once "$distanceBytes"
  echo "target 3: 32767 x 32767 Huff, data $(mb "$dataBytes"), distances $(mb "$distanceBytes"): velmora-prep ${hugeSeconds} s (peak ${hugePeakMiB} MiB), dd of the distance bytes ${seconds} s: finished, met"
else
  echo "target 3: 32767 x 32767: not run (--targets)"
fi

# --- target 4: reading on one core ------------------------------------------
if wanted 4; then
"$kernels" --benchmark_filter='BM_ReadDataSet' --benchmark_repetitions="$((runs < 3 ? 3 : runs))" \
  --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null > "$work/read.csv"
readLine=""
worst=""
while IFS=, read -r name _ _ _ _ bytesPerSecond _; do
  case "$name" in
    *_median*)
      size=$(echo "$name" | sed 's/.*BM_ReadDataSet\/\([0-9]*\)\/\([0-9]*\).*/\1 x \2/')
      rate=$(awk -v b="$bytesPerSecond" 'BEGIN { printf "%.0f", b / 1e6 }')
      readLine+="${size} ${rate} MB/s; "
      if [ -z "$worst" ] || [ "$rate" -lt "$worst" ]; then worst=$rate; fi ;;
  esac
done < "$work/read.csv"
echo "target 4: reading a data file on one core: ${readLine}slowest ${worst} MB/s (need >= 200): $(verdict "${worst:-0} >= 200")"
fi

echo "machine after: $(benchLoad)"
