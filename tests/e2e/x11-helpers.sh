# Shell functions for driving a window in the X session of with-x-session.sh.
# Source this file; every function waits a bounded time and fails rather than hangs.
#
#   xs_find_window CLASS          id of the first visible window of that WM_CLASS
#                                 (waits up to 15 s; the class of lorvanta is "lorvanta")
#   xs_find_window_by_name TITLE  the same, by caption (a regular expression)
#   xs_focus WINDOW               activates the window and waits until it has the focus
#   xs_type TEXT                  types TEXT into the focused window, key by key
#   xs_key KEY...                 presses keys by X keysym name: Return, BackSpace, ctrl+v
#   xs_click WINDOW X Y           clicks button 1 at X,Y in the window's client area
#   xs_field_text WINDOW X Y CLIPBOARD_TEXT
#                                 prints the whole text of the field at X,Y, copied through
#                                 its context menu (Copy) and read by CLIPBOARD_TEXT
#                                 (tests/e2e/clipboard_text.cpp)
#   xs_close WINDOW               the window manager's close, as the title bar's X button
#   xs_wait_exit PID [SECONDS]    waits for a child process to end (default 10 s) and returns
#                                 its exit status; 124 when it lives on
#   xs_close_ends_process WINDOW PID
#                                 closes the window and expects the process to end with
#                                 status 0 within 10 s; else says how it did not, fails
#   xs_outer_size WINDOW          prints "WIDTHxHEIGHT" of the window with its frame
#   xs_client_geometry WINDOW     prints "X Y WIDTH HEIGHT" of the client area on the screen
#   xs_frame_extents WINDOW       prints "LEFT RIGHT TOP BOTTOM" of the window manager's frame
#   xs_drag X Y TO_X TO_Y [BUTTON [MODIFIER]]
#                                 presses BUTTON (default 1) at X,Y, moves in two steps to
#                                 TO_X,TO_Y and releases there, MODIFIER (alt) held throughout
#   xs_wm_state WINDOW            prints the ICCCM state: Normal, Iconic or Withdrawn
#   xs_net_wm_state WINDOW        prints the EWMH state atoms, comma-separated
#   xs_work_area                  prints "X Y WIDTH HEIGHT" of the current desktop's work area
#   xs_screenshot FILE [WINDOW]   saves the whole screen, or one window with its frame, as FILE
#
# For the test scripts that run the program:
#
#   xs_work_folder [SIGNAL]       makes $work, a private folder for the run's files, and a
#                                 trap that at the script's exit sends SIGNAL (default TERM)
#                                 to the processes left in $pid and in the array pids, which
#                                 it starts empty, and then removes the folder
#   fail MESSAGE...               prints "FAIL: MESSAGE" and the program's standard error,
#                                 where the script keeps it in $work/stderr, and exits 1
#   expect WHAT ACTUAL EXPECTED   fails unless ACTUAL is EXPECTED, naming WHAT
#
#   xs_work_folder
#   cp "$program" "$work/lorvanta"   # the settings file it keeps beside itself stays here
#   ./lorvanta 2>"$work/stderr" & pid=$!
#   expect caption "$(xdotool getwindowname "$win")" "Lorvanta"

xs_find_window() {
  timeout 15 xdotool search --sync --onlyvisible --class "^$1\$" | head -n1
}

xs_find_window_by_name() {
  timeout 15 xdotool search --sync --onlyvisible --name "$1" | head -n1
}

xs_focus() {
  timeout 10 xdotool windowactivate --sync "$1" >/dev/null 2>&1 \
    || timeout 10 xdotool windowfocus --sync "$1"
}

xs_type() {
  timeout 30 xdotool type --delay 30 -- "$1"
  sleep 0.2
}

xs_key() {
  timeout 10 xdotool key --delay 30 -- "$@"
  sleep 0.2
}

xs_click() {
  xdotool mousemove --window "$1" "$2" "$3" click 1
  sleep 0.2
}

# End, then Shift+Home, selects the whole text without making a character.
xs_field_text() {
  xs_click "$1" "$2" "$3"
  xs_key End shift+Home
  xdotool mousemove --window "$1" "$2" "$3" click 3
  sleep 0.3
  xs_key c   # Copy, by its mnemonic
  timeout 5 "$4"
}

xs_close() {
  wmctrl -i -c "$1"
}

xs_wait_exit() {
  local pid=$1 seconds=${2:-10} i status
  for ((i = 0; i < seconds * 10; i++)); do
    if ! kill -0 "$pid" 2>/dev/null; then
      status=0
      wait "$pid" 2>/dev/null || status=$?
      return "$status"
    fi
    sleep 0.1
  done
  return 124
}

xs_close_ends_process() {
  local status=0
  xs_close "$1"
  xs_wait_exit "$2" 10 || status=$?
  case $status in
    0) return 0 ;;
    124) echo "the process lives on after the close" >&2 ;;
    *) echo "the process ended with status $status" >&2 ;;
  esac
  return 1
}

# The client size from xwininfo plus the frame the window manager reports.
xs_outer_size() {
  local w h l r t b
  w=$(xwininfo -id "$1" | awk '/^  Width:/ {print $2}')
  h=$(xwininfo -id "$1" | awk '/^  Height:/ {print $2}')
  read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ',')
  echo "$((w + ${l:-0} + ${r:-0}))x$((h + ${t:-0} + ${b:-0}))"
}

xs_client_geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
    /^  Width:/ {w = $2} /^  Height:/ {h = $2} END {print x, y, w, h}'
}

xs_frame_extents() {
  xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ','
}

xs_drag() {
  local x=$1 y=$2 to_x=$3 to_y=$4 button=${5:-1} modifier=${6:-}
  local half_x=$(((x + to_x) / 2)) half_y=$(((y + to_y) / 2))
  xdotool mousemove "$x" "$y" sleep 0.2
  [ -z "$modifier" ] || xdotool keydown "$modifier"
  xdotool mousedown "$button" sleep 0.2 mousemove "$half_x" "$half_y" sleep 0.2 \
    mousemove "$to_x" "$to_y" sleep 0.3 mouseup "$button"
  [ -z "$modifier" ] || xdotool keyup "$modifier"
  sleep 0.3
}

xs_wm_state() {
  xprop -id "$1" WM_STATE | sed -n 's/.*window state: *//p'
}

xs_net_wm_state() {
  xprop -id "$1" _NET_WM_STATE | sed -n 's/.*= *//p'
}

xs_work_area() {
  xprop -root _NET_WORKAREA | sed -n 's/.*= *//p' | tr -d ',' | awk '{print $1, $2, $3, $4}'
}

xs_screenshot() {
  if [ $# -ge 2 ]; then
    import -window "$2" -frame "$1"
  else
    import -window root "$1"
  fi
}

xs_work_folder() {
  work=$(mktemp -d)
  pid=""
  pids=()
  _xs_work_signal=${1:-TERM}
  trap _xs_end_work EXIT
}

_xs_end_work() {
  local p
  for p in $pid "${pids[@]}"; do kill -"$_xs_work_signal" "$p" 2>/dev/null || true; done
  rm -rf "$work"
}

fail() {
  echo "FAIL: $*" >&2
  if [ -f "$work/stderr" ]; then cat "$work/stderr" >&2; fi
  exit 1
}

expect() { [ "$2" = "$3" ] || fail "$1: expected '$3', got '$2'"; }
