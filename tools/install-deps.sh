#!/usr/bin/env bash
# Installs every Debian package Zelk needs to build, run and test. Safe to run again.
set -euo pipefail
PKGS=(
  build-essential cmake ninja-build ccache pkg-config clang lld
  qt6-base-dev qt6-svg-dev qt6-qpa-plugins libgl-dev
  libfreetype-dev libfreeimage-dev libpotrace-dev zlib1g-dev libpugixml-dev librsvg2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  opentype-sanitizer libharfbuzz-bin fonttools python3-fonttools python3-numpy python3-scipy freetype2-demos librsvg2-bin
  unicode-data xvfb xauth
  openbox xdotool imagemagick x11-utils x11-xserver-utils stress-ng poppler-utils python3-xlib python3-pil
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
