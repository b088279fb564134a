#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into temporary prefixes and checks what a user and a
# distribution packager get: every file where it belongs and nothing else,
# a launcher that starts the desktop program from its own directory (where its
# help file lies), working command-line programs and examples, desktop entry
# and metainfo that pass the validators, icons of the sizes their folders
# claim, clean manual pages, and manifests that uninstall everything.
#
# Usage: install_test.sh CMAKE SOURCE_DIR BUILD_DIR GUI(ON|OFF) APP_ID \
#                        BINDIR LIBDIR DATADIR MANDIR DOCDIR
# (the directories as GNUInstallDirs gives them, relative to the prefix)
set -uo pipefail

cmake=$1 source_dir=$2 build_dir=$3 gui=$4 app_id=$5
bindir=$6 libdir=$7 datadir=$8 mandir=$9 docdir=${10}
program_dir=$libdir/velmora

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
note() { echo "-- $*"; }

work=$(mktemp -d)
gui_pid=""
# The installs go component by component: each writes its own
# install_manifest_<component>.txt, so the user's install_manifest.txt (the
# list their uninstall needs, perhaps written by root) is never touched. The
# component manifests are put back as they were.
components=$(find "$build_dir" -name cmake_install.cmake -exec \
  grep -oh 'CMAKE_INSTALL_COMPONENT STREQUAL "[^"]*"' {} + | sed 's/.*"\(.*\)"/\1/' | sort -u)
mkdir -p "$work/saved"
for component in $components; do
  saved=$build_dir/install_manifest_$component.txt
  [ -e "$saved" ] && cp -p "$saved" "$work/saved/"
done
cleanup() {
  [ -n "$gui_pid" ] && kill -KILL "$gui_pid" 2>/dev/null
  for component in $components; do
    name=install_manifest_$component.txt
    if [ -e "$work/saved/$name" ]; then cp -p "$work/saved/$name" "$build_dir/"; else rm -f "$build_dir/$name"; fi
  done
  rm -rf "$work"
}
trap cleanup EXIT

# install_into PREFIX LOG: installs every component; prints their manifests.
install_into() {
  local component
  for component in $components; do
    "$cmake" --install "$build_dir" --prefix "$1" --component "$component" >>"$2" 2>&1 || return 1
    cat "$build_dir/install_manifest_$component.txt"
    echo
  done
}

prefix=$work/prefix
[ -n "$components" ] || { fail "no install rules in $build_dir"; exit 1; }
if ! install_into "$prefix" "$work/install.log" >"$work/manifest.prefix"; then
  cat "$work/install.log" >&2
  fail "cmake --install into $prefix failed"
  exit 1
fi
sed -i '/^$/d' "$work/manifest.prefix"

# ---------------------------------------------------------------- the tree
# kind path: x executable file, f plain file, l symlink
expected=(
  "x $bindir/velmora-prep"
  "x $bindir/velmora-amova"
  "x $bindir/velmora-convert"
  "x $bindir/velmora-pcoa"
  "x $bindir/velmora-diversity"
  "x $bindir/velmora-tree"
  "x $bindir/velmora-mantel"
  "f $mandir/man1/velmora-prep.1"
  "f $mandir/man1/velmora-amova.1"
  "f $mandir/man1/velmora-convert.1"
  "f $mandir/man1/velmora-pcoa.1"
  "f $mandir/man1/velmora-diversity.1"
  "f $mandir/man1/velmora-tree.1"
  "f $mandir/man1/velmora-mantel.1"
  "f $docdir/README.md"
)
for example in "$source_dir"/examples/*.dat "$source_dir"/examples/*.csv; do
  expected+=("f $docdir/examples/$(basename "$example")")
done
icon_sizes=(16 22 24 32 48 64 128 256)
if [ "$gui" = ON ]; then
  expected+=(
    "l $bindir/velmora"
    "x $program_dir/velmora"
    "f $program_dir/velmora.hlp"
    "f $program_dir/pcoa-window.png"
    "f $datadir/applications/$app_id.desktop"
    "f $datadir/metainfo/$app_id.metainfo.xml"
    "f $datadir/icons/hicolor/scalable/apps/$app_id.svg"
  )
  for size in "${icon_sizes[@]}"; do
    expected+=("f $datadir/icons/hicolor/${size}x${size}/apps/$app_id.png")
  done
fi

: >"$work/expected.list"
for entry in "${expected[@]}"; do
  kind=${entry%% *} path=${entry#* }
  echo "$path" >>"$work/expected.list"
  target=$prefix/$path
  case $kind in
    x) [ -f "$target" ] && [ ! -L "$target" ] && [ -x "$target" ] || fail "$path: not an executable file" ;;
    f) [ -f "$target" ] && [ ! -L "$target" ] || fail "$path: missing" ;;
    l) [ -L "$target" ] || fail "$path: not a symlink" ;;
  esac
done
# Nothing beyond the expected files: no stray copies, no build leftovers.
(cd "$prefix" && find . \( -type f -o -type l \) | sed 's|^\./||') | sort >"$work/installed.list"
sort -o "$work/expected.list" "$work/expected.list"
extra=$(comm -13 "$work/expected.list" "$work/installed.list")
[ -z "$extra" ] || fail "installed but not expected: $(echo $extra)"

# Installed text files are the ones of the source tree.
cmp -s "$source_dir/README.md" "$prefix/$docdir/README.md" || fail "README.md differs from the source"
for example in "$source_dir"/examples/*.dat "$source_dir"/examples/*.csv; do
  cmp -s "$example" "$prefix/$docdir/examples/$(basename "$example")" || fail "example $(basename "$example") differs"
done

# ---------------------------------------------------- command-line programs
for program in velmora-prep velmora-amova velmora-convert velmora-pcoa velmora-diversity velmora-tree velmora-mantel; do
  version=$("$prefix/$bindir/$program" --version 2>&1) || fail "$program --version failed"
  case $version in *1.01*) ;; *) fail "$program --version printed: $version" ;; esac
done
# The installed examples run with the installed programs, from anywhere.
# example levels
runs=(
  "two_level.dat 2"
  "three_level.dat 3"
)
for entry in "${runs[@]}"; do
  name=${entry% *} levels=${entry#* }
  run_dir=$work/run_$levels
  mkdir -p "$run_dir"
  cp "$prefix/$docdir/examples/$name" "$run_dir/" || { fail "example $name not installed"; continue; }
  out=$(cd / && "$prefix/$bindir/velmora-prep" --levels "$levels" --distance-file ex.dis --group-file ex.grp \
    --population-name pop --quiet "$run_dir/$name" 2>&1)
  [ "$out" = "AMOVA imput files created." ] || { fail "velmora-prep on $name: $out"; continue; }
  (cd "$run_dir" && "$prefix/$bindir/velmora-amova" --permutations 99 ex.dis ex.grp pop >"$work/amova.out" 2>&1) \
    || fail "velmora-amova on the files of $name: $(cat "$work/amova.out")"
  # The example through CSV and back is the same data set.
  (cd "$run_dir" && "$prefix/$bindir/velmora-convert" --to csv --levels "$levels" "$name" ex.csv >/dev/null 2>&1 &&
    "$prefix/$bindir/velmora-convert" --from csv --levels "$levels" ex.csv back.dat >/dev/null 2>&1) \
    || fail "velmora-convert on $name failed"
  [ -f "$run_dir/back.dat" ] && "$prefix/$bindir/velmora-prep" --levels "$levels" --distance-file back.dis \
    --group-file back.grp --population-name bk --quiet "$run_dir/back.dat" >/dev/null 2>&1 &&
    cmp -s "$run_dir/ex.dis" "$run_dir/back.dis" || fail "the example $name through CSV gives other distances"
  (cd "$run_dir" && "$prefix/$bindir/velmora-pcoa" ex.dis ex.grp pop >"$work/pcoa.out" 2>&1) \
    || fail "velmora-pcoa on the files of $name: $(cat "$work/pcoa.out")"
  (cd / && "$prefix/$bindir/velmora-diversity" --levels "$levels" --permutations 99 --csv diversity \
    "$run_dir/$name" >"$work/diversity.out" 2>&1) \
    || fail "velmora-diversity on $name: $(cat "$work/diversity.out")"
  head -n 1 "$work/diversity.out" | grep -q '^population,name,individuals,loci,na,' \
    || fail "velmora-diversity --csv diversity on $name printed: $(head -n 2 "$work/diversity.out")"
  (cd / && "$prefix/$bindir/velmora-tree" --levels "$levels" --method nj --bootstrap 20 --newick "$run_dir/ex.nwk" \
    "$run_dir/$name" >"$work/tree.out" 2>&1) || fail "velmora-tree on $name: $(cat "$work/tree.out")"
  [ "$(tail -n 1 "$work/tree.out")" = "$(cat "$run_dir/ex.nwk" 2>/dev/null)" ] \
    || fail "velmora-tree's Newick file of $name is not the text's last line"
  coordinates=$prefix/$docdir/examples/${name%.dat}.coordinates.csv
  if [ -f "$coordinates" ]; then
    (cd "$run_dir" && "$prefix/$bindir/velmora-mantel" --coordinates "$coordinates" --permutations 99 --csv \
      ex.dis ex.grp pop >"$work/mantel.out" 2>&1) || fail "velmora-mantel on the files of $name: $(cat "$work/mantel.out")"
    grep -q '^pairs,3$' "$work/mantel.out" || fail "velmora-mantel on $name printed: $(cat "$work/mantel.out")"
  fi
done

# ---------------------------------------------------------- manual pages
if command -v groff >/dev/null 2>&1; then
  for page in velmora-prep velmora-amova velmora-convert velmora-pcoa velmora-diversity velmora-tree velmora-mantel; do
    file=$prefix/$mandir/man1/$page.1
    warnings=$(groff -man -Tutf8 -ww -z "$file" 2>&1)
    [ -z "$warnings" ] || fail "$page.1: groff warns: $warnings"
    text=$(groff -man -Tutf8 "$file" 2>/dev/null)
    sections=(NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS")
    [ "$page" = velmora-prep ] && sections+=(FILES ENVIRONMENT EXAMPLES)
    for section in "${sections[@]}"; do
      grep -q "^$section\$" <<<"$(sed 's/\x1b\[[0-9;]*m//g; s/.\x08//g' <<<"$text")" || fail "$page.1 has no $section section"
    done
  done
else
  note "groff not found: manual pages not formatted"
fi
if command -v man >/dev/null 2>&1; then
  found=$(man -M "$prefix/$mandir" -w velmora-prep 2>/dev/null)
  [ "$found" = "$prefix/$mandir/man1/velmora-prep.1" ] || fail "man does not find velmora-prep in $prefix/$mandir: $found"
  for page in velmora-prep velmora-amova velmora-convert velmora-pcoa velmora-diversity velmora-tree velmora-mantel; do
    warnings=$(MANWIDTH=80 man --warnings -l "$prefix/$mandir/man1/$page.1" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man -l $page.1 warns: $warnings"
  done
else
  note "man not found: skipping the man lookup"
fi

# ------------------------------------------------------ desktop program
png_size() {  # prints "width height" from a PNG's header
  od -An -tu1 -j16 -N8 "$1" | awk '{ print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'
}
if [ "$gui" = ON ]; then
  launcher=$prefix/$bindir/velmora
  link=$(readlink "$launcher")
  case $link in /*) fail "launcher points at an absolute path: $link" ;; esac
  resolved=$(readlink -f "$launcher")
  [ "$resolved" = "$(readlink -f "$prefix/$program_dir/velmora")" ] || fail "launcher resolves to $resolved"
  [ -f "$(dirname "$resolved")/velmora.hlp" ] || fail "no velmora.hlp beside $resolved"
  for name in velmora.hlp pcoa-window.png; do
    cmp -s "$source_dir/help/$name" "$prefix/$program_dir/$name" || fail "$name differs from the source"
  done
  # --version answers through the launcher, with no display at all.
  version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$launcher" --version 2>&1) ||
    fail "velmora --version failed: $version"
  case $version in *1.01*) ;; *) fail "velmora --version printed: $version" ;; esac

  # Start the installed program through the launcher, from another directory.
  # It takes its program directory (where it opens velmora.hlp) from the
  # kernel's name of its program file, the one /proc/PID/exe shows.
  (cd / && QT_QPA_PLATFORM=offscreen exec "$launcher" >"$work/gui.log" 2>&1) &
  gui_pid=$!
  exe=""
  for _ in $(seq 50); do
    exe=$(readlink "/proc/$gui_pid/exe" 2>/dev/null)
    [ "$exe" = "$resolved" ] && break
    sleep 0.1
  done
  sleep 1
  if ! kill -0 "$gui_pid" 2>/dev/null; then
    wait "$gui_pid"
    fail "the installed velmora ended at start-up (status $?): $(cat "$work/gui.log")"
  else
    [ "$exe" = "$resolved" ] || fail "the running velmora is $exe, not $resolved"
    [ -f "$(dirname "$exe")/velmora.hlp" ] || fail "no velmora.hlp in the running program's directory $(dirname "$exe")"
    kill -TERM "$gui_pid"
    for _ in $(seq 50); do kill -0 "$gui_pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$gui_pid" 2>/dev/null && fail "velmora did not end within 5 s of SIGTERM"
  fi
  kill -KILL "$gui_pid" 2>/dev/null
  wait "$gui_pid" 2>/dev/null
  gui_pid=""

  # Desktop entry and metainfo: the validators, and the names that tie them together.
  desktop=$prefix/$datadir/applications/$app_id.desktop
  metainfo=$prefix/$datadir/metainfo/$app_id.metainfo.xml
  if command -v desktop-file-validate >/dev/null 2>&1; then
    report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $report"
    [ -z "$report" ] || fail "desktop-file-validate: $report"
  else
    fail "desktop-file-validate not found (Debian package desktop-file-utils)"
  fi
  if command -v appstreamcli >/dev/null 2>&1; then
    report=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $report"
    # The whole tree as a software centre sees it: metainfo, desktop entry and icon together.
    report=$(appstreamcli validate-tree --no-net "$prefix" 2>&1) || fail "appstreamcli validate-tree: $report"
  else
    fail "appstreamcli not found (Debian package appstream)"
  fi
  # %f: a file manager's "Open With" hands the chosen data file to the program.
  for entry in "Exec=velmora %f" "Icon=$app_id" "Terminal=false" "Name=VELMORA" "MimeType=text/plain;"; do
    grep -qx "$entry" "$desktop" || fail "desktop entry lacks $entry"
  done
  grep -q "<id>$app_id</id>" "$metainfo" || fail "metainfo id is not $app_id"
  grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" \
    || fail "metainfo does not launch $app_id.desktop"
  # Every binary the metainfo promises is installed.
  for binary in $(sed -n 's|.*<binary>\(.*\)</binary>.*|\1|p' "$metainfo"); do
    [ -x "$prefix/$bindir/$binary" ] || fail "metainfo provides $binary, which is not installed"
  done

  for size in "${icon_sizes[@]}"; do
    icon=$prefix/$datadir/icons/hicolor/${size}x${size}/apps/$app_id.png
    [ -f "$icon" ] || continue
    [ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$size px icon is no PNG"
    [ "$(png_size "$icon")" = "$size $size" ] || fail "${size}x$size icon is $(png_size "$icon")"
  done
  grep -q '<svg' "$prefix/$datadir/icons/hicolor/scalable/apps/$app_id.svg" || fail "scalable icon is no SVG"
fi

# ---------------------------------------------------------- uninstall
# Removing what the manifests list leaves no file behind.
listed=$(sed "s|^$prefix/||" "$work/manifest.prefix" | sort)
unlisted=$(comm -13 <(echo "$listed") "$work/installed.list")
[ -z "$unlisted" ] || fail "installed but in no install manifest: $(echo $unlisted)"
xargs -d '\n' rm -f <"$work/manifest.prefix"
left=$(find "$prefix" \( -type f -o -type l \))
[ -z "$left" ] || fail "left after removing the manifests' files: $(echo $left)"

# ---------------------------------------------------- a packager's staging
# DESTDIR puts everything below the staging directory, and the launcher still
# resolves inside it.
stage=$work/stage
if DESTDIR=$stage install_into /usr "$work/stage.log" >/dev/null; then
  outside=$(cd "$stage" && find . \( -type f -o -type l \) | grep -v '^\./usr/')
  [ -z "$outside" ] || fail "DESTDIR install put files outside the prefix: $(echo $outside)"
  if [ "$gui" = ON ]; then
    resolved=$(readlink -f "$stage/usr/$bindir/velmora")
    [ "$resolved" = "$(readlink -f "$stage/usr/$program_dir/velmora")" ] || fail "staged launcher resolves to $resolved"
  fi
else
  cat "$work/stage.log" >&2
  fail "DESTDIR install failed"
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures packaging check(s) failed" >&2
  exit 1
fi
echo "install tree in $prefix: all checks passed"
