#!/usr/bin/env bash
# The group boxes' frames as the real program draws them under openbox (run it inside
# with-x-session.sh):
#   tests/e2e/group_frames_e2e.sh LORVANTA
# From a screenshot of the window: each group's frame top line lies above the top of
# every control in that group and runs through the caption's middle, each caption
# stands in a break of that line, and the three captions start at one inset.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/x11-helpers.sh"
program=$(realpath "$1")

xs_work_folder
cp "$program" "$work/lorvanta"
cd "$work"

# The design's tops of the controls in each group, relative to the group.
declare -A control_tops=(
  [GroupBox1]="32 64 68 96 104 34 28 60 96"
  [GroupBox2]="32 40 96 96 64 30 94"
  [GroupBox3]="24 20 16"
)

# Prints "TOP_LINE LINE_END GAP INK INK_TOP INK_BOTTOM" for the group whose top left
# corner is at X,Y in the screenshot and which is WIDTH wide: the first and last rows of
# its frame's top line, the column where that line breaks for the caption, the caption's
# first column of ink and the rows its first letter covers, all relative to the group.
# The line is found in a column 6 pixels in from the group's right edge, which no
# control or caption reaches, as the first run of rows that differ from the background
# above it. Ink is what is clearly darker than the background, as text is and the
# frame's light line is not, down to 12 rows below the line, where the controls do not
# reach into the caption's columns.
group_top() {
  local shot=$1 x=$2 y=$3 width=$4
  convert "$shot" -crop "${width}x32+${x}+${y}" +repage -depth 8 txt:- \
    | awk -v w="$width" 'NR > 1 {split($1, at, /[,:]/); gsub(/[()]/, "", $2); split($2, c, ",")
        grey[at[1] + 0, at[2] + 0] = (c[1] * 299 + c[2] * 587 + c[3] * 114) / 1000 }
      function drawn(x, y) { d = grey[x, y] - background; return d > 8 || d < -8 }
      END {
        column = w - 6; background = grey[column, 0]
        for (top = 0; top < 32 && !drawn(column, top); top++) {}
        for (end = top; end < 32 && drawn(column, end); end++) {}
        for (gap = 0; gap < w && drawn(gap, top); gap++) {}
        rows = end + 12 < 32 ? end + 12 : 32
        ink = -1
        for (x = gap; x < w && ink < 0; x++)
          for (y = 0; y < rows; y++) if (grey[x, y] < background - 64) ink = x
        ink_top = -1; ink_bottom = -1
        for (y = 0; y < rows && ink >= 0; y++)
          for (x = ink; x < ink + 12 && x < w; x++)
            if (grey[x, y] < background - 64) { if (ink_top < 0) ink_top = y; ink_bottom = y }
        print top, end - 1, gap, ink, ink_top, ink_bottom }'
}

./lorvanta 2>"$work/stderr" & pid=$!
win=$(xs_find_window lorvanta)
[ -n "$win" ] || fail "no window of class lorvanta"
xs_focus "$win"

# The window is drawn some time after it is mapped: wait until all three top lines show.
declare -A found
for _ in $(seq 50); do
  read -r _ _ client_w client_h < <(xs_client_geometry "$win")
  import -window "$win" "$work/shot.png"
  found[GroupBox1]=$(group_top "$work/shot.png" 0 0 "$client_w")
  found[GroupBox2]=$(group_top "$work/shot.png" 0 137 492)
  found[GroupBox3]=$(group_top "$work/shot.png" 0 $((client_h - 58)) "$client_w")
  drawn=yes
  for group in GroupBox1 GroupBox2 GroupBox3; do
    [ "${found[$group]%% *}" -lt 32 ] || drawn=no
  done
  [ "$drawn" = yes ] && break
  sleep 0.1
done

gaps=()
inks=()
for group in GroupBox1 GroupBox2 GroupBox3; do
  read -r top line_end gap ink ink_top ink_bottom <<<"${found[$group]}"
  [ "$top" -lt 32 ] || fail "$group: no frame top line in its top 32 rows"
  for control_top in ${control_tops[$group]}; do
    [ "$line_end" -lt "$control_top" ] \
      || fail "$group: the frame's top line (rows $top to $line_end) reaches a control at $control_top"
  done
  [ "$gap" -gt 2 ] && [ "$ink" -gt "$gap" ] \
    || fail "$group: the caption does not stand in a break of the top line (break at $gap, ink at $ink)"
  [ "$ink_top" -lt "$top" ] && [ "$top" -lt "$ink_bottom" ] \
    || fail "$group: the top line (row $top) does not run through the caption (rows $ink_top to $ink_bottom)"
  gaps+=("$gap")
  inks+=("$ink")
  echo "$group: top line rows $top to $line_end, caption break at $gap, caption ink from $ink"
done
[ "${gaps[0]}" = "${gaps[1]}" ] && [ "${gaps[0]}" = "${gaps[2]}" ] \
  || fail "the captions' breaks start at ${gaps[*]}"
# The first letters' side bearings differ by a pixel or so.
for ink in "${inks[@]}"; do
  [ $((ink - inks[0])) -le 2 ] && [ $((inks[0] - ink)) -le 2 ] || fail "the captions start at ${inks[*]}"
done

xs_close_ends_process "$win" "$pid" || fail "the window manager's close"
echo "PASS"
