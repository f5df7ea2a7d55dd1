#!/usr/bin/env bash
# Installs what is missing, builds the game into build/ and starts it from the repository root
# (the game reads its content from ./Resources). Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRIFTMOOR_TESTS=OFF
cmake --build build --target driftmoor
exec ./build/driftmoor "$@"
