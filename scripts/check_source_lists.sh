#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The build names its sources one by one. This check fails when a C++ source
# or test file of the tree is named by no CMakeLists.txt, so that a new file
# (a test above all) cannot silently stay out of the build.
set -euo pipefail
cd "$(dirname "$0")/.."

status=0
while IFS= read -r source; do
  dir=$(dirname "$source")
  name=$(basename "$source")
  stem=${name%.cpp}
  found=0
  # The CMakeLists.txt of the file's folder or of a folder above it names the
  # file, or (tests) the stem without its "test_" prefix in a NAMES list.
  while :; do
    if [ -f "$dir/CMakeLists.txt" ] &&
       grep -Ev '^[[:space:]]*#' "$dir/CMakeLists.txt" |
         grep -Eq "(^|[[:space:]/])(${name}|${stem#test_})([[:space:])]|\$)"; then
      found=1
      break
    fi
    [ "$dir" = . ] && break
    dir=$(dirname "$dir")
  done
  if [ $found -eq 0 ]; then
    echo "check_source_lists: $source is in no CMakeLists.txt" >&2
    status=1
  fi
# The R package's glue is built by R from its own Makevars, not by CMake.
done < <(git ls-files --cached --others --exclude-standard -- '*.cpp' | grep -Ev '^(build|\.|R-package/)' )
exit $status
