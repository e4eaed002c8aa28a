#!/usr/bin/env bash
# Counts the instructions that the GUI thread of lorvanta and of the two yardsticks
# (bench/startup/measure.sh) executes from the process's start, dynamic loader
# included, until its window is mapped (callgrind under startup_probe), and lists the
# font files each opens in its first five seconds, first paint included (strace), as a
# Markdown table. The counts scatter by well under one per cent from run to run, also
# on a busy machine, so they show savings that the wall-clock medians cannot.
#
#   bench/startup/instructions.sh BUILD_DIR     (BUILD_DIR e.g. build/release)
#
# Only the GUI thread is counted: what the other threads (the X event reader, Qt's D-Bus
# connection) do before the map depends on how they happen to be scheduled.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath "$1")
. "$root/bench/startup/programs.sh"
command -v valgrind >/dev/null && command -v strace >/dev/null || { echo "needs the Debian packages valgrind and strace (apt-get install valgrind strace)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$root/tests/e2e/with-x-session.sh" bash -c '
  set -euo pipefail
  probe=$1 out=$2
  shift 2
  for p in "$@"; do
    name=$(basename "$p")
    mkdir "$out/$name"
    "$probe" valgrind --tool=callgrind --separate-threads=yes \
      --callgrind-out-file="$out/$name/callgrind.%p" "$p" >/dev/null 2>"$out/$name/valgrind.log"
    timeout 5 strace -f -e trace=openat -o "$out/$name/strace" "$p" >/dev/null 2>&1 || true
  done' _ "$probe" "$work" "${programs[@]}" 2> >(grep -v XDG_RUNTIME_DIR >&2)

# Thread 1 of the process: a fork (the D-Bus autolaunch) leaves a second file with the
# counts up to the fork, which are never more than the whole process's.
gui_thread_instructions() {
  for f in "$work/$1"/callgrind.*-01; do awk '/^(summary|totals):/ { print $2; exit }' "$f"; done | sort -n | tail -n1
}
# In millions, as "25.8 M".
millions() { awk -v n="$1" 'BEGIN { printf "%.1f M", n / 1e6 }'; }
echo '| program | instructions until mapped | font files |'
echo '|---|---|---|'
for name in bare_window text_window lorvanta; do
  fonts=$(grep -v ENOENT "$work/$name/strace" | { grep -oE '"/[^"]+\.(ttf|otf|ttc|pfb|pcf(\.gz)?)"' || true; } | tr -d '"' | sort -u |
    xargs -r -n1 basename | paste -sd',' - | sed 's/,/, /g')
  printf '| %s | %s | %s |\n' "$(table_name "$name")" "$(millions "$(gui_thread_instructions "$name")")" "${fonts:-none}"
done
