#!/usr/bin/env bash
# An installed or unpacked window program in a real X session (run it inside
# tests/e2e/with-x-session.sh):
#   desktop_program_e2e.sh START_DIR PROGRAM SETTINGS DESKTOP_ENTRY ICONS PLAIN_QT_WINDOW
# PROGRAM (bin/lorvanta, a link, or the unpacked ./lorvanta) is started from START_DIR.
# Its window has the class its DESKTOP_ENTRY's StartupWMClass names; its _NET_WM_ICON
# differs from a PLAIN_QT_WINDOW's, every image in it has one of the sizes rendered in
# ICONS (a hicolor folder: NxN/apps/ID.png) and the smallest has that rendering's pixels.
# Its close writes SETTINGS, beside the real executable, and no settings file anywhere
# else.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/x11-helpers.sh"
start_dir=$1 program=$2 settings=$3 desktop_entry=$4 icons=$5 plain_window=$6
xs_work_folder

# The icon property as numbers: for each image its width, its height and its pixels as
# ARGB, row by row.
icon_property() { xprop -id "$1" -notype 32c _NET_WM_ICON | sed -n 's/^_NET_WM_ICON = //p' | tr -d ' '; }
# The sizes of the images in such a property, "16 24 ...", each image being square.
icon_sizes() {
  tr ',' '\n' <<<"$1" | awk 'NR == at { w = $1 } NR == at + 1 { print (w == $1 ? w : w "x" $1); at = NR + 1 + w * $1 }
    BEGIN { at = 1 }' | sort -n | paste -sd' '
}
# The pixels of the property's image of size SIZE, one a line.
icon_pixels() {
  tr ',' '\n' <<<"$1" | awk -v size="$2" 'NR == at { w = $1 } NR == at + 1 { h = $1; from = NR + 1; at = NR + 1 + w * h }
    w == size && h == size && NR >= from && NR < from + size * size { print } BEGIN { at = 1 }'
}

rm -f "$settings"
class=$(sed -n 's/^StartupWMClass=//p' "$desktop_entry")
[ -n "$class" ] || fail "$desktop_entry names no StartupWMClass"

"$plain_window" & pids+=($!)
plain=$(xs_find_window plain_qt_window) || true
[ -n "$plain" ] || fail "no plain Qt window"
plain_icon=$(icon_property "$plain")

cd "$start_dir"
"$program" 2>"$work/stderr" & pid=$!
pids+=("$pid")
win=$(xs_find_window "$class") || true
[ -n "$win" ] || fail "no window of class $class"

# The program sets its icon just after its window is shown.
for _ in $(seq 50); do
  icon=$(icon_property "$win")
  [ -n "$icon" ] && [ "$icon" != "$plain_icon" ] && break
  sleep 0.1
done
[ -n "$icon" ] || fail "the window has no _NET_WM_ICON"
[ "$icon" != "$plain_icon" ] || fail "the window's icon is a plain Qt window's"
sizes=$(icon_sizes "$icon")
id=$(basename "$desktop_entry" .desktop)
for size in $sizes; do
  [ -f "$icons/${size}x${size}/apps/$id.png" ] || fail "icon sizes $sizes: $size is not rendered"
done
# The smallest image's alpha is the rendering's everywhere, and so are its colours where
# it is opaque (elsewhere they pass through premultiplication).
smallest=${sizes%% *}
icon_pixels "$icon" "$smallest" >"$work/shown"
convert "$icons/${smallest}x${smallest}/apps/$id.png" -depth 8 RGBA:- | od -An -v -tu1 -w4 >"$work/rendered"
mismatches=$(paste "$work/shown" "$work/rendered" | awk '{
    shown = $1; a = int(shown / 16777216); r = int(shown / 65536) % 256; g = int(shown / 256) % 256; b = shown % 256
    if (a != $5 || (a == 255 && (r != $2 || g != $3 || b != $4))) bad++ }
  END { print bad + 0 }')
pixels=$((smallest * smallest))
[ "$(wc -l <"$work/shown")" = "$pixels" ] && [ "$(wc -l <"$work/rendered")" = "$pixels" ] \
  || fail "the $smallest-pixel icon does not have $pixels pixels"
[ "$mismatches" = 0 ] || fail "$mismatches of the $smallest-pixel icon's pixels differ from the rendering"

xs_close_ends_process "$win" "$pid" || fail "the window manager's close"
[ -s "$settings" ] || fail "no settings file $settings after the close"
for elsewhere in "$start_dir/lorvanta.ini" "$(dirname "$program")/lorvanta.ini"; do
  [ "$(realpath -m "$elsewhere")" = "$(realpath -m "$settings")" ] || [ ! -e "$elsewhere" ] \
    || fail "a settings file $elsewhere"
done
echo "PASS"
