#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Lorvanta need.
# Does nothing when they are all present; as root it uses apt-get, otherwise it names
# the missing packages and stops.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkgconf
  qt6-base-dev libgl-dev
  libgtest-dev libgmock-dev libgmp-dev
  mawk valgrind strace
  xvfb xauth openbox xdotool x11-utils wmctrl imagemagick libxcb1-dev locales
  libsm-dev libice-dev
  fonts-ipafont-gothic
  librsvg2-bin desktop-file-utils appstream
  help2man scdoc groff-base man-db bash-completion libgtk-3-bin
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Lorvanta needs these Debian packages: ${missing[*]}" >&2
  echo "Install them as root: apt-get install ${missing[*]}" >&2
  exit 1
fi
echo "Installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q "${missing[@]}"
