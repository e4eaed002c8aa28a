#!/usr/bin/env bash
# The settings file of the real program where /proc is not mounted (run it inside
# with-x-session.sh, as root, who may make a mount namespace of its own):
#   tests/e2e/without_proc_e2e.sh LORVANTA CLIPBOARD_TEXT
# The executable's path is then the one the program was started by, made absolute
# against the folder it was started in: started as ./lorvanta beside its settings file,
# or as ../bin/lorvanta from another folder, it opens with the stored texts and no box,
# and a close stores beside the executable and ends the program.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/x11-helpers.sh"
program=$(realpath "$1")
clipboard_text=$(realpath "$2")

xs_work_folder
mkdir "$work/bin" "$work/other"
cp "$program" "$work/bin/lorvanta"
settings="$work/bin/lorvanta.ini"
printf '[Value]\r\nRefOmega0=400.13\r\nRefValue=4.7\r\nRefShift=-7.5\r\nObsOmega0=400.2\r\n[File]\r\nOutPutFile=/data/shift.txt\r\n' >"$settings"

declare -A at=([RefOmega0Edit]="344 41" [RefValueEdit]="372 73" [ObsOmega0Edit]="280 180")
click() { xs_click "$win" ${at[$1]}; }
text_of() { xs_field_text "$win" ${at[$1]} "$clipboard_text"; }
# Starts COMMAND from folder $1 in a mount namespace without /proc. The first window
# must be the main one: a box at start would come first.
start() {
  unshare --mount --propagation private sh -c 'umount -l /proc && cd "$1" && exec "$2"' sh "$1" "$2" \
    2>"$work/stderr" & pid=$!
  win=$(xs_find_window lorvanta) || true
  [ -n "$win" ] || fail "no window of class lorvanta"
  expect "first window" "$(xdotool getwindowname "$win")" "Lorvanta (Ver. 2) 20230224"
  expect "mounts of /proc the program sees" "$(awk '$5 == "/proc"' "/proc/$pid/mountinfo")" ""
  xs_focus "$win"
}
close() {
  xs_close_ends_process "$win" "$pid" || fail "the window manager's close"
  pid=""
}

start "$work/bin" ./lorvanta
expect "RefOmega0Edit started as ./lorvanta" "$(text_of RefOmega0Edit)" 400.13
expect "RefValueEdit started as ./lorvanta" "$(text_of RefValueEdit)" 4.7
click ObsOmega0Edit
xs_key End shift+Home
xs_type 500.25
close
expected=$(printf '[Value]\r\nRefOmega0=400.13\r\nRefValue=4.7\r\nRefShift=-7.5\r\nObsOmega0=500.25\r\n[File]\r\nOutPutFile=/data/shift.txt\r\n' | od -An -tx1)
expect "settings file after a close" "$(od -An -tx1 "$settings")" "$expected"

start "$work/other" ../bin/lorvanta
expect "ObsOmega0Edit started as ../bin/lorvanta" "$(text_of ObsOmega0Edit)" 500.25
close
expect "settings file after the second close" "$(od -An -tx1 "$settings")" "$expected"
expect "files in the other folder" "$(ls -A "$work/other")" ""
expect "files beside the executable" "$(ls -A "$work/bin" | tr '\n' ' ')" "lorvanta lorvanta.ini "
echo "PASS"
