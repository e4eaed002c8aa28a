#!/usr/bin/env bash
# One lorvanta-ref show over 300 Bruker 2D data sets (acqus and acqu2s of the size
# TopSpin writes, some 350 parameters among them 20 arrays of 64 values, 13 kB each;
# procs and proc2s of 130 parameters, 3 kB),
# as a lab's archive gives it: prints the median of the processor time (user +
# system, as bash's time gives it to the millisecond) of RUNS runs.
#
#   bench/show_data_sets.sh BUILD_DIR [RUNS]      (BUILD_DIR e.g. build/release, RUNS 21)
set -euo pipefail
build=$(realpath "$1")
runs=${2:-21}
sets=300
ref=$build/src/app/lorvanta-ref
[ -x "$ref" ] || { echo "no $ref: build the target lorvanta-ref first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A parameter file: the keys the reader looks for among as many others as TopSpin
# writes, ARRAYS of them arrays of 64 values.
parameters() {  # count, arrays, then "KEY= value" lines
  local count=$1 arrays=$2
  shift 2
  {
    echo "##TITLE= Parameter file, TopSpin 4.1.4"
    echo "##JCAMPDX= 5.0"
    echo "##DATATYPE= Parameter Values"
    echo "##ORIGIN= Bruker BioSpin GmbH"
    for ((key = 0; key < count; key++)); do
      if ((key < arrays)); then
        echo "##\$ARRAY$key= (0..63)"
        for ((row = 0; row < 8; row++)); do echo "0 0 0 0 0 0 0 0"; done
      else
        echo "##\$PARAMETER$key= $key.5"
      fi
    done
    printf '##$%s\n' "$@"
    echo "##END="
  }
}
mkdir -p "$work/template/pdata/1"
parameters 350 20 "BF1= 600.13" "NUC1= <1H>" "PARMODE= 1" "SFO1= 600.13282081" "SW_h= 8417.5" "TD= 2048" \
  "TE= 298.1" >"$work/template/acqus"
parameters 350 20 "BF1= 150.9024" "FnMODE= 6" "NUC1= <13C>" "PARMODE= 1" "SFO1= 150.9137177" "SW_h= 24140.4" \
  "TD= 256" >"$work/template/acqu2s"
parameters 130 0 "SF= 600.1299941" >"$work/template/pdata/1/procs"
parameters 130 0 "SF= 150.9024" >"$work/template/pdata/1/proc2s"
for ((set = 1; set <= sets; set++)); do cp -r "$work/template" "$work/$set"; done
paths=()
for ((set = 1; set <= sets; set++)); do paths+=("$work/$set"); done

lines=$("$ref" show "${paths[@]}" | wc -l)
[ "$lines" -eq $((2 * sets)) ] || { echo "show printed $lines lines, not $((2 * sets))" >&2; exit 1; }
echo "$sets data sets of 2 dimensions, $(cat "$work"/template/acqu* "$work"/template/pdata/1/* | wc -c) bytes each"

TIMEFORMAT='%3U %3S'  # user and system seconds of the timed command
for ((run = 0; run < runs; run++)); do
  { time "$ref" show "${paths[@]}" >/dev/null; } 2>&1 | awk '{print ($1 + $2) * 1000}'
done | sort -n | awk '{t[NR] = $1} END {printf "show: median %.0f ms of processor time over %d runs\n", t[int((NR + 1) / 2)], NR}'
