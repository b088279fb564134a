#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs every Debian package that building, running and testing VELMORA
# needs, skipping what is present. Works on a bare Debian system: through sudo
# when not root. Usage: scripts/install_deps.sh [extra packages...]
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config          # the toolchain
  libgtest-dev libgmock-dev                 # GoogleTest
  libeigen3-dev libspectra-dev              # dense and iterative eigen-solvers of the analyses
  qt6-base-dev qt6-base-dev-tools           # Qt 6 Widgets and Qt Test
  qt6-charts-dev qt6-svg-dev                # the analyses' figures, and their SVG files
  libqt6opengl6-dev                         # Qt Charts' CMake files need it; Debian's package does not say so
  fonts-dejavu-core                         # a monospaced font for the editor, also offscreen
  xvfb xauth openbox xdotool x11-utils      # the test in a real window
  python3                                   # its screenshots (the framebuffer turned into PNG by a script)
  desktop-file-utils appstream              # validators of the desktop entry and metainfo
  r-base-dev r-cran-rcpp r-cran-rcppeigen    # the R package: R, its compilers' settings, Rcpp and Eigen
  r-cran-testthat r-cran-ade4 r-cran-ape    # its tests and its Suggests
  "$@"
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 || { echo "install_deps: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
