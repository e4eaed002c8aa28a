#!/usr/bin/env bash
# The message boxes of the real program under openbox (run it inside with-x-session.sh):
#   tests/e2e/message_boxes_e2e.sh LORVANTA
# The "Wrong Input?" box and an error box ("I/O エラー 105.", from Save with an empty file
# name while standard output is open read-only) each show the application title whole
# in their title bar: the title's pixels there are those of a wide window with the same
# title. Their OK button shows no icon. Run for the usual name and for a long one.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/x11-helpers.sh"
program=$(realpath "$1")

xs_work_folder
cd "$work"

wait_active() {
  local i
  for i in $(seq 50); do [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] && return 0; sleep 0.1; done
  fail "window $1 does not become active"
}
wait_gone() {
  local i
  for i in $(seq 50); do xdotool search --onlyvisible --name "$1" >/dev/null || return 0; sleep 0.1; done
  fail "a window named $1 stays"
}

# A screenshot of a window with its frame, one "X,Y #RRGGBB R,G,B" line per pixel.
frame_pixels() {
  import -window "$1" -frame "$work/frame.png"
  convert "$work/frame.png" -depth 8 txt:- \
    | awk 'NR > 1 {split($1, at, /[,:]/); gsub(/[()]/, "", $2); print at[1] "," at[2], $3, $2}' >"$2"
}

# The title as openbox draws it on an active window, from frame_pixels: the pixels of
# the title bar's columns that hold the label's text colour, white in the Clearlooks
# theme, right of the window icon (a square as high as the title bar), with their
# columns counted from the first. Prints "WIDTH" and then the pixels.
title_pixels() {
  local top
  read -r _ _ top _ < <(xs_frame_extents "$1")
  awk -v top="$top" '{split($1, at, ","); x = at[1] + 0; y = at[2] + 0
      if (y >= top || x < top) next
      pixel[x, y] = $2
      if ($2 == "#FFFFFF") { if (first == "" || x < first) first = x; if (x > last) last = x } }
      END {if (first == "") exit
        print last - first + 1
        for (x = first; x <= last; x++) for (y = 0; y < top; y++) print x - first, y, pixel[x, y]}' "$2"
}

# The OK button is the box's default button, framed in the style's highlight blue; inside
# that frame the style paints greys and the text. An icon brings colours of its own (the
# one Qt puts on OK is green). Prints how many pixels inside the frame have other colours.
odd_button_pixels() {
  local l t w h
  read -r l _ t _ < <(xs_frame_extents "$1")
  read -r _ _ w h < <(xs_client_geometry "$1")
  awk -v l="$l" -v t="$t" -v w="$w" -v h="$h" '{split($1, at, ","); x = at[1] - l; y = at[2] - t
      if (x < 0 || y < 0 || x >= w || y >= h) next
      split($3, c, ","); r = c[1] + 0; g = c[2] + 0; b = c[3] + 0
      mx = r > g ? r : g; mx = mx > b ? mx : b; mn = r < g ? r : g; mn = mn < b ? mn : b
      if (mx - mn <= 24) next
      if (b == mx) {
        if (x0 == "" || x < x0) x0 = x; if (x > x1) x1 = x
        if (y0 == "" || y < y0) y0 = y; if (y > y1) y1 = y
      } else { n++; ox[n] = x; oy[n] = y } }
      END {if (x0 == "") {print "all (no button frame found)"; exit}
        for (i = 1; i <= n; i++) if (ox[i] >= x0 && ox[i] <= x1 && oy[i] >= y0 && oy[i] <= y1) k++
        print k + 0}' "$2"
}

# Waits for the box named TITLE, checks its title bar against the reference and its
# button, and dismisses it with Enter.
check_box() {
  local title=$1 what=$2 box odd
  box=$(xs_find_window_by_name "^$title\$")
  [ -n "$box" ] || fail "no $what"
  wait_active "$box"
  frame_pixels "$box" "$work/box.txt"
  title_pixels "$box" "$work/box.txt" >"$work/box_title.txt"
  if ! cmp -s "$work/box_title.txt" "$work/reference_title.txt"; then
    fail "$what, $(xs_outer_size "$box"): its title shows $(head -n1 "$work/box_title.txt") pixels wide," \
      "on a wide window $(head -n1 "$work/reference_title.txt")"
  fi
  odd=$(odd_button_pixels "$box" "$work/box.txt")
  [ "$odd" = 0 ] || fail "$what: $odd pixels in the OK button of a colour other than the style's, as of an icon"
  echo "$what: $(xs_outer_size "$box")"
  xs_key Return
  wait_gone "^$title\$"
}

# Starts the program under NAME, shows its "Wrong Input?" box and, when asked, its error
# box, checks each, and closes the program.
check_program() {
  local name=$1 error_box=$2 title reference pid win client_h
  # The application title: the name's first character, the others in lower case.
  title="${name:0:1}$(tr '[:upper:]' '[:lower:]' <<<"${name:1}")"

  xmessage -title "$title" -geometry 900x60 "reference" & pids+=($!)
  reference=$(xs_find_window_by_name "^$title\$")
  [ -n "$reference" ] || fail "no reference window"
  xs_focus "$reference"
  wait_active "$reference"
  frame_pixels "$reference" "$work/reference.txt"
  title_pixels "$reference" "$work/reference.txt" >"$work/reference_title.txt"
  [ -s "$work/reference_title.txt" ] || fail "no title text on the reference window"
  kill "${pids[-1]}"
  wait_gone "^$title\$"

  cp "$program" "$work/$name"
  # Standard output open for reading only: Save with an empty file name fails.
  "./$name" 1</dev/null 2>"$work/stderr" & pids+=($!)
  pid=${pids[-1]}
  win=$(xs_find_window_by_name '^Lorvanta \(Ver. 2\) 20230224$')
  [ -n "$win" ] || fail "no main window"
  xs_focus "$win"
  read -r _ _ _ client_h < <(xs_client_geometry "$win")
  click() { xs_click "$win" "$1" "$2"; }

  # ObsOmega0Edit emptied: "Wrong Input?".
  click 280 180
  xs_key End shift+Home BackSpace Return
  check_box "$title" "$name: Wrong Input? box"

  if [ "$error_box" = yes ]; then
    # A calculation enables Save; with FnameEdit emptied, Save fails.
    click 280 180
    xs_type 150
    xs_key Return
    click 257 $((client_h - 58 + 33))
    xs_key End shift+Home BackSpace
    click 437 $((client_h - 58 + 35))
    check_box "$title" "$name: error box"
  fi

  xs_close_ends_process "$win" "$pid" || fail "$name: the window manager's close"
}

check_program lorvanta yes
# A caption much longer than the box's text: the box grows with it. The error box is
# the same kind of box, so one of them will do.
check_program Lorvanta_Shift_Referencing_Calculator no
echo "PASS"
