#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up a fresh Debian machine, builds VELMORA and starts it.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install_deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_BUILD_TESTS=ON
cmake --build build -j "$(nproc)"

if [ -x build/bin/velmora ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  exec build/bin/velmora "$@"
fi

# Without a desktop: one run of the command line on an example data set.
out=$(mktemp -d)
cp examples/two_level.dat "$out/"
build/bin/velmora-prep --levels 2 --distance-file example.dis --group-file example.grp \
  --population-name pop --fingerprint-file example.fpr "$out/two_level.dat"
echo "No desktop display found (DISPLAY is not set); the command line wrote into $out:"
ls -l "$out"
