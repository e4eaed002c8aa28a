#!/usr/bin/env bash
# The end of the session while the window is open (run it inside with-x-session.sh):
#   tests/e2e/logoff_e2e.sh LORVANTA SESSION_MANAGER
# Under an X session manager (SESSION_MANAGER, tests/e2e/session_manager.cpp), a logoff
# (SaveYourself with shutdown, then Die) ends the program without a store: the save
# neither asks to talk to the user nor closes the window, the program asks not to be
# restarted, and Die ends it with status 0 with no box, leaving the settings file byte
# for byte as it was and no other file beside it; also when the folder cannot be
# written, where a store would show the error box and keep the program running.
# SIGTERM, SIGHUP, SIGINT and the loss of the X server end it without a store as well.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/x11-helpers.sh"
program=$(realpath "$1")
session_manager=$(realpath "$2")

work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null || true; done; exec 3>&-; rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/home"
cp "$program" "$work/bin/lorvanta"
settings="$work/bin/lorvanta.ini"
# Without the section File: a store would add it.
printf '[Value]\r\nRefOmega0=400.13\r\nRefValue=4.7\r\nRefShift=-7.5\r\nObsOmega0=400.2\r\n' >"$settings"
stored=$(od -An -tx1 "$settings")
# Permission bits count for a user other than root, for the program and its session
# manager alike (the manager's socket is the user's own).
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chown -R nobody:nogroup "$work"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
export HOME="$work/home"

fail() {
  echo "FAIL: $*" >&2
  for f in "$work"/sm.log "$work"/stderr; do [ -f "$f" ] && cat "$f" >&2; done
  exit 1
}
expect_untouched() {
  expect "settings file $1" "$(od -An -tx1 "$settings")" "$stored"
  expect "files beside the executable $1" "$(ls -A "$work/bin" | tr '\n' ' ')" "lorvanta lorvanta.ini "
}
# Waits up to 10 s for the session manager to print LINE.
await() {
  for _ in $(seq 100); do grep -qx "$1" "$work/sm.log" && return 0; sleep 0.1; done
  fail "the session manager never saw: $1"
}
no_box() {
  if xdotool search --onlyvisible --name '^lorvanta$' >/dev/null; then fail "a box appeared $1"; fi
}
# Starts the program with the environment and the signal dispositions of a desktop's.
start() {
  "${as_user[@]}" env --default-signal=INT,TERM,HUP "$@" "$work/bin/lorvanta" 2>"$work/stderr" & pid=$!
  pids+=("$pid")
  win=$(xs_find_window lorvanta) || true
  [ -n "$win" ] || fail "no window of class lorvanta"
  expect caption "$(xdotool getwindowname "$win")" "Lorvanta (Ver. 2) 20230224"
}

logoff() {
  mkfifo "$work/commands"
  "${as_user[@]}" "$session_manager" <"$work/commands" >"$work/sm.log" & pids+=($!)
  exec 3>"$work/commands"
  for _ in $(seq 100); do grep -q '^listening ' "$work/sm.log" && break; sleep 0.1; done
  start SESSION_MANAGER="$(sed -n 's/^listening //p' "$work/sm.log")"
  await registered

  echo logoff >&3
  await "save-yourself-done 1"
  await "restart-hint 3"
  ! grep -q interact-request "$work/sm.log" || fail "the save asked to talk to the user $1"
  no_box "at the save $1"
  kill -0 "$pid" 2>/dev/null || fail "the program ended at the save $1"
  xdotool search --onlyvisible --class '^lorvanta$' | grep -qx "$win" || fail "the window closed at the save $1"
  expect_untouched "after the save $1"

  echo die >&3
  await closed
  local status=0
  xs_wait_exit "$pid" 10 || status=$?
  no_box "at Die $1"
  expect "exit status after Die $1" "$status" 0
  expect_untouched "after Die $1"
  exec 3>&-
  rm "$work/commands"
}

logoff "with a writable folder"
chmod 555 "$work/bin"
logoff "with a folder that cannot be written"
chmod 755 "$work/bin"

for signal in TERM HUP INT; do
  start
  kill -"$signal" "$pid"
  status=0
  xs_wait_exit "$pid" 10 || status=$?
  expect "exit status after SIG$signal" "$status" $((128 + $(kill -l "$signal")))
  expect_untouched "after SIG$signal"
done

# An X server of its own, to lose.
: >"$work/display"
Xvfb -displayfd 4 -screen 0 800x600x24 -nolisten tcp 4>"$work/display" >/dev/null 2>&1 & xvfb=$!
pids+=("$xvfb")
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
lost_display=":$(head -n1 "$work/display")"
DISPLAY=$lost_display "${as_user[@]}" "$work/bin/lorvanta" 2>"$work/stderr" & pid=$!
pids+=("$pid")
DISPLAY=$lost_display timeout 15 xdotool search --sync --onlyvisible --class '^lorvanta$' >/dev/null \
  || fail "no window on the X server to lose"
kill "$xvfb"
xs_wait_exit "$pid" 10 || [ $? -ne 124 ] || fail "the program lives on without its X server"
expect_untouched "after the X server is lost"
echo "PASS"
