# SPDX-License-Identifier: GPL-3.0-or-later
# What the benchmark scripts share: the Debian packages they need, the
# programs of the build, a work folder outside the repository and the
# machine's load. Each script sources it after setting $repo; the functions
# read the script's $build and set its $work.

benchName="$(basename "$0")"

# Installs with apt-get those of the Debian packages named that are missing.
benchInstall() {
  local missing=() package sudo=""
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
}

# Fails unless every program named is built in $build/bin.
benchRequire() {
  local program
  for program in "$@"; do
    [ -x "$build/bin/$program" ] || { echo "$benchName: $build/bin/$program not built" >&2; exit 1; }
  done
}

# Makes $work the folder given with --dir (made when missing), or else a
# temporary folder /tmp/velmora-NAME.* removed at the exit; refuses a folder
# inside the repository.
benchWorkFolder() {
  if [ -z "$work" ]; then
    work="$(mktemp -d "/tmp/velmora-$1.XXXXXX")"
    trap 'rm -rf "$work"' EXIT
  else
    mkdir -p "$work"
  fi
  case "$(cd "$work" && pwd)/" in
    "$repo"/*) echo "$benchName: --dir must be outside the repository" >&2; exit 2 ;;
  esac
}

# Prints the median of the numbers on standard input, one a line.
benchMedian() {
  sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Prints the machine's load average as uptime says it.
benchLoad() { uptime | sed 's/.*load average/load average/'; }
