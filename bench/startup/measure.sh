#!/usr/bin/env bash
# Measures, in one X session (Xvfb with openbox), the time from a process's start until
# its window is mapped, its peak memory and the processor time it used up to then, for
# lorvanta and for the two yardsticks of the same size (bare_window: empty; text_window:
# one line of Japanese text), and prints as a Markdown table the medians of RUNS
# interleaved runs and of lorvanta's ratios to them within each run. On a machine busy
# with other work the wall-clock time scatters widely; the processor time much less,
# and bench/startup/instructions.sh counts the instructions until the map, which
# scatter hardly at all.
#
#   bench/startup/measure.sh BUILD_DIR [RUNS]      (BUILD_DIR e.g. build/release, RUNS 21)
#
# BUILD_DIR must hold the targets lorvanta, bare_window, text_window and startup_probe.
# The programs are stopped by a signal once mapped, so lorvanta never stores its settings.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath "$1")
runs=${2:-21}
. "$root/bench/startup/programs.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$root/tests/e2e/with-x-session.sh" bash -c '
  set -euo pipefail
  probe=$1 runs=$2 out=$3
  shift 3
  for p in "$@"; do "$probe" "$p" >/dev/null; done   # warm the caches
  for ((i = 0; i < runs; i++)); do
    for p in "$@"; do "$probe" "$p" >>"$out/$(basename "$p")"; done
  done' _ "$probe" "$runs" "$work" "${programs[@]}" 2> >(grep -v XDG_RUNTIME_DIR >&2)

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
column() { cut -d' ' -f"$2" "$work/$1"; }
thousands() { printf '%.0f' "$1" | sed ':a;s/\B[0-9]\{3\}\>/,&/;ta'; }
# The median over the runs of lorvanta's figure over program $1's in the same run.
ratio() { paste <(column lorvanta "$2") <(column "$1" "$2") | awk '{ print ($2 > 0 ? $1 / $2 : 0) }' | median; }
echo "Medians of $runs interleaved runs; lorvanta ÷ this: the median over the runs of"
echo "lorvanta's figure over the program's in the same run."
echo
echo '| program | ms to window mapped | lorvanta ÷ this | processor ms | lorvanta ÷ this | peak kB |'
echo '|---|---|---|---|---|---|'
for name in bare_window text_window lorvanta; do
  ms=$(column "$name" 1 | median)
  cpu=$(column "$name" 3 | median)
  kb=$(column "$name" 2 | median)
  if [ "$name" = lorvanta ]; then
    printf '| %s | %.1f | | %.1f | | %s |\n' "$(table_name "$name")" "$ms" "$cpu" "$(thousands "$kb")"
  else
    printf '| %s | %.1f | %.2f | %.1f | %.2f | %s |\n' "$(table_name "$name")" "$ms" "$(ratio "$name" 1)" "$cpu" "$(ratio "$name" 3)" \
      "$(thousands "$kb")"
  fi
done
