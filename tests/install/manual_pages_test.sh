#!/usr/bin/env bash
# The installed manual pages as man shows them:
#   manual_pages_test.sh PREFIX
# Both pages render through man -l with no warning of groff -ww, and lorvanta-ref(1),
# made from the help, names every command and every option of every command's help.
set -euo pipefail
prefix=$1
man1=$prefix/share/man/man1
fail() { echo "FAIL: $*" >&2; exit 1; }

for page in lorvanta lorvanta-ref; do
  warnings=$(MANWIDTH=80 man --warnings=w -l "$man1/$page.1" 2>&1 >/dev/null) || fail "man -l $page.1"
  [ -z "$warnings" ] || fail "man -l $page.1 warns: $warnings"
  warnings=$(groff -k -t -man -Tutf8 -ww -z "$man1/$page.1" 2>&1) || fail "groff $page.1"
  [ -z "$warnings" ] || fail "groff -ww -z $page.1 warns: $warnings"
  title=$(MANWIDTH=80 man -l "$man1/$page.1" 2>/dev/null | sed -n '/^NAME$/{n;p;q}')
  [[ $title == "       $page - "* ]] || fail "$page.1 is named '$title'"
done

rendered=$(MANWIDTH=200 man -l "$man1/lorvanta-ref.1" 2>/dev/null | sed 's/\x08.//g')
program=$prefix/bin/lorvanta-ref
for command in $("$program" --help | awk '/^(Usage:|  or:) / && $3 ~ /^[a-z]+$/ { print $3 }' | sort -u); do
  grep -q "lorvanta-ref $command" <<<"$rendered" || fail "lorvanta-ref.1 lacks the command $command"
  for option in $("$program" "$command" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
    grep -q -- "$option" <<<"$rendered" || fail "lorvanta-ref.1 lacks $command's option $option"
  done
done
for section in 'DATA SET FORMATS' 'SOURCES OF THE RATIOS' ENVIRONMENT EXAMPLES 'SEE ALSO'; do
  grep -q "^$section\$" <<<"$rendered" || fail "lorvanta-ref.1 has no section $section"
done
grep -q 'Exit status:' <<<"$rendered" || fail "lorvanta-ref.1 does not give the exit status"
echo PASS
