#!/usr/bin/env bash
# The settings file with the real program in a real X session (run it inside
# tests/e2e/with-x-session.sh):
#   tests/settings/settings_e2e.sh LORVANTA CLIPBOARD_TEXT
# A first run shows the defaults and creates no file; the window manager's close writes
# the file beside the executable; a second start, from another current folder, shows
# the stored texts; in a folder that cannot be written a close stores into an existing
# file, and without one keeps the program running.
# Field texts are read back through the context menu and the clipboard.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/x11-helpers.sh"
program=$(realpath "$1")
clipboard_text=$(realpath "$2")

xs_work_folder
mkdir "$work/bin" "$work/first" "$work/second"
cp "$program" "$work/bin/lorvanta"
settings="$work/bin/lorvanta.ini"

# Centres of the fields in client coordinates (group box place + field place + half size).
declare -A at=(
  [RefOmega0Edit]="344 41" [RefValueEdit]="372 73" [RefShiftEdit]="284 109"
  [ObsOmega0Edit]="280 180"
)
fields=(RefOmega0Edit RefValueEdit RefShiftEdit ObsOmega0Edit FnameEdit)
as_user=()
click() { xs_click "$win" ${at[$1]}; }
retype() {
  click "$1"
  xs_key End shift+Home BackSpace
  if [ -n "$2" ]; then xs_type "$2"; fi
}
text_of() { xs_field_text "$win" ${at[$1]} "$clipboard_text"; }
expect_fields() {
  local what=$1 i
  shift
  local texts=("$@")
  for i in "${!fields[@]}"; do expect "$what: ${fields[$i]}" "$(text_of "${fields[$i]}")" "${texts[$i]}"; done
}
# Starts the program from folder $1 and waits for its window at its final size.
start() {
  (cd "$1" && exec "${as_user[@]}" "$work/bin/lorvanta") & pid=$!
  win=$(xs_find_window lorvanta)
  [ -n "$win" ] || fail "no window of class lorvanta"
  for _ in $(seq 30); do [ "$(xs_outer_size "$win")" = 500x380 ] && break; sleep 0.1; done
  # The file name's group box keeps to the bottom of the client area, 58 pixels high.
  at[FnameEdit]="257 $(($(xwininfo -id "$win" | awk '/^  Height:/ {print $2}') - 58 + 20 + 13))"
  xs_focus "$win"
}
close() {
  xs_close "$win"
  xs_wait_exit "$pid" 10 || fail "the process lives on after the close"
  pid=""
}

start "$work/first"
expect_fields "first run" 150.0 0.0 0.0 150.0 'd:\Shift.txt'
[ ! -e "$settings" ] || fail "loading created $settings"
retype RefOmega0Edit 400.13
retype RefValueEdit 4.7
retype RefShiftEdit -7.5
retype ObsOmega0Edit 400.2
retype FnameEdit /data/nmr/shift.txt
close

expected=$(printf '[Value]\r\nRefOmega0=400.13\r\nRefValue=4.7\r\nRefShift=-7.5\r\nObsOmega0=400.2\r\n[File]\r\nOutPutFile=/data/nmr/shift.txt\r\n' | od -An -tx1)
[ -f "$settings" ] || fail "no settings file beside the executable"
expect "settings file" "$(od -An -tx1 "$settings")" "$expected"
expect "files in the first current folder" "$(ls -A "$work/first")" ""
expect "files beside the executable" "$(ls -A "$work/bin" | tr '\n' ' ')" "lorvanta lorvanta.ini "

start "$work/second"
expect_fields "second run" 400.13 4.7 -7.5 400.2 /data/nmr/shift.txt
close
expect "settings file after the second close" "$(od -An -tx1 "$settings")" "$expected"
expect "files in the second current folder" "$(ls -A "$work/second")" ""

# An executable replaced while it runs (an upgrade) still stores beside its path.
start "$work/second"
rm "$work/bin/lorvanta"
cp "$program" "$work/bin/lorvanta"
retype RefShiftEdit -7.25
close
expected=$(printf '[Value]\r\nRefOmega0=400.13\r\nRefValue=4.7\r\nRefShift=-7.25\r\nObsOmega0=400.2\r\n[File]\r\nOutPutFile=/data/nmr/shift.txt\r\n' | od -An -tx1)
expect "settings file after a close of a replaced executable" "$(od -An -tx1 "$settings")" "$expected"
expect "files beside a replaced executable" "$(ls -A "$work/bin" | tr '\n' ' ')" "lorvanta lorvanta.ini "

# A folder that cannot be written, as the user nobody (root may write anything). With
# the settings file there and writable, a close stores into it and ends the program.
if [ "$(id -u)" -eq 0 ]; then
  chown -R nobody:nogroup "$work"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
chmod 555 "$work/bin"
start "$work/second"
retype RefShiftEdit -7.0
close
expected=$(printf '[Value]\r\nRefOmega0=400.13\r\nRefValue=4.7\r\nRefShift=-7.0\r\nObsOmega0=400.2\r\n[File]\r\nOutPutFile=/data/nmr/shift.txt\r\n' | od -An -tx1)
expect "settings file stored in a folder that cannot be written" "$(od -An -tx1 "$settings")" "$expected"
expect "files beside the executable in a folder that cannot be written" "$(ls -A "$work/bin" | tr '\n' ' ')" "lorvanta lorvanta.ini "

# With no settings file there, the program starts with the defaults and a close cannot
# store: the error box, and the program runs on; once the folder is writable again,
# the next close stores and ends it.
chmod 755 "$work/bin"
rm "$settings"
chmod 555 "$work/bin"
start "$work/second"
retype RefOmega0Edit 500.0
xs_close "$win"
box=$(xs_find_window_by_name '^lorvanta$')
[ -n "$box" ] || fail "no error box after a close that cannot store"
xs_key Return
for _ in $(seq 30); do xdotool search --onlyvisible --name '^lorvanta$' >/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null || fail "the program ended although the store failed"
xdotool search --onlyvisible --class '^lorvanta$' | grep -qx "$win" || fail "the window closed although the store failed"
expect "files beside the executable after a failed store" "$(ls -A "$work/bin" | tr '\n' ' ')" "lorvanta "
expect "RefOmega0Edit after a failed store" "$(text_of RefOmega0Edit)" 500.0
chmod 755 "$work/bin"
close
expect "settings file after the folder is writable again" "$(od -An -tx1 "$settings")" \
  "$(printf '[Value]\r\nRefOmega0=500.0\r\nRefValue=0.0\r\nRefShift=0.0\r\nObsOmega0=150.0\r\n[File]\r\nOutPutFile=d:\\Shift.txt\r\n' | od -An -tx1)"
echo "PASS"
