#!/usr/bin/env bash
# The installed bash completion of lorvanta-ref, loaded as bash-completion loads it:
#   completion_test.sh PREFIX SAMPLES
# For each partial command line, the candidates that Tab offers, in a folder SAMPLES of
# data sets. The program completed is the installed one.
set -euo pipefail
prefix=$(realpath "$1") samples=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

# shellcheck disable=SC1091
. /usr/share/bash-completion/bash_completion
. "$prefix/share/bash-completion/completions/lorvanta-ref"
PATH=$prefix/bin:$PATH
cd "$samples"

# The candidates for LINE, the cursor at its end, sorted and on one line.
candidates() {
  local line=$1
  COMP_LINE=$line COMP_POINT=${#line}
  read -ra COMP_WORDS <<<"$line"
  [[ $line == *' ' ]] && COMP_WORDS+=('')
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _lorvanta_ref lorvanta-ref "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd' '
}

while IFS='|' read -r line want; do
  got=$(candidates "$line")
  [ "$got" = "$want" ] || fail "'$line': got '$got', want '$want'"
done <<'CASES'
lorvanta-ref |help set shift show xi
lorvanta-ref s|set shift show
lorvanta-ref -|--help --version -V -h
lorvanta-ref help s|set shift show
lorvanta-ref shift --|--help --zero
lorvanta-ref xi --|--help --scale
lorvanta-ref xi --scale |dss tms
lorvanta-ref xi |13C 15N 19F 1H 29Si 2H 31P
lorvanta-ref xi 1|13C 15N 19F 1H
lorvanta-ref xi --scale dss |13C 15N 19F 1H 31P
lorvanta-ref xi --scale dss 13C |
lorvanta-ref show --|--header --help --nucleus
lorvanta-ref set --|--header --help --nucleus --scale --water-at --write
lorvanta-ref show bruker_c|bruker_c13
lorvanta-ref set bruker_h1 --scale dss varian_c|varian_c13.fid
CASES
echo PASS
