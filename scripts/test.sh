#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# into build/asan and runs every test; GL and window tests run on a virtual X server (Xvfb). Then
# a one-minute soak run of the game (scripts/soak.sh). Extra arguments go to ctest (for example:
# -R Atom) and leave the soak run out.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDRIFTMOOR_SANITIZE=ON
cmake --build build/asan
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
xvfb-run -a -s "-screen 0 1920x1080x24 +extension GLX" \
  ctest --test-dir build/asan --output-on-failure -j 2 "$@"
# A filtered run (extra arguments) is about those tests only.
if [ $# -eq 0 ]; then
  bash scripts/soak.sh 60
fi
