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

# A package counts as installed once it is configured, or unpacked and configured with only its
# triggers still to run ("triggers-pending", "triggers-awaited"): another apt run that is busy
# right now will run them.
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null |
      grep -q -E '^install ok (installed|triggers-pending|triggers-awaited)$'; then
    missing+=("$p")
  fi
done

# How long to wait for another package manager (an unattended upgrade, a second setup.sh) to
# let go of the package lock, in seconds.
# SETUP_LOCK_POLL is the pause between two tries.
lockWait=${SETUP_LOCK_WAIT:-600}

# Runs a package command (apt-get, dpkg); while another program holds the package lock, waits
# for it (at most lockWait seconds in all) and tries again, saying so once.
withPackageLock() {
  local deadline=$(( SECONDS + lockWait )) said=0 status log
  log=$(mktemp)
  while true; do
    set +e
    "$@" 2>&1 | tee "$log"
    status=${PIPESTATUS[0]}
    set -e
    if (( status == 0 )); then
      rm -f "$log"
      return 0
    fi
    if ! grep -q -E 'Could not get lock|Unable to lock|Unable to acquire the dpkg frontend lock|lock was locked by another process|database is locked' "$log"; then
      rm -f "$log"
      return "$status"
    fi
    if (( SECONDS >= deadline )); then
      rm -f "$log"
      echo "setup: another package manager still holds the package lock after ${lockWait} s;" \
           "let it finish (or set SETUP_LOCK_WAIT) and run this again" >&2
      return "$status"
    fi
    if (( said == 0 )); then
      echo "setup: another package manager holds the package lock; waiting for it" \
           "(at most ${lockWait} s)"
      said=1
    fi
    sleep "${SETUP_LOCK_POLL:-5}"
  done
}

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  # The ARM build of the replay tool (scripts/determinism.sh) links the arm64 builds of its
  # libraries, which Debian installs beside the native ones.
  if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    withPackageLock $SUDO dpkg --add-architecture arm64
  fi
  withPackageLock $SUDO apt-get -o DPkg::Lock::Timeout=5 update -q
  withPackageLock $SUDO apt-get -o DPkg::Lock::Timeout=5 install -y -q --no-install-recommends \
    "${missing[@]}"
fi
