#!/usr/bin/env bash
# The report with the real program in a real X session (run it inside
# tests/e2e/with-x-session.sh):
#   tests/report/save_e2e.sh LORVANTA
# On a first run the path is d:\Shift.txt: Save shows the error box and makes no file.
# The fields are then typed, Enter calculates, the path is typed and a click on Save
# writes the report in code page 932, compared byte for byte. A save onto the running
# program's own file shows the error box and leaves the program as it was.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/x11-helpers.sh"
program=$(realpath "$1")

xs_work_folder
mkdir "$work/bin" "$work/run"
cp "$program" "$work/bin/lorvanta"

# The report of the typical road, line by line, in code page 932.
expected_hex="\
526566904d8d8691aa92e8928690538efc9467909481463135302e30204d487a0d0a\
9286905382a982e789bd70706d82c98f6f82bd82a9814633372e382070706d0d0a\
526566904d8d8682cc89bb8a77835683748367926c8146302e302070706d0d0a\
91aa92e88e9e82cc928690538efc9467909420202081463135302e32204d487a0d0a\
91aa92e89286905382cc89bb8a77835683748367208146313239352e352070706d0d0a"
printf "$(sed 's/../\\x&/g' <<<"$expected_hex")" >"$work/expected.txt"

cd "$work/run"
"$work/bin/lorvanta" & pid=$!
win=$(xs_find_window lorvanta)
[ -n "$win" ] || fail "no window of class lorvanta"
for _ in $(seq 30); do [ "$(xs_outer_size "$win")" = 500x380 ] && break; sleep 0.1; done
xs_focus "$win"

# Centres in client coordinates; the file name's group box keeps to the bottom, 58 high.
bottom=$(($(xwininfo -id "$win" | awk '/^  Height:/ {print $2}') - 58))
declare -A at=(
  [RefOmega0Edit]="344 41" [RefValueEdit]="372 73" [RefShiftEdit]="284 109"
  [ObsOmega0Edit]="280 180" [FnameEdit]="257 $((bottom + 33))" [SaveBTN]="437 $((bottom + 35))"
)
click() { xs_click "$win" ${at[$1]}; }
retype() { click "$1"; xs_key End shift+Home BackSpace; xs_type "$2"; }
wait_box_gone() {
  for _ in $(seq 30); do xdotool search --onlyvisible --name '^lorvanta$' >/dev/null || return 0; sleep 0.1; done
  fail "the error box stays"
}

retype RefOmega0Edit "150.0"
retype RefValueEdit "37.8"
retype RefShiftEdit "0.0"
retype ObsOmega0Edit "150.2"
xs_key Return

# The first run's path names a drive, which Linux has not: the error box, and no file.
click SaveBTN
box=$(xs_find_window_by_name '^lorvanta$')
[ -n "$box" ] || fail "no error box for d:\\Shift.txt"
xs_key Return
wait_box_gone
[ -z "$(ls -A "$work/run")" ] || fail "files made for d:\\Shift.txt: $(ls -A "$work/run")"

retype FnameEdit "$work/run/Shift.txt"
click SaveBTN
for _ in $(seq 30); do [ -s "$work/run/Shift.txt" ] && break; sleep 0.1; done
cmp "$work/expected.txt" "$work/run/Shift.txt" || fail "the report differs: $(od -An -tx1 "$work/run/Shift.txt")"
if xdotool search --onlyvisible --name '^lorvanta$' >/dev/null; then fail "a box after a successful save"; fi

# The running program's own file cannot be written: the error box, and the program unchanged.
retype FnameEdit "$work/bin/lorvanta"
click SaveBTN
box=$(xs_find_window_by_name '^lorvanta$')
[ -n "$box" ] || fail "no error box for a save onto the running program"
xs_key Return
wait_box_gone
cmp "$program" "$work/bin/lorvanta" || fail "the save changed the running program"
[ "$(ls -A "$work/bin")" = lorvanta ] || fail "files beside the program: $(ls -A "$work/bin")"

xs_close "$win"
xs_wait_exit "$pid" 10 || fail "the process lives on after the close"
pid=""
echo "PASS"
