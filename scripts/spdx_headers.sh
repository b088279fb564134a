#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every source file of the project names its licence in one line near its
# top: C++ (// ...), CMake, shell, Python and R (# ..., after a #! line).
# The R package's RcppExports are Rcpp's output, made anew by scripts/vendor_r_package.sh;
# the scripts under tests/data/expected/formats/r_bundle are golden bytes a program writes.
#
#   scripts/spdx_headers.sh          fails naming each source file without it
#   scripts/spdx_headers.sh --add    adds the line where it is missing
set -euo pipefail
cd "$(dirname "$0")/.."

tag="SPDX-License-Identifier: GPL-3.0-or-later"
add=0
[ "${1:-}" = --add ] && add=1

status=0
while IFS= read -r file; do
  [ -f "$file" ] || continue
  head -n 3 "$file" | grep -q "$tag" && continue
  if [ $add -eq 0 ]; then
    echo "spdx_headers: $file has no '$tag' line" >&2
    status=1
    continue
  fi
  case "$file" in
    *.cpp|*.h|*.h.in) line="// $tag" ;;
    *) line="# $tag" ;;
  esac
  if head -n 1 "$file" | grep -q '^#!'; then
    { head -n 1 "$file"; echo "$line"; tail -n +2 "$file"; } > "$file.spdx"
  else
    { echo "$line"; cat "$file"; } > "$file.spdx"
  fi
  chmod --reference="$file" "$file.spdx"
  mv "$file.spdx" "$file"
done < <(git ls-files --cached --others --exclude-standard -- \
           '*.cpp' '*.h' '*.h.in' '*.cmake' 'CMakeLists.txt' '*/CMakeLists.txt' '*.sh' '*.py' '*.R' 'run.sh' 'test.sh' '.ci/run' |
         grep -Ev '^(build|R-package/src/vendor|tests/data/expected/formats/r_bundle)/|^R-package/(R|src)/RcppExports\.(R|cpp)$' | sort -u)
exit $status
