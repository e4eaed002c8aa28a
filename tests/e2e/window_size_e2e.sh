#!/usr/bin/env bash
# The main window's size under the window manager (run it inside with-x-session.sh):
#   tests/e2e/window_size_e2e.sh LORVANTA
# No drag of the border, Alt+right-drag or keyboard resize from the window menu changes
# the outer size of 500 x 380. The title bar's maximize button fills the work area, where
# GroupBox1 and GroupBox3 widen and GroupBox2 keeps its size, and a second click restores
# the window to its size and place. The minimize button iconifies it and activation, as
# from a taskbar, brings it back. Every resize gesture is first made on an ordinary
# resizable window (xev's), which it must resize, so that a gesture that misses cannot pass.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/x11-helpers.sh"
program=$(realpath "$1")

xs_work_folder
cp "$program" "$work/lorvanta"
cd "$work"
# Waits up to 3 s for COMMAND to print EXPECTED, then compares once more.
expect_soon() {
  local what=$1 expected=$2 i
  shift 2
  for i in $(seq 30); do [ "$("$@")" = "$expected" ] && break; sleep 0.1; done
  expect "$what" "$("$@")" "$expected"
}
client_size() { xs_client_geometry "$1" | awk '{print $3 "x" $4}'; }

# The resize gestures, each on the window's current geometry: the right edge of the frame
# dragged outwards, the bottom right corner dragged outwards and inwards, Alt with the
# right button dragged inside the window, and Resize from the window menu (Alt+Space, Z)
# with the arrow keys.
gestures=(right_edge corner_out corner_in alt_right_drag menu_resize)
gesture() {
  local win=$1 x y w h l r t b
  read -r x y w h < <(xs_client_geometry "$win")
  read -r l r t b < <(xs_frame_extents "$win")
  local right=$((x + w + r - 1)) bottom=$((y + h + b - 1))
  case $2 in
    right_edge) xs_drag "$right" $((y + h / 2)) $((right + 80)) $((y + h / 2)) ;;
    corner_out) xs_drag "$right" "$bottom" $((right + 60)) $((bottom + 50)) ;;
    corner_in) xs_drag "$right" "$bottom" $((right - 60)) $((bottom - 50)) ;;
    alt_right_drag) xs_drag $((x + w - 20)) $((y + h - 20)) $((x + w + 60)) $((y + h + 50)) 3 alt ;;
    menu_resize)
      xs_focus "$win"
      xs_key alt+space
      sleep 0.3
      xs_key z
      sleep 0.3
      xs_key Right Right Right Down Down
      xs_key Return
      ;;
  esac
}

# The gestures do resize an ordinary window.
xev -geometry 300x200 >/dev/null 2>&1 & pids+=($!)
ordinary=$(xs_find_window_by_name '^Event Tester$')
[ -n "$ordinary" ] || fail "no xev window"
for g in "${gestures[@]}"; do
  before=$(client_size "$ordinary")
  gesture "$ordinary" "$g"
  after=$(client_size "$ordinary")
  [ "$after" != "$before" ] || fail "$g does not resize an ordinary window ($before)"
done
kill "${pids[0]}"

./lorvanta 2>"$work/stderr" & pids+=($!)
pid=${pids[-1]}
win=$(xs_find_window lorvanta)
[ -n "$win" ] || fail "no window of class lorvanta"
expect_soon "outer size" 500x380 xs_outer_size "$win"
place=$(xs_client_geometry "$win")
allowed=$(xprop -id "$win" _NET_WM_ALLOWED_ACTIONS)
for action in MAXIMIZE_HORZ MAXIMIZE_VERT MINIMIZE; do
  [[ $allowed == *_NET_WM_ACTION_$action* ]] || fail "the window manager does not offer $action: $allowed"
done

for g in "${gestures[@]}"; do
  gesture "$win" "$g"
  expect "outer size after $g" "$(xs_outer_size "$win")" 500x380
done
expect "place after the resize gestures" "$(xs_client_geometry "$win")" "$place"

# The title bar buttons of openbox's theme (layout NLIMC): iconify, maximize and close
# from the right, their centres 43 and 27 pixels left of the frame's right edge and 10
# below its top.
click_title_button() {
  local x y w h l r t b
  read -r x y w h < <(xs_client_geometry "$win")
  read -r l r t b < <(xs_frame_extents "$win")
  xdotool mousemove $((x + w + r - $1)) $((y - t + 10)) click 1
}
maximize_button() { click_title_button 27; }
minimize_button() { click_title_button 43; }

pixel() { convert "$1" -crop "1x1+$2+$3" +repage txt:- | awk 'NR == 2 {print $3}'; }
# The rightmost pixel in a row of the client area that differs from the window's own
# background, sampled at the right end of GroupBox2's middle row: GroupBox2 never reaches
# the right edge. Frame lines of group boxes are the only things at their right ends.
frame_end() {
  local shot=$1 row=$2 width background
  width=$(identify -format '%w' "$shot")
  background=$(pixel "$shot" $((width - 1)) 205)
  convert "$shot" -crop "${width}x1+0+$row" +repage txt:- \
    | awk -v bg="$background" 'NR > 1 && $3 != bg {split($1, at, ","); last = at[1]} END {print last}'
}
# The right frame lines of GroupBox1 (0, 0, width x 137), GroupBox2 (0, 137, 492 x 136)
# and GroupBox3 (at the bottom, 58 high), from a screenshot taken now.
group_frame_ends() {
  local h
  read -r _ _ _ h < <(xs_client_geometry "$win")
  import -window "$win" "$work/shot.png"  # the client area alone
  echo "$(frame_end "$work/shot.png" 100) $(frame_end "$work/shot.png" 237) $(frame_end "$work/shot.png" $((h - 10)))"
}
check_groups() {
  local w
  read -r _ _ w _ < <(xs_client_geometry "$win")
  expect_soon "right frame lines of GroupBox1, 2 and 3, $1" "$((w - 1)) 491 $((w - 1))" group_frame_ends
}
check_groups normal

read -r area_x area_y area_w area_h < <(xs_work_area)
maximize_button
expect_soon "outer size maximized" "${area_w}x${area_h}" xs_outer_size "$win"
state=$(xs_net_wm_state "$win")
[[ $state == *_NET_WM_STATE_MAXIMIZED_HORZ* && $state == *_NET_WM_STATE_MAXIMIZED_VERT* ]] \
  || fail "not maximized: $state"
read -r x y _ _ < <(xs_client_geometry "$win")
read -r l _ t _ < <(xs_frame_extents "$win")
expect "frame origin maximized" "$((x - l)) $((y - t))" "$area_x $area_y"
check_groups maximized

maximize_button
expect_soon "place restored" "$place" xs_client_geometry "$win"
expect "outer size restored" "$(xs_outer_size "$win")" 500x380
expect "state restored" "$(xs_net_wm_state "$win")" ""
# Restored, the border is as fixed as before.
gesture "$win" corner_out
expect "outer size after a drag, restored" "$(xs_outer_size "$win")" 500x380

minimize_button
expect_soon "ICCCM state minimized" Iconic xs_wm_state "$win"
[[ $(xs_net_wm_state "$win") == *_NET_WM_STATE_HIDDEN* ]] || fail "not hidden: $(xs_net_wm_state "$win")"
wmctrl -i -a "$win"
expect_soon "ICCCM state back" Normal xs_wm_state "$win"
# openbox animates the frame from where it was iconified, so the place comes last.
expect_soon "place back" "$place" xs_client_geometry "$win"
expect "outer size back" "$(xs_outer_size "$win")" 500x380

xs_close_ends_process "$win" "$pid" || fail "the window manager's close"
echo "PASS"
