#!/usr/bin/env bash
# lorvanta-ref's batch against the awk one-liner a spectroscopist would write instead:
# generates 200,000 lines (reference carriers of 100 to 900 MHz, offsets and shifts of
# up to 300 ppm, carriers a few hundred ppm from the frequency of 0 ppm), checks that
# both programs print the same bytes, then times them side by side, interleaved, each
# reading its input from a pipe and writing into one, and prints as a Markdown table the
# medians of the processor time (user + system) and the wall-clock time of the program
# alone, and of the ratios of the two programs' times within each run. The checks
# report on standard error. Where valgrind is installed it adds the instructions of a
# line and of the start.
#
#   bench/ref_batch.sh BUILD_DIR [RUNS]      (BUILD_DIR e.g. build/release, RUNS 21)
#
# shift -     against  mawk -F'\t' '{e=($1*1e6+$2*$1)/(1e6+$3); printf "%.5G\n", ($4-e)*1e6/e}'
# xi 13C -    against  the same with v = e * 25.145020 / 100 written as "%#.12g" before
#             the shift of the 13C carrier
# It needs the Debian package mawk. On a machine busy with other work single
# runs scatter; the medians of many interleaved runs much less.
set -euo pipefail
build=$(realpath "$1")
runs=${2:-21}
ref=$build/src/app/lorvanta-ref
lines=200000
command -v mawk >/dev/null || { echo "needs the Debian package mawk" >&2; exit 1; }
[ -x "$ref" ] || { echo "no $ref: build the target lorvanta-ref first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The Park-Miller generator: its products stay below 2^53, so every awk gives the same lines.
generate() {
  mawk -v lines="$lines" -v ratio="$1" '
    function uniform() { seed = (seed * 16807) % 2147483647; return seed / 2147483647 }
    BEGIN {
      seed = 20261216
      for (i = 0; i < lines; i++) {
        a = 100 + 800 * uniform(); b = 600 * uniform() - 300; c = 600 * uniform() - 300
        s = 600 * uniform() - 300
        printf "%.6f\t%.4f\t%.4f\t%.7f\n", a, b, c, a * ratio * (1 + s / 1e6)
      }
    }'
}
generate 1 >"$work/shift.tsv"
generate 0.25145020 >"$work/xi.tsv"

shift_awk='{e=($1*1e6+$2*$1)/(1e6+$3); printf "%.5G\n", ($4-e)*1e6/e}'
xi_awk='{e=($1*1e6+$2*$1)/(1e6+$3); v=e*25.145020/100; printf "13C\tMe4Si\t25.145020\t%#.12g\t%.5G\n", v, ($4-v)*1e6/v}'
# name, input, command
cases=(
  "shift|shift.tsv|$ref shift -"
  "shift|shift.tsv|mawk -F'\\t' $(printf '%q' "$shift_awk")"
  "xi|xi.tsv|$ref xi 13C -"
  "xi|xi.tsv|mawk -F'\\t' $(printf '%q' "$xi_awk")"
)

# Runs command $1 on the file $2 through pipes in and out, writing its output to $4,
# and appends "wall user system" of the command alone, in seconds, to $3.
timed() {
  cat "$work/$2" | { TIMEFORMAT='%3R %3U %3S'; time eval "$1" 2>/dev/null; } 2>>"$3" | cat >"$4"
}

for ((i = 0; i < ${#cases[@]}; i += 2)); do
  IFS='|' read -r name input ours <<<"${cases[i]}"
  IFS='|' read -r _ _ theirs <<<"${cases[i + 1]}"
  timed "$ours" "$input" /dev/null "$work/ours.out"
  timed "$theirs" "$input" /dev/null "$work/theirs.out"
  if [ "$name" = xi ]; then
    # awk computes v in doubles, lorvanta-ref in extended precision before it stores v:
    # a few of the 12-digit frequencies differ by one unit in the last digit, nothing else.
    mawk -F'\t' 'NR == FNR { v[FNR] = $4; rest[FNR] = $1 FS $2 FS $3 FS $5; next }
      { if (rest[FNR] != $1 FS $2 FS $3 FS $5) { print "line " FNR " differs" > "/dev/stderr"; bad = 1 }
        if (v[FNR] != $4) {
          a = v[FNR]; b = $4; gsub(/\./, "", a); gsub(/\./, "", b)
          if (a - b > 1 || b - a > 1) { print "line " FNR ": " v[FNR] " against " $4 > "/dev/stderr"; bad = 1 }
          ++last
        } }
      END { if (bad) exit 1; print "xi: both print the same " FNR " lines, but for " last " frequencies one unit apart in the 12th digit" > "/dev/stderr" }' \
      "$work/ours.out" "$work/theirs.out"
    continue
  fi
  if ! cmp -s "$work/ours.out" "$work/theirs.out"; then
    echo "$name: the outputs differ:" >&2
    diff "$work/ours.out" "$work/theirs.out" | head >&2
    exit 1
  fi
  echo "$name: both print the same $(wc -l <"$work/ours.out") lines" >&2
done

for ((run = 0; run < runs; run++)); do
  for ((i = 0; i < ${#cases[@]}; i++)); do
    IFS='|' read -r name input command <<<"${cases[i]}"
    timed "$command" "$input" "$work/times.$i" /dev/null
  done
done

median() { sort -n | mawk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# Column $2 of the times file $1 (1 wall, 2 cpu), the run's own figure on each line.
seconds() { mawk -v c="$2" '{ print (c == 1 ? $1 : $2 + $3) }' "$work/times.$1"; }
# The median over the runs of mawk's time over lorvanta-ref's in the same run.
ratio() { paste <(seconds "$2" "$3") <(seconds "$1" "$3") | mawk '{ print ($2 > 0 ? $1 / $2 : 0) }' | median; }
echo "Medians of $runs interleaved runs on $(sed ':a;s/\B[0-9]\{3\}\>/,&/;ta' <<<"$lines") lines, input and output through pipes;"
echo "ratio: the median over the runs of mawk's time over lorvanta-ref's."
echo
echo '| command | lorvanta-ref cpu | mawk cpu | ratio | lorvanta-ref wall | mawk wall | ratio |'
echo '|---|---|---|---|---|---|---|'
for ((i = 0; i < ${#cases[@]}; i += 2)); do
  IFS='|' read -r _ _ command <<<"${cases[i]}"
  printf '| `%s` | %.3f s | %.3f s | %.1f | %.3f s | %.3f s | %.1f |\n' "${command#"$ref "}" \
    "$(seconds $i 2 | median)" "$(seconds $((i + 1)) 2 | median)" "$(ratio $i $((i + 1)) 2)" \
    "$(seconds $i 1 | median)" "$(seconds $((i + 1)) 1 | median)" "$(ratio $i $((i + 1)) 1)"
done

# Instructions, which callgrind counts the same from run to run on any machine: of the
# start (an empty input), and of one line, from the first 20,000 lines.
command -v valgrind >/dev/null || { echo "no instruction counts: needs the Debian package valgrind" >&2; exit 0; }
counted=20000
instructions() { # command, input, lines
  head -n "$3" "$work/$2" | valgrind --tool=callgrind --callgrind-out-file=/dev/null $1 2>&1 >/dev/null |
    mawk '/Collected :/ { print $NF }'
}
start=$(instructions "$ref shift -" shift.tsv 0)
per_line=()
for ((i = 0; i < ${#cases[@]}; i += 2)); do
  IFS='|' read -r _ input command <<<"${cases[i]}"
  per_line+=("$(mawk -v n="$(instructions "$command" "$input" "$counted")" -v s="$start" -v l="$counted" \
    'BEGIN { printf "%.0f", (n - s) / l }')")
done
echo
mawk -v s="$start" -v a="${per_line[0]}" -v b="${per_line[1]}" '
function thousands(n) { return n >= 1000 ? sprintf("%d,%03d", int(n / 1000), n % 1000) : n }
BEGIN {
  a = thousands(a); b = thousands(b)
  printf "In instructions (callgrind; they vary hardly at all from run to run) a `shift -`\n"
  printf "line costs %s, an `xi 13C -` line %s, and the start %.1f million.\n", a, b, s / 1e6
}'
