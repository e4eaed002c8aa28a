#!/usr/bin/env bash
# Runs a program from a copy in a new folder of its own, so that the settings file it
# keeps beside its executable is made there and never beside the build's binary; the
# folder goes afterwards. Run as root, the copy runs as the user nobody, for whom
# permission bits count.
#
#   tests/settings/run-copied.sh PROGRAM [ARG...]
#
# The program's exit status is the script's.
set -euo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 PROGRAM [ARG...]" >&2
  exit 2
fi
program=$1
shift

work=$(mktemp -d)
trap 'chmod -R u+rwX "$work"; rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/runtime"
copy="$work/bin/$(basename "$program")"
cp "$program" "$copy"
chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
# Another current folder than the executable's: the settings file must not follow it.
cd "$work"

if [ "$(id -u)" -eq 0 ]; then
  chown -R nobody:nogroup "$work"
  set +e
  HOME="$work" setpriv --reuid=nobody --regid=nogroup --clear-groups "$copy" "$@"
  status=$?
else
  set +e
  "$copy" "$@"
  status=$?
fi
set -e
exit "$status"
