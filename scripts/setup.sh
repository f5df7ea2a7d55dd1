#!/usr/bin/env bash
# Installs every Debian package Driftmoor needs to build, run and test.
# Packages already present are skipped, so a second run needs no network.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ccache
  clang clang-format libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libpng-dev zlib1g-dev libogg-dev libvorbis-dev
  portaudio19-dev libasound2-dev
  libglew-dev libgtk-3-dev libx11-dev libxi-dev libxtst-dev libxdamage-dev
  libgl1-mesa-dev libglu1-mesa-dev libgl1-mesa-dri mesa-utils
  xvfb xauth x11-xserver-utils x11-apps xdotool
  libfreetype-dev fonts-dejavu-core
  desktop-file-utils appstream man-db dpkg-dev lintian file
  sox  # soxi: reading an exported audio.wav by hand
  g++-aarch64-linux-gnu qemu-user libpng-dev:arm64 zlib1g-dev:arm64
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  # The ARM build of the replay tool (scripts/determinism.sh) links the arm64 builds of its
  # libraries, which Debian installs beside the native ones.
  if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    $SUDO dpkg --add-architecture arm64
  fi
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
