#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A whole run of the desktop program in a real window, driven by the keyboard
# and the title bars' buttons: under Xvfb with openbox, start VELMORA, check
# that the About box asks for a dialog's frame in front of the main window,
# let it go, open a copy of examples/two_level.dat through File > Open Data
# File, choose Make files > 2-Level, check that the Output Files dialog asks
# for the same frame, is centred, refuses Escape and Alt+F4, and that its
# title bar's minimise button (openbox draws one anyway) hides neither it nor
# the main window for good and its maximise button changes nothing; type the
# four names into it, press Start, dismiss "AMOVA imput files created." and
# compare the files on disk with velmora-prep's for the same data set. Then
# Analysis > AMOVA... (Alt+A, A): the dialog holds the run's files, so OK with
# 99 permutations opens a results window titled with them, whose Save Table
# writes what velmora-amova --csv prints; the same for Analysis > PCoA...
# (Alt+A, C) and velmora-pcoa --csv, whose Save Figure with PNG in its list
# writes SVG under a typed figure.svg; and for Analysis > Diversity... (Alt+A,
# D) on the data set itself, whose window opens on the diversity table and
# saves what velmora-diversity --csv diversity prints; and for Analysis >
# Mantel Test... (Alt+A, M) with the example's coordinates file and
# velmora-mantel --csv; Ctrl+W closes each.
# Pictures of the
# dialogs and the results windows go into SHOTS_DIR for a person to look at
# (VELMORA_REAL_WINDOW_SHOTS names another folder; a failure leaves a picture
# of the screen there too). Then
# type into the editor (the caption marks it), open Help > About and press
# the box's close button: the program asks to save; Cancel keeps the box and
# the program, the minimise button brings both windows back, and at the next
# close Yes saves the editor's text into the data file and ends the program.
#
#   real_window_test.sh VELMORA VELMORA_PREP VELMORA_AMOVA VELMORA_PCOA VELMORA_DIVERSITY VELMORA_MANTEL SOURCE_DIR SHOTS_DIR
#
# Needs xvfb-run (xvfb), openbox, xdotool and xprop (x11-utils) and python3
# (for xwd_to_png.py beside this script). Every wait is bounded;
# every process started here is ended on the way out.
set -euo pipefail

if [ $# -ne 8 ]; then
  echo "usage: $0 VELMORA VELMORA_PREP VELMORA_AMOVA VELMORA_PCOA VELMORA_DIVERSITY VELMORA_MANTEL SOURCE_DIR SHOTS_DIR" >&2
  exit 2
fi
velmora=$(readlink -f "$1")
prep=$(readlink -f "$2")
amova=$(readlink -f "$3")
pcoa=$(readlink -f "$4")
diversity=$(readlink -f "$5")
mantel=$(readlink -f "$6")
source_dir=$(readlink -f "$7")
shots=${VELMORA_REAL_WINDOW_SHOTS:-$8}
to_png=$(dirname "$(readlink -f "$0")")/xwd_to_png.py

# Without a display of its own, run again inside a fresh Xvfb server.
if [ -z "${VELMORA_REAL_WINDOW_DISPLAY:-}" ]; then
  for tool in xvfb-run openbox xdotool xprop python3; do
    if ! command -v "$tool" >/dev/null; then
      echo "real_window_test: $tool is not installed" >&2
      exit 1
    fi
  done
  # The screenshots are read from the server's framebuffer (an XWD file):
  # Xvfb's answer to xwd -root leaves some windows black that it shows drawn.
  screen_dir=$(mktemp -d /tmp/velmora-real-window-screen-XXXXXX)
  status=0
  timeout 300 xvfb-run -a -s "-screen 0 1280x1024x24 -fbdir $screen_dir" \
    env VELMORA_REAL_WINDOW_DISPLAY=1 VELMORA_REAL_WINDOW_SCREEN="$screen_dir/Xvfb_screen0" \
    bash "$0" "$@" || status=$?
  rm -rf "$screen_dir"
  exit "$status"
fi

deadline_seconds=${VELMORA_REAL_WINDOW_WAIT:-30}
work=$(mktemp -d /tmp/velmora-real-window-XXXXXX)
pids=()

finish() {
  local status=$?
  if [ "$status" -ne 0 ]; then shoot failure || true; fi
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

# Copies what the screen shows now into $work/screen.xwd: the framebuffer of
# the server started above, else (a display of the caller's) xwd's picture.
capture_screen() {
  if [ -n "${VELMORA_REAL_WINDOW_SCREEN:-}" ]; then
    cp "$VELMORA_REAL_WINDOW_SCREEN" "$work/screen.xwd"
  else
    timeout 20 xwd -root -silent >"$work/screen.xwd"
  fi
}

# Writes a picture of the whole screen to $shots/$1.png; returns 1 (and says
# why) when it cannot.
shoot() {
  if ! capture_screen || ! timeout 20 python3 "$to_png" "$work/screen.xwd" "$shots/$1.png"; then
    echo "real_window_test: no picture of the screen for $shots/$1.png" >&2
    return 1
  fi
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

# Prints the frame of window $1 as "left top right bottom" (inclusive, in
# root coordinates), from its client geometry and _NET_FRAME_EXTENTS.
frame_of() {
  local extents geometry x y width height left right top bottom
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  read -r left right top bottom <<<"$extents"
  geometry=$(xwininfo -id "$1")
  x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$geometry")
  y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$geometry")
  width=$(sed -n 's/^ *Width: *//p' <<<"$geometry")
  height=$(sed -n 's/^ *Height: *//p' <<<"$geometry")
  echo "$((x - left)) $((y - top)) $((x + width + right - 1)) $((y + height + bottom - 1))"
}

# Clicks the title-bar button of window $1 named $2 (minimise, maximise,
# close). Openbox's default title bar ends in minimise, maximise and close,
# 16 pixels apart, the close button's middle 10 pixels in from the frame's
# right edge.
click_title_button() {
  local left top right bottom offset
  read -r left top right bottom < <(frame_of "$1")
  case $2 in
    close) offset=10 ;;
    maximise) offset=26 ;;
    minimise) offset=42 ;;
  esac
  xdotool mousemove --sync $((right - offset)) $((top + 10)) click 1
}

# Checks that window $1 ($2 names it) is a dialog in front of the main window
# (one that may be resized, so the window manager may offer to maximise it).
check_dialog_parent() {
  local type transient
  type=$(xprop -id "$1" _NET_WM_WINDOW_TYPE)
  case $type in *"= _NET_WM_WINDOW_TYPE_DIALOG"*) ;; *) fail "$2: not a dialog window: $type" ;; esac
  transient=$(xprop -id "$1" WM_TRANSIENT_FOR | sed -n 's/.*window id # //p')
  [ "$((transient))" = "$((main_window))" ] || fail "$2: stands in front of $transient, not the main window"
}

# Checks that window $1 ($2 names it) asks the window manager for a dialog's
# frame in front of the main window: the dialog type, the main window as its
# transient parent, and neither a minimise nor a maximise function.
check_dialog_frame() {
  local motif functions
  check_dialog_parent "$1" "$2"
  motif=$(xprop -id "$1" _MOTIF_WM_HINTS | sed 's/.*= //; s/,//g')
  read -r flags functions _ <<<"$motif"
  [ $((flags & 1)) -eq 1 ] || fail "$2: names no window functions ($motif)"
  [ $((functions & 0x19)) -eq 0 ] || fail "$2: asks for minimise or maximise ($motif)"
  if xprop -id "$1" _NET_WM_ALLOWED_ACTIONS | grep -q _NET_WM_ACTION_MAXIMIZE; then
    fail "$2: the window manager offers to maximise it"
  fi
}

# Prints "viewable" when window $1 is mapped and not minimised.
shown_state() {
  if xwininfo -id "$1" | grep -q 'Map State: IsViewable' &&
    xprop -id "$1" WM_STATE | grep -q 'window state: Normal'; then
    echo viewable
  else
    echo hidden
  fi
}

# Presses the minimise button of window $1 ($2 names it) and checks that the
# window manager minimised the main window with it and that both came back.
minimise_and_return() {
  local spy=$work/wm_state.$RANDOM end
  timeout 15 xprop -spy -id "$main_window" WM_STATE >"$spy" 2>&1 &
  pids+=($!)
  sleep 0.5
  click_title_button "$1" minimise
  end=$((SECONDS + deadline_seconds))
  until grep -q Iconic "$spy" && [ "$(shown_state "$1")" = viewable ] &&
    [ "$(shown_state "$main_window")" = viewable ]; do
    [ "$SECONDS" -lt "$end" ] ||
      fail "$2: after its minimise button, $2 is $(shown_state "$1") and the main window $(shown_state "$main_window") ($(grep -c Iconic "$spy") minimisations seen)"
    sleep 0.2
  done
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

mkdir -p "$work/home" "$work/cwd" "$work/data" "$work/expected" "$work/tables" "$shots"
# No picture of an earlier run may pass for one of this run.
rm -f "$shots"/{amova_dialog,amova_results,pcoa_dialog,pcoa_results,figure_dialog,figure_save_as}.png \
  "$shots"/{diversity_dialog,diversity_results,diversity_chart,mantel_dialog,mantel_results,failure}.png
cp "$source_dir/examples/two_level.dat" "$work/data/"
data_file="$work/data/two_level.dat"

(cd "$work/cwd" && HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" QT_QPA_PLATFORM=xcb \
  exec "$velmora" >"$work/velmora.log" 2>&1) &
velmora_pid=$!
pids+=("$velmora_pid")

# The About box stands in front of the main window at start-up: a click closes it.
main_window=$(wait_for_window '^VELMORA: Untitled$')
about_box=$(wait_for_window '^About$')
check_dialog_frame "$about_box" "the About box"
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

# The title bar: a dialog's frame; minimised, it comes back with the main
# window; the maximise button openbox draws changes nothing.
check_dialog_frame "$dialog" "the Output Files dialog"
minimise_and_return "$dialog" "the Output Files dialog"
before=$(frame_of "$dialog")
click_title_button "$dialog" maximise
sleep 1
[ "$(frame_of "$dialog")" = "$before" ] || fail "the maximise button changed the dialog from $before to $(frame_of "$dialog")"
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

# The results windows' titles name the run's files: the names, then their folder.
folder_pattern=$(sed 's/[][\.*^$+?(){}|]/\\&/g' <<<"$work/data")
files_pattern="example\\.dis, example\\.grp, pop \\($folder_pattern\\)\$"

# Returns once a menu of the program pops up: a window that the window
# manager does not frame, shown over the main window (Qt names it a drop-down
# menu only the first time it opens); fails when none does within
# deadline_seconds, since a mnemonic that opened nothing would send the next
# key to the editor.
wait_for_menu() {
  local end=$((SECONDS + deadline_seconds)) id info transient
  while [ "$SECONDS" -lt "$end" ]; do
    for id in $(xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p'); do
      info=$(xwininfo -id "$id" 2>/dev/null) || continue
      grep -q 'Map State: IsViewable' <<<"$info" && grep -q 'Override Redirect State: yes' <<<"$info" || continue
      transient=$(xprop -id "$id" WM_TRANSIENT_FOR 2>/dev/null | sed -n 's/.*window id # //p')
      if [ -n "$transient" ] && [ "$((transient))" = "$((main_window))" ]; then return 0; fi
      if xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -Eq '_NET_WM_WINDOW_TYPE_(DROPDOWN|POPUP)_MENU'; then
        return 0
      fi
    done
    sleep 0.2
  done
  fail "no menu opened within ${deadline_seconds} s"
}

# Writes a picture of the screen to $shots/$2.png once window $1 is drawn;
# fails when it stays black for deadline_seconds. A window just shown may
# take a moment; one pixel more and back asks it to draw again.
shoot_window() {
  local end=$((SECONDS + deadline_seconds)) geometry x y width height black
  while :; do
    geometry=$(xwininfo -id "$1")
    x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$geometry")
    y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$geometry")
    width=$(sed -n 's/^ *Width: *//p' <<<"$geometry")
    height=$(sed -n 's/^ *Height: *//p' <<<"$geometry")
    capture_screen || fail "no picture of the screen for $2.png"
    black=$(timeout 20 python3 "$to_png" --unpainted "$x" "$y" "$width" "$height" "$work/screen.xwd")
    [ "$black" -le 20 ] && break
    if [ "$SECONDS" -ge "$end" ]; then
      shoot "$2" || true
      fail "$2: the window stays black ($black % of it) after ${deadline_seconds} s"
    fi
    xdotool windowsize "$1" $((width + 1)) "$height"
    sleep 0.3
    xdotool windowsize "$1" "$width" "$height"
    sleep 0.5
  done
  timeout 20 python3 "$to_png" "$work/screen.xwd" "$shots/$2.png" || fail "no picture of the screen for $2.png"
}

# Opens Analysis > the item whose mnemonic is $1 from the main window and
# prints the id of the dialog named $2 it opens.
open_analysis() {
  focus_window "$main_window"
  xdotool key --clearmodifiers alt+a
  wait_for_menu
  xdotool key --clearmodifiers "$1"
  wait_for_window "^$2\$"
}

# Saves the table of results window $1 through Save Table (Alt+T), the path
# $2 typed into the file dialog, and waits until the file is there.
save_table() {
  local file_dialog end
  focus_window "$1"
  xdotool key --clearmodifiers alt+t
  file_dialog=$(wait_for_window '^(Save As|Save|Save File)$')
  focus_window "$file_dialog"
  sleep 0.5
  xdotool type --delay 20 "$2"
  xdotool key Return
  wait_for_window_gone '^(Save As|Save|Save File)$'
  end=$((SECONDS + deadline_seconds))
  until [ -f "$2" ]; do
    [ "$SECONDS" -lt "$end" ] || fail "Save Table wrote no $2"
    sleep 0.2
  done
}

# Closes results window $1 (its title matches $2) with Ctrl+W.
close_results() {
  focus_window "$1"
  xdotool key --clearmodifiers ctrl+w
  wait_for_window_gone "$2"
}

# Analysis > AMOVA...: the fields hold the run's files (the title of the
# results window shows the files it read, none typed here); 99 permutations
# and seed 5 through the fields' mnemonics, Enter for OK.
dialog=$(open_analysis a AMOVA)
check_dialog_parent "$dialog" "the AMOVA dialog"
focus_window "$dialog"
sleep 0.3
xdotool key --clearmodifiers alt+p ctrl+a
xdotool type --delay 20 99
xdotool key --clearmodifiers alt+s ctrl+a
xdotool type --delay 20 5
sleep 0.3
shoot_window "$dialog" amova_dialog
xdotool key Return
amova_window=$(wait_for_window "^AMOVA: $files_pattern")
wait_for_window_gone '^AMOVA$'
sleep 1  # the histograms' first paint
shoot_window "$amova_window" amova_results
save_table "$amova_window" "$work/tables/amova.csv"
"$amova" --csv --permutations 99 --seed 5 "$work/data/example.dis" "$work/data/example.grp" "$work/data/pop" \
  >"$work/expected_amova.csv" 2>/dev/null
cmp -s "$work/expected_amova.csv" "$work/tables/amova.csv" ||
  fail "the AMOVA window's Save Table differs from velmora-amova --csv: $(diff "$work/expected_amova.csv" "$work/tables/amova.csv" | head -n 5)"

# Analysis > PCoA... with its ten axes, while the AMOVA window stays open.
dialog=$(open_analysis c PCoA)
check_dialog_parent "$dialog" "the PCoA dialog"
focus_window "$dialog"
sleep 0.3
shoot_window "$dialog" pcoa_dialog
xdotool key Return
pcoa_window=$(wait_for_window "^PCoA: $files_pattern")
wait_for_window_gone '^PCoA$'
sleep 1
shoot_window "$pcoa_window" pcoa_results
save_table "$pcoa_window" "$work/tables/pcoa.csv"
"$pcoa" --csv --axes 10 "$work/data/example.dis" "$work/data/example.grp" "$work/data/pop" \
  >"$work/expected_pcoa.csv" 2>/dev/null
cmp -s "$work/expected_pcoa.csv" "$work/tables/pcoa.csv" ||
  fail "the PCoA window's Save Table differs from velmora-pcoa --csv: $(diff "$work/expected_pcoa.csv" "$work/tables/pcoa.csv" | head -n 5)"

# Save Figure (Alt+F) with "PNG image" left in the list and figure.svg typed:
# the typed name says SVG, and an SVG drawing is written under it.
focus_window "$pcoa_window"
xdotool key --clearmodifiers alt+f
figure_dialog=$(wait_for_window '^Save Figure$')
focus_window "$figure_dialog"
sleep 0.3
shoot_window "$figure_dialog" figure_dialog
xdotool key Return
file_dialog=$(wait_for_window '^(Save As|Save|Save File)$')
focus_window "$file_dialog"
sleep 0.5
xdotool type --delay 20 "$work/tables/figure.svg"
sleep 0.3
shoot_window "$file_dialog" figure_save_as
xdotool key Return
wait_for_window_gone '^(Save As|Save|Save File)$'
end=$((SECONDS + deadline_seconds))
until [ -s "$work/tables/figure.svg" ]; do
  [ "$SECONDS" -lt "$end" ] || fail "Save Figure wrote no figure.svg"
  sleep 0.2
done
sleep 0.5
head -c 512 "$work/tables/figure.svg" | grep -q '<svg' || fail "figure.svg is no SVG drawing: $(head -c 8 "$work/tables/figure.svg" | od -c | head -n 1)"
[ ! -e "$work/tables/figure.svg.png" ] || fail "Save Figure wrote figure.svg.png too"
if [ -n "${VELMORA_REAL_WINDOW_FIGURE:-}" ]; then cp "$work/tables/figure.svg" "$VELMORA_REAL_WINDOW_FIGURE"; fi

# Analysis > Diversity... (Alt+A, D) on the data set of the main window, at
# the levels of the run; 99 permutations through the field's mnemonic.
dialog=$(open_analysis d Diversity)
check_dialog_parent "$dialog" "the Diversity dialog"
focus_window "$dialog"
sleep 0.3
xdotool key --clearmodifiers alt+p ctrl+a
xdotool type --delay 20 99
sleep 0.3
shoot_window "$dialog" diversity_dialog
xdotool key Return
diversity_window=$(wait_for_window "^Diversity: two_level\\.dat \\($folder_pattern\\)\$")
wait_for_window_gone '^Diversity$'
sleep 1
shoot_window "$diversity_window" diversity_results
save_table "$diversity_window" "$work/tables/diversity.csv"
"$diversity" --levels 2 --permutations 99 --csv diversity "$data_file" >"$work/expected_diversity.csv" 2>/dev/null
cmp -s "$work/expected_diversity.csv" "$work/tables/diversity.csv" ||
  fail "the Diversity window's Save Table differs from velmora-diversity --csv diversity: $(diff "$work/expected_diversity.csv" "$work/tables/diversity.csv" | head -n 5)"
# Its charts (Alt+A, the tab's own key in this window).
focus_window "$diversity_window"
xdotool key --clearmodifiers alt+a
sleep 1
shoot_window "$diversity_window" diversity_chart

# Analysis > Mantel Test... (Alt+A, M), the last item, on the run's files: the
# places of the example's populations typed into the coordinates field
# (Alt+R), 99 permutations; Save Table writes what velmora-mantel --csv prints.
dialog=$(open_analysis m 'Mantel Test')
check_dialog_parent "$dialog" "the Mantel Test dialog"
focus_window "$dialog"
sleep 0.3
xdotool key --clearmodifiers alt+r ctrl+a
xdotool type --delay 20 "$source_dir/examples/two_level.coordinates.csv"
xdotool key --clearmodifiers alt+p ctrl+a
xdotool type --delay 20 99
sleep 0.3
shoot_window "$dialog" mantel_dialog
xdotool key Return
mantel_window=$(wait_for_window "^Mantel test: $files_pattern")
wait_for_window_gone '^Mantel Test$'
sleep 1
shoot_window "$mantel_window" mantel_results
save_table "$mantel_window" "$work/tables/mantel.csv"
"$mantel" --csv --coordinates "$source_dir/examples/two_level.coordinates.csv" --permutations 99 \
  "$work/data/example.dis" "$work/data/example.grp" "$work/data/pop" >"$work/expected_mantel.csv" 2>/dev/null
cmp -s "$work/expected_mantel.csv" "$work/tables/mantel.csv" ||
  fail "the Mantel window's Save Table differs from velmora-mantel --csv: $(diff "$work/expected_mantel.csv" "$work/tables/mantel.csv" | head -n 5)"

close_results "$mantel_window" "^Mantel test: "
close_results "$diversity_window" "^Diversity: "
close_results "$pcoa_window" "^PCoA: "
close_results "$amova_window" "^AMOVA: "
# No key of the analyses reached the editor.
wait_for_window "^VELMORA: .*two_level\\.dat\$" >/dev/null

# Typing marks the caption.
focus_window "$main_window"
xdotool key --clearmodifiers ctrl+End
xdotool type --delay 20 "x"
wait_for_window "^VELMORA: .*two_level\.dat \*\$" >/dev/null

# Help > About: the second item of the menu, modal until it is closed.
xdotool key --clearmodifiers alt+h
sleep 0.5
xdotool key Down Return
about_box=$(wait_for_window '^About$')
check_dialog_frame "$about_box" "the About box from the menu"
minimise_and_return "$about_box" "the About box"

# Its close button asks to save; Cancel (Escape) keeps the box, the text and the program.
click_title_button "$about_box" close
question=$(wait_for_window '^VELMORA$')
focus_window "$question"
xdotool key Escape
wait_for_window_gone '^VELMORA$'
sleep 0.5
[ "$(shown_state "$about_box")" = viewable ] || fail "Cancel closed the About box"
kill -0 "$velmora_pid" 2>/dev/null || fail "Cancel ended the program"
wait_for_window "^VELMORA: .*two_level\.dat \*\$" >/dev/null
cmp -s "$source_dir/examples/two_level.dat" "$data_file" || fail "Cancel wrote the data file"

# Closed again and answered Yes, the text goes into the data file and the program ends.
click_title_button "$about_box" close
question=$(wait_for_window '^VELMORA$')
focus_window "$question"
xdotool key y
end=$((SECONDS + deadline_seconds))
while kill -0 "$velmora_pid" 2>/dev/null; do
  [ "$SECONDS" -lt "$end" ] || fail "Yes did not end the program"
  sleep 0.2
done
wait "$velmora_pid" || fail "the program ended with status $?"
{ cat "$source_dir/examples/two_level.dat"; printf 'x\r\n'; } >"$work/saved.dat"
cmp -s "$work/saved.dat" "$data_file" || fail "Yes did not save the editor's text into the data file"
echo "real_window_test: files made through the windows equal velmora-prep's: $wanted"
