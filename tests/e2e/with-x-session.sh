#!/usr/bin/env bash
# Runs one command inside a private X session: Xvfb on a free display, with openbox
# as the window manager, and always tears both down afterwards.
#
#   tests/e2e/with-x-session.sh COMMAND [ARG...]
#
# COMMAND runs with DISPLAY set to the new display; its exit status is the script's.
# The screen is 1280x1024, 24-bit, 96 dpi. To drive windows from a shell script,
# source tests/e2e/x11-helpers.sh inside COMMAND (see the functions listed there):
#
#   tests/e2e/with-x-session.sh bash -c '
#     . tests/e2e/x11-helpers.sh
#     build/dev/src/app/lorvanta & pid=$!
#     w=$(xs_find_window lorvanta)
#     xs_focus "$w"; xs_type "150.0"; xs_key Return
#     xs_screenshot /tmp/shot.png
#     xs_close "$w"; xs_wait_exit "$pid"'
set -euo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 COMMAND [ARG...]" >&2
  exit 2
fi

work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
cleanup() {
  set +e
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
}
trap 'cleanup; rm -rf "$work"' EXIT
trap 'exit 130' INT TERM

# Xvfb picks a free display itself and writes its number to the descriptor given. A
# display that another session takes or drops at the same moment can fail the start,
# so the start is tried a few times.
start_session() {
  : >"$work/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  [ -s "$work/display" ] || return 1
  export DISPLAY=":$(head -n1 "$work/display")"
  for _ in $(seq 50); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
  done
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 100); do
    wmctrl -m >/dev/null 2>&1 && return 0
    kill -0 "$wm_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
started=""
for _ in 1 2 3; do
  if start_session; then
    started=yes
    break
  fi
  cleanup
  xvfb_pid="" wm_pid=""
done
if [ -z "$started" ]; then
  echo "could not start Xvfb with openbox" >&2
  cat "$work/xvfb.log" "$work/openbox.log" >&2
  exit 1
fi

set +e
"$@"
status=$?
set -e
exit "$status"
