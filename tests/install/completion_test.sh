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
lorvanta-ref xi --|--help --list --scale
lorvanta-ref xi --scale |dss tms
lorvanta-ref xi |101Ru 103Rh 105Pd 107Ag 109Ag 10B 111Cd 113Cd 113In 115In 115Sn 117Sn 119Sn 11B 121Sb 123Sb 123Te 125Te 127I 129Xe 131Xe 133Cs 135Ba 137Ba 138La 139La 13C 14N 15N 171Yb 17O 181Ta 183W 185Re 187Os 187Re 189Os 195Pt 199Hg 19F 1H 201Hg 203Tl 205Tl 207Pb 209Bi 21Ne 235U 23Na 25Mg 27Al 29Si 2H 31P 33S 35Cl 37Cl 39K 3H 3He 40K 41K 43Ca 45Sc 47Ti 49Ti 50V 51V 53Cr 55Mn 57Fe 59Co 61Ni 63Cu 65Cu 67Zn 69Ga 6Li 71Ga 73Ge 75As 77Se 79Br 7Li 81Br 83Kr 85Rb 87Rb 87Sr 89Y 91Zr 93Nb 95Mo 97Mo 99Ru 99Tc 9Be
lorvanta-ref xi 1|101Ru 103Rh 105Pd 107Ag 109Ag 10B 111Cd 113Cd 113In 115In 115Sn 117Sn 119Sn 11B 121Sb 123Sb 123Te 125Te 127I 129Xe 131Xe 133Cs 135Ba 137Ba 138La 139La 13C 14N 15N 171Yb 17O 181Ta 183W 185Re 187Os 187Re 189Os 195Pt 199Hg 19F 1H
lorvanta-ref xi --scale dss |13C 15N 19F 1H 31P
lorvanta-ref xi --scale dss 13C |
lorvanta-ref show --|--header --help --nucleus
lorvanta-ref set --|--header --help --nucleus --scale --water-at --water-formula --write
lorvanta-ref set bruker_h1 --water-at --water-formula |gottlieb list wishart
lorvanta-ref show bruker_c|bruker_c13 bruker_c13_pdata2 bruker_c13_unprocessed
lorvanta-ref set bruker_h1 --scale dss varian_c|varian_c13.fid
CASES
echo PASS
