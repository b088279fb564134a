#!/usr/bin/env bash
# A whole run of the desktop program in a real window, driven by the keyboard:
# under Xvfb with openbox, start VELMORA, let the About box go, open a copy of
# examples/two_level.dat through File > Open Data File, choose Make files >
# 2-Level, check that the Output Files dialog is centred and refuses Escape
# and Alt+F4, type the four names into it, press Start,
# dismiss "AMOVA imput files created." and compare the files on disk with
# velmora-prep's for the same data set. Finally File > Exit must end it.
#
#   real_window_test.sh VELMORA VELMORA_PREP SOURCE_DIR
#
# Needs xvfb-run (xvfb), openbox, xdotool and xprop (x11-utils). Every wait is
# bounded; every process started here is ended on the way out.
set -euo pipefail

if [ $# -ne 3 ]; then
  echo "usage: $0 VELMORA VELMORA_PREP SOURCE_DIR" >&2
  exit 2
fi
velmora=$(readlink -f "$1")
prep=$(readlink -f "$2")
source_dir=$(readlink -f "$3")

# Without a display of its own, run again inside a fresh Xvfb server.
if [ -z "${VELMORA_REAL_WINDOW_DISPLAY:-}" ]; then
  for tool in xvfb-run openbox xdotool xprop; do
    if ! command -v "$tool" >/dev/null; then
      echo "real_window_test: $tool is not installed" >&2
      exit 1
    fi
  done
  exec timeout 300 xvfb-run -a -s "-screen 0 1280x1024x24" \
    env VELMORA_REAL_WINDOW_DISPLAY=1 bash "$0" "$@"
fi

deadline_seconds=${VELMORA_REAL_WINDOW_WAIT:-30}
work=$(mktemp -d /tmp/velmora-real-window-XXXXXX)
pids=()

finish() {
  local status=$?
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  if [ "$status" -ne 0 ]; then
    echo "real_window_test: failed; the program said:" >&2
    cat "$work/velmora.log" >&2 2>/dev/null || true
  fi
  rm -rf "$work"
  exit "$status"
}
trap finish EXIT

fail() {
  echo "real_window_test: $*" >&2
  exit 1
}

# Prints the id of the first visible window whose name matches the regular
# expression $1, waiting for it at most deadline_seconds; fails when none comes.
wait_for_window() {
  local end=$((SECONDS + deadline_seconds)) id
  while [ "$SECONDS" -lt "$end" ]; do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.2
  done
  fail "no window named '$1' within ${deadline_seconds} s"
}

# Waits at most deadline_seconds until no visible window's name matches $1.
wait_for_window_gone() {
  local end=$((SECONDS + deadline_seconds))
  while [ "$SECONDS" -lt "$end" ]; do
    if [ -z "$(xdotool search --onlyvisible --name "$1" 2>/dev/null || true)" ]; then return 0; fi
    sleep 0.2
  done
  fail "the window named '$1' is still open after ${deadline_seconds} s"
}

# Gives window $1 the keyboard focus and waits until it has it.
focus_window() {
  local end=$((SECONDS + deadline_seconds))
  while [ "$SECONDS" -lt "$end" ]; do
    xdotool windowactivate "$1" 2>/dev/null || xdotool windowfocus "$1" 2>/dev/null || true
    if [ "$(xdotool getactivewindow 2>/dev/null || true)" = "$1" ]; then return 0; fi
    sleep 0.2
  done
  fail "window $1 did not take the focus"
}

# The window manager first, so the program's windows get their frames.
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
end=$((SECONDS + deadline_seconds))
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
  [ "$SECONDS" -lt "$end" ] || fail "openbox did not start"
  sleep 0.2
done

mkdir -p "$work/home" "$work/cwd" "$work/data" "$work/expected"
cp "$source_dir/examples/two_level.dat" "$work/data/"
data_file="$work/data/two_level.dat"

(cd "$work/cwd" && HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" QT_QPA_PLATFORM=xcb \
  exec "$velmora" >"$work/velmora.log" 2>&1) &
velmora_pid=$!
pids+=("$velmora_pid")

# The About box stands in front of the main window at start-up: a click closes it.
main_window=$(wait_for_window '^VELMORA: Untitled$')
about_box=$(wait_for_window '^About$')
xdotool mousemove --sync --window "$about_box" 20 20 click 1
wait_for_window_gone '^About$'

# File > Open Data File, the path typed into the file-name field.
focus_window "$main_window"
xdotool key --clearmodifiers alt+f
sleep 0.5
xdotool key --clearmodifiers o
open_dialog=$(wait_for_window '^(Open|Open Data File|Open File)$')
focus_window "$open_dialog"
sleep 0.5
xdotool type --delay 20 "$data_file"
xdotool key Return
wait_for_window "^VELMORA: .*two_level\\.dat\$" >/dev/null

# Make files > 2-Level: the first item of the menu.
focus_window "$main_window"
xdotool key --clearmodifiers alt+m
sleep 0.5
xdotool key Return
dialog=$(wait_for_window '^Output Files$')
focus_window "$dialog"
sleep 0.5

# Centred on the screen with the frame the window manager gave it.
read -r left right top bottom < <(xprop -id "$dialog" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
geometry=$(xwininfo -id "$dialog")
x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$geometry")
y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$geometry")
width=$(sed -n 's/^ *Width: *//p' <<<"$geometry")
height=$(sed -n 's/^ *Height: *//p' <<<"$geometry")
screen=$(xwininfo -root)
screen_width=$(sed -n 's/^ *Width: *//p' <<<"$screen")
screen_height=$(sed -n 's/^ *Height: *//p' <<<"$screen")
dx=$(( (x - left) * 2 + left + width + right - screen_width ))
dy=$(( (y - top) * 2 + top + height + bottom - screen_height ))
[ "${dx#-}" -le 2 ] && [ "${dy#-}" -le 2 ] ||
  fail "the dialog is not centred: frame at $((x - left)),$((y - top)), $((left + width + right)) x $((top + height + bottom))"

# Neither Escape nor the window manager's close command closes it.
xdotool key Escape
xdotool key alt+F4
sleep 1
[ -n "$(xdotool search --onlyvisible --name '^Output Files$' 2>/dev/null || true)" ] ||
  fail "Escape or Alt+F4 closed the dialog"
focus_window "$dialog"

# The focus starts on the measure list; Tab reaches each name field with its
# text selected, so typing replaces "*.dis" and "*.grp".
for name in example.dis example.grp pop prints.txt; do
  xdotool key Tab
  sleep 0.2
  xdotool type --delay 20 "$name"
done
xdotool key Tab
sleep 0.2
xdotool key space

# The run ends by closing the dialog, then says that the files are made.
message=$(wait_for_window '^VELMORA$')
wait_for_window_gone '^Output Files$'
focus_window "$message"
xdotool key Return
wait_for_window_gone '^VELMORA$'

# The files beside the data file equal the command line's.
"$prep" --levels 2 --distance-file example.dis --group-file example.grp --population-name pop \
  --fingerprint-file prints.txt --measure excoffier --output-dir "$work/expected/" --quiet "$data_file" >/dev/null
for expected in "$work"/expected/*; do
  name=$(basename "$expected")
  [ -f "$work/data/$name" ] || fail "the run wrote no $name"
  cmp -s "$expected" "$work/data/$name" || fail "$name differs from velmora-prep's"
done
made=$(cd "$work/data" && ls | grep -v '^two_level\.dat$' | sort | tr '\n' ' ')
wanted=$(cd "$work/expected" && ls | sort | tr '\n' ' ')
[ "$made" = "$wanted" ] || fail "the run wrote '$made', velmora-prep '$wanted'"
cmp -s "$source_dir/examples/two_level.dat" "$data_file" || fail "the data file changed"

# File > Exit ends the program at once.
focus_window "$main_window"
xdotool key --clearmodifiers alt+f
sleep 0.5
xdotool key --clearmodifiers x
end=$((SECONDS + deadline_seconds))
while kill -0 "$velmora_pid" 2>/dev/null; do
  [ "$SECONDS" -lt "$end" ] || fail "File > Exit did not end the program"
  sleep 0.2
done
wait "$velmora_pid" || fail "the program ended with status $?"
echo "real_window_test: files made through the windows equal velmora-prep's: $wanted"
