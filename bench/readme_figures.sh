#!/usr/bin/env bash
# Measures every speed figure of the README and prints them as the README gives them:
# builds the release preset's programs into BUILD_DIR, then runs in turn
#   bench/lorvanta_bench         the reading and writing against strtold and snprintf
#   bench/ref_batch.sh           lorvanta-ref's batch against the mawk one-liner
#   bench/startup/measure.sh     start-up against the bare Qt windows (Xvfb)
#   bench/startup/instructions.sh  the same in instructions, and the font files
# each timing its peers in alternation and giving medians of the ratios within a round,
# with the machine's load average before each. What it prints on standard output
# replaces the README's block of measured figures as it is; the progress of the builds
# and the checks goes to standard error. It takes a few minutes.
#
#   bench/readme_figures.sh BUILD_DIR      (BUILD_DIR e.g. build/release)
#
# It needs Xvfb and openbox (tests/e2e), mawk, valgrind and strace.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1"
build=$(realpath "$1")
rounds=41   # of the conversions
runs=21     # of the batch and of the start-up

cd "$root"
{
  cmake --preset release -B "$build"
  cmake --build "$build" --target lorvanta_bench lorvanta-ref lorvanta bare_window text_window startup_probe
} >&2

load() { cut -d' ' -f1 /proc/loadavg; }
# A paragraph, wrapped as the README's are.
say() { fmt -w 88 <<<"$*"; }
say "Measured on $(date +%Y-%m-%d) by \`bench/readme_figures.sh ${1%/}\` on" \
  "$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n1) ($(nproc) cores), shared with other work;" \
  "the load average over the last minute stands before each table."
echo
say "**Reading and writing** against glibc, load average $(load). $rounds rounds, each timing" \
  "every contender of a row once, in turns; medians of the times and of the ratio, the" \
  "peer's time over ParseDecimal's or FormatGeneral's within a round:"
echo
"$build/bench/lorvanta_bench" "$rounds" | tail -n +3
echo
say "**Batch** against the awk one-liner, load average $(load):"
echo
"$root/bench/ref_batch.sh" "$build" "$runs"
echo
say "**Start-up** until the window is mapped, load average $(load):"
echo
"$root/bench/startup/measure.sh" "$build" "$runs"
echo
say "The GUI thread's instructions until the window is mapped, which vary by well under" \
  "one per cent from run to run, and the font files opened:"
echo
"$root/bench/startup/instructions.sh" "$build"
