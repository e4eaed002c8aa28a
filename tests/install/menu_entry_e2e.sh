#!/usr/bin/env bash
# The menu entry right after a per-user install, in a real X session (run it inside
# tests/e2e/with-x-session.sh):
#   menu_entry_e2e.sh CMAKE BUILD_DIR
# BUILD_DIR is installed into ~/.local of a fresh home, as the README says, while PATH
# lacks ~/.local/bin as it does until the next login. gtk-launch, as a menu would,
# starts the desktop entry by its id and the window shows. With the focus moved by Tab
# alone, Enter in the carrier field calculates and Enter on Save writes the report.
# The close stores the settings beside the program; removing that folder and then the
# uninstall target leave ~/.local empty.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/x11-helpers.sh"
cmake=$1 build=$2
xs_work_folder

export HOME=$work/home
unset XDG_DATA_HOME XDG_DATA_DIRS XDG_CONFIG_HOME XDG_CACHE_HOME
export PATH=/usr/local/bin:/usr/bin:/bin
mkdir "$HOME"
"$cmake" --install "$build" --prefix "$HOME/.local" >"$work/install.log" || fail "the install: $(cat "$work/install.log")"
id=$(basename "$HOME"/.local/share/applications/*.desktop .desktop)
class=$(sed -n 's/^StartupWMClass=//p' "$HOME/.local/share/applications/$id.desktop")
! command -v lorvanta >/dev/null || fail "lorvanta is on PATH: $(command -v lorvanta)"

# The fields of the typical road, and a report beside the home.
settings=$HOME/.local/lib/lorvanta/lorvanta.ini
printf '[Value]\nRefOmega0=150.0\nRefValue=37.8\nRefShift=0.0\nObsOmega0=150.2\n[File]\nOutPutFile=%s\n' \
  "$work/Shift.txt" >"$settings"

gtk-launch "$id" 2>"$work/stderr" || fail "gtk-launch $id"
win=$(xs_find_window "$class") || true
[ -n "$win" ] || fail "no window of class $class after gtk-launch $id"
pid=$(xdotool getwindowpid "$win")
[ "$(realpath "/proc/$pid/exe")" = "$(realpath "$HOME/.local/lib/lorvanta/lorvanta")" ] \
  || fail "the window is not the installed program's: $(realpath "/proc/$pid/exe")"
xs_focus "$win"

# The first field has the focus; three Tabs reach the carrier, three more Save.
xs_key Tab Tab Tab Return
xs_key Tab Tab Tab
[ ! -e "$work/Shift.txt" ] || fail "a report before Save was pressed"
xs_key Return
for _ in $(seq 30); do [ -s "$work/Shift.txt" ] && break; sleep 0.1; done
[ -s "$work/Shift.txt" ] || fail "Enter on Save wrote no report"
last=$(iconv -f CP932 -t UTF-8 "$work/Shift.txt" | tail -n1 | tr -d '\r')
[[ $last == *"1295.5 ppm" ]] || fail "the report's result line is '$last'"

# gtk-launch's program is no child of this shell, so its end is watched, not waited for.
xs_close "$win"
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
! kill -0 "$pid" 2>/dev/null || fail "the program lives on after the window manager's close"
pid=""
[ -s "$settings" ] || fail "no settings file $settings after the close"

rm -r "$HOME/.local/lib/lorvanta"
"$cmake" --build "$build" --target uninstall >"$work/uninstall.log" || fail "the uninstall: $(cat "$work/uninstall.log")"
left=$(cd "$HOME/.local" && find . -mindepth 1)
[ -z "$left" ] || fail "left in ~/.local after the uninstall: $left"
echo PASS
