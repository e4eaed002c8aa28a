#!/usr/bin/env bash
# How the real program starts, whatever it is started with (run it inside
# with-x-session.sh):
#   tests/e2e/start_up_e2e.sh LORVANTA
# The taskbar's name of the window (its icon text) is the application title. Qt's own
# command-line options change neither the caption nor the layout. Started with its
# standard input, output or error closed, it holds each as /dev/null opened for reading
# only, so a Save to the empty path (the standard output) shows the error box (the report
# tests check its text, "I/O エラー 105"), and the window goes on and still closes.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/x11-helpers.sh"
program=$(realpath "$1")

# A program that writes into its X connection freezes and ignores SIGTERM.
xs_work_folder KILL
cp "$program" "$work/lorvanta"
cd "$work"

# Waits for the main window at its final size; the pointer goes off it, so that no
# control is drawn hovered.
await_window() {
  win=$(xs_find_window lorvanta)
  [ -n "$win" ] || fail "no window of class lorvanta"
  for _ in $(seq 30); do [ "$(xs_outer_size "$win")" = 500x380 ] && break; sleep 0.1; done
  xdotool mousemove 1279 1023
}
# The client area below GroupBox1, where the focused field's caret never blinks, as raw
# pixels.
lower_groups() {
  local w h
  read -r _ _ w h < <(xs_client_geometry "$win")
  import -window "$win" "$work/shot.png"
  convert "$work/shot.png" -crop "${w}x$((h - 137))+0+137" +repage rgb:- | md5sum
}
expect_read_only_null() {
  expect "descriptor $1" "$(readlink "/proc/$pid/fd/$1")" /dev/null
  # The access mode, the flags' last octal digit: 0 for reading only.
  expect "access mode of descriptor $1" "$(awk '/^flags:/ {print substr($2, length($2))}' "/proc/$pid/fdinfo/$1")" 0
}
close() {
  xs_close_ends_process "$win" "$pid" || fail "the window manager's close"
  pid=""
}

./lorvanta 2>"$work/stderr" & pid=$!
await_window
caption=$(xdotool getwindowname "$win")
expect caption "$caption" "Lorvanta (Ver. 2) 20230224"
expect "taskbar name" "$(xprop -id "$win" _NET_WM_ICON_NAME)" '_NET_WM_ICON_NAME(UTF8_STRING) = "lorvanta"'
layout=$(lower_groups)
close

./lorvanta -qwindowtitle Hacked -reverse -style Windows -title Hacked <&- 2>"$work/stderr" & pid=$!
await_window
expect_read_only_null 0
expect "caption with Qt's options" "$(xdotool getwindowname "$win")" "$caption"
expect "taskbar name with Qt's options" "$(xprop -id "$win" _NET_WM_ICON_NAME)" \
  '_NET_WM_ICON_NAME(UTF8_STRING) = "lorvanta"'
[ "$(lower_groups)" = "$layout" ] || fail "Qt's options change the layout"
close

# The first free descriptor would otherwise be the X connection's.
rm "$work/stderr"
./lorvanta >&- 2>&- & pid=$!
await_window
expect_read_only_null 1
expect_read_only_null 2
read -r _ _ _ height < <(xs_client_geometry "$win")
bottom_group=$((height - 58))
click() { xs_click "$win" "$1" "$2"; }
click 280 180  # ObsOmega0Edit
xs_key Return  # a calculation enables Save
click 257 $((bottom_group + 20 + 13))  # FnameEdit
xs_key End shift+Home BackSpace
click 437 $((bottom_group + 16 + 19))  # SaveBTN
box=$(xs_find_window_by_name '^lorvanta$') || true
[ -n "$box" ] || fail "no error box after a save to a closed standard output"
xs_focus "$box"
xs_key Return
for _ in $(seq 30); do xdotool search --onlyvisible --name '^lorvanta$' >/dev/null || break; sleep 0.1; done
close
echo "PASS"
