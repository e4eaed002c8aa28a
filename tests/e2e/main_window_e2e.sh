#!/usr/bin/env bash
# The real program in a real X session (run it inside with-x-session.sh):
#   tests/e2e/main_window_e2e.sh LORVANTA CLIPBOARD_TEXT
# It starts, shows its window with its caption and an outer size of 500 x 380; what is
# typed into the numeric fields is filtered; Enter in the measurement carrier field
# calculates or shows "Wrong Input?"; the window manager's close ends the process.
# Field texts are read back through the fields' context menu (Copy) and the clipboard.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/x11-helpers.sh"
program=$(realpath "$1")
clipboard_text=$(realpath "$2")

# A copy of its own, so that files the program keeps beside itself stay in this run.
xs_work_folder
cp "$program" "$work/lorvanta"
cd "$work"

./lorvanta 2>"$work/stderr" & pid=$!
win=$(xs_find_window lorvanta)
[ -n "$win" ] || fail "no window of class lorvanta"
expect caption "$(xdotool getwindowname "$win")" "Lorvanta (Ver. 2) 20230224"
for _ in $(seq 30); do [ "$(xs_outer_size "$win")" = 500x380 ] && break; sleep 0.1; done
expect "outer size" "$(xs_outer_size "$win")" 500x380
xs_focus "$win"

# Centres of the fields in client coordinates (group box place + field place + half size).
declare -A at=(
  [RefOmega0Edit]="344 41" [RefValueEdit]="372 73" [RefShiftEdit]="284 109"
  [ObsOmega0Edit]="280 180" [CenterPPMEdit]="292 244" [FnameEdit]="257 312"
)
click() { xs_click "$win" ${at[$1]}; }
# Selects the whole field with keys that make no character, then types over it.
retype() { click "$1"; xs_key End shift+Home; xs_type "$2"; }
text_of() { xs_field_text "$win" ${at[$1]} "$clipboard_text"; }

retype RefOmega0Edit "1a5,0.-0e+"
expect "typed into RefOmega0Edit" "$(text_of RefOmega0Edit)" "150.-0"
retype RefOmega0Edit "150.0"
expect "RefOmega0Edit" "$(text_of RefOmega0Edit)" "150.0"

# The clipboard now holds 150.0: Ctrl+V there pastes nothing, Ctrl+C copies nothing.
retype RefValueEdit "37.8"
xs_key End ctrl+v
expect "Ctrl+V in RefValueEdit" "$(text_of RefValueEdit)" "37.8"
retype RefShiftEdit "-0.0"
xs_key End shift+Home ctrl+c
expect "clipboard after Ctrl+C in RefShiftEdit" "$(timeout 5 "$clipboard_text")" "37.8"
retype RefShiftEdit "0.0"

retype ObsOmega0Edit "15-0.2"
expect "typed into ObsOmega0Edit" "$(text_of ObsOmega0Edit)" "150.2"
click ObsOmega0Edit
xs_key Return
expect "result" "$(text_of CenterPPMEdit)" "1295.5"
click CenterPPMEdit
xs_key End BackSpace 7
expect "CenterPPMEdit after typing" "$(text_of CenterPPMEdit)" "1295.5"

# An empty measurement carrier: "Wrong Input?", the result stays.
click ObsOmega0Edit
xs_key End shift+Home BackSpace Return
box=$(xs_find_window_by_name '^lorvanta$')
[ -n "$box" ] || fail "no Wrong Input? box"
xs_key Return
for _ in $(seq 30); do xdotool search --onlyvisible --name '^lorvanta$' >/dev/null || break; sleep 0.1; done
expect "result after a failure" "$(text_of CenterPPMEdit)" "1295.5"

xs_close_ends_process "$win" "$pid" || fail "the window manager's close"
echo "PASS"
