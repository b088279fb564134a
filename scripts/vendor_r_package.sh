#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fills R-package/src with the project's libraries, so that `R CMD build
# R-package` gives a source package that installs without the repository and
# `R CMD INSTALL R-package` works from the tree. The copies are not kept in
# git: run this again after any change to the libraries.
#
# Copied: the libraries base, runfiles, prep, analysis and formats (never the
# programs, nor the signal handlers: R owns SIGINT), base/version.h made from
# the project's version, Spectra's headers (SPECTRA_INCLUDE, by default
# Debian's /usr/include/Spectra), and src/Makevars naming every object. Eigen
# comes from RcppEigen. With Rscript and Rcpp at hand, the glue's
# RcppExports are brought up to date too.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
package=$root/R-package
destination=$package/src
libraries=(base runfiles prep analysis formats)
# The programs' own part of base: a front end that is a library leaves signals to its host.
excluded='^base/stop_signals\.(h|cpp)$'
spectra=${SPECTRA_INCLUDE:-/usr/include/Spectra}

[ -f "$spectra/SymEigsSolver.h" ] || { echo "vendor_r_package: no Spectra headers in $spectra (Debian: libspectra-dev)" >&2; exit 1; }

for library in "${libraries[@]}" Spectra; do rm -rf "${destination:?}/$library"; done
# R's make knows no header dependencies: objects of an earlier build would outlive the headers they were made with.
rm -f "$destination"/*.o "$destination"/*.so

sources=()
while IFS= read -r file; do
  [[ $file =~ $excluded ]] && continue
  mkdir -p "$destination/$(dirname "$file")"
  cp "$root/src/$file" "$destination/$file"
  [[ $file == *.cpp ]] && sources+=("$file")
done < <(cd "$root/src" && git ls-files --cached --others --exclude-standard -- "${libraries[@]}" | grep -E '\.(h|cpp)$' | sort -u)

version=$(sed -n 's/^project(velmora VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || { echo "vendor_r_package: no project version in CMakeLists.txt" >&2; exit 1; }
sed "s/@PROJECT_VERSION@/$version/" "$root/src/base/version.h.in" > "$destination/base/version.h"
sed -i "s/^Version: .*/Version: $version/" "$package/DESCRIPTION"

cp -r "$spectra" "$destination/Spectra"

if command -v Rscript >/dev/null 2>&1 && Rscript -e 'quit(status = !requireNamespace("Rcpp", quietly = TRUE))' >/dev/null 2>&1; then
  Rscript -e 'invisible(Rcpp::compileAttributes(commandArgs(TRUE)[1]))' "$package"
fi

glue=()
for file in "$destination"/*.cpp; do glue+=("$(basename "$file")"); done
{
  echo "# Made by scripts/vendor_r_package.sh: every object of the glue and of the project's libraries."
  echo "CXX_STD = CXX20"
  echo "PKG_CPPFLAGS = -I."
  echo "PKG_LIBS = -pthread"
  printf 'OBJECTS ='
  for file in "${glue[@]}" "${sources[@]}"; do printf ' \\\n  %s' "${file%.cpp}.o"; done
  echo
  echo
  echo "# R compiles with -g: without the debugging sections the library is 2 MB, not 60."
  echo "all: \$(SHLIB)"
  printf '\t-strip --strip-debug $(SHLIB) 2> /dev/null\n'
} > "$destination/Makevars"

echo "vendor_r_package: ${#sources[@]} sources of ${libraries[*]}, Spectra and velmora $version in $destination"
