#!/usr/bin/env bash
# Builds Lorvanta (release) and starts it on the user's display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release
cmake --build --preset release
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set); run it in a virtual one with: xvfb-run -a build/release/src/app/lorvanta" >&2
  exit 1
fi
exec build/release/src/app/lorvanta
