#!/usr/bin/env bash
# The real program killed at random moments of its close, 200 times, storing into a
# settings file with a second hard link (written in place), in a real X session (run it
# inside tests/e2e/with-x-session.sh):
#   tests/settings/killed_close_e2e.sh LORVANTA
# Two lanes of 100 rounds run side by side, each a copy of the program in a folder of
# its own, as most of a round is the program's start. Each round starts the program, which loads the texts; the file then gets the other
# set of texts through its second name, and the close stores the loaded ones over them
# while the kill comes 0 to 60 ms after the close was asked for. Afterwards what the
# next start reads (the file, or the copy of its old content kept beside it while it is
# written) holds every key once, with a value of one of the two sets, in whole lines.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/x11-helpers.sh"
program=$(realpath "$1")
lanes=2
rounds=100  # in each lane

xs_work_folder KILL
keys=(RefOmega0 RefValue RefShift ObsOmega0 OutPutFile)
long=(400.130000001 4.70000001 -7.50000001 400.200000001 /data/nmr/a-longer-report-name.txt)
short=(1 2 3 4 /s.txt)
write_set() {
  local -n values=$1
  printf '[Value]\r\n%s=%s\r\n%s=%s\r\n%s=%s\r\n%s=%s\r\n[File]\r\n%s=%s\r\n' \
    "${keys[0]}" "${values[0]}" "${keys[1]}" "${values[1]}" "${keys[2]}" "${values[2]}" \
    "${keys[3]}" "${values[3]}" "${keys[4]}" "${values[4]}"
}

# One lane, in $work/$1: the program in bin, its settings file's second name in other.
lane() {
  local folder="$work/$1" round win delay pid="" killed=0
  trap '[ -z "$pid" ] || kill -KILL "$pid" 2>/dev/null' EXIT
  mkdir "$folder" "$folder/bin" "$folder/other"
  cp "$program" "$folder/bin/lorvanta"
  local settings="$folder/bin/lorvanta.ini"
  write_set long >"$settings"
  ln "$settings" "$folder/other/lorvanta.ini"
  # Waits without a process of its own (most of a round's time is spent starting
  # processes): a read with a time limit from a pipe that nobody writes.
  mkfifo "$folder/never"
  local never
  exec {never}<>"$folder/never"
  pause() { read -r -t "$1" -u "$never" || true; }
  # What a start reads: the kept copy of the old content while there is one, else the
  # file; each key once, with a value of one of the sets, in whole lines.
  check() {
    local what="lane $1: $2" content copies i line count
    copies=("$folder"/bin/.lorvanta-*-old)
    [ -e "${copies[0]}" ] || copies=("$settings")
    IFS= read -r -d '' content <"${copies[0]}" || true
    [[ $content == *$'\r\n' ]] || fail "$what: not whole lines: $(od -c "${copies[0]}")"
    for i in "${!keys[@]}"; do
      count=0
      while IFS= read -r line; do
        line=${line%$'\r'}
        [[ $line == "${keys[$i]}="* ]] || continue
        count=$((count + 1))
        [ "$line" = "${keys[$i]}=${long[$i]}" ] || [ "$line" = "${keys[$i]}=${short[$i]}" ] \
          || fail "$what: $line is neither stored value"
      done <<<"$content"
      [ "$count" -eq 1 ] || fail "$what: ${keys[$i]} $count times in: $(od -c "${copies[0]}")"
    done
  }
  for ((round = 1; round <= rounds; round++)); do
    "$folder/bin/lorvanta" 2>>"$work/stderr" & pid=$!
    win=""
    for _ in $(seq 300); do
      win=$(xdotool search --all --onlyvisible --pid "$pid" --class '^lorvanta$' 2>/dev/null | head -n1) && [ -n "$win" ] && break
      pause 0.05
    done
    [ -n "$win" ] || fail "lane $1, round $round: no window"
    if ((round % 2)); then write_set short; else write_set long; fi >"$folder/other/lorvanta.ini"
    xs_close "$win"
    printf -v delay '0.%03d' $((RANDOM % 60))
    pause "$delay"
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || killed=$((killed + 1))
    pid=""
    check "$1" "round $round"
  done

  # A close that runs to its end leaves the file and its link alone, whole and the same.
  "$folder/bin/lorvanta" 2>>"$work/stderr" & pid=$!
  win=$(timeout 15 xdotool search --sync --all --onlyvisible --pid "$pid" --class '^lorvanta$' | head -n1)
  [ -n "$win" ] || fail "lane $1: no window after the rounds"
  xs_close "$win"
  xs_wait_exit "$pid" 10 || fail "lane $1: the process lives on after the close"
  pid=""
  check "$1" "after a close"
  expect "lane $1: files beside the executable" "$(ls -A "$folder/bin" | tr '\n' ' ')" "lorvanta lorvanta.ini "
  cmp "$settings" "$folder/other/lorvanta.ini" || fail "lane $1: the two names differ"
  echo "lane $1: $killed of $rounds rounds killed before the program ended"
}

for ((l = 1; l <= lanes; l++)); do
  lane "$l" & pids+=($!)
done
status=0
for p in "${pids[@]}"; do wait "$p" || status=1; done
pids=()
[ "$status" -eq 0 ] || fail "a lane failed"
echo "PASS"
