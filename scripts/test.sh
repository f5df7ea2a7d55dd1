#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# into build/asan (warnings are errors) and runs every test; GL and window tests run on a virtual
# X server of their own (scripts/with-xvfb.sh). Then a one-minute soak run of the game
# (scripts/soak.sh), whatever the tests gave. Extra arguments go to ctest (for example: -R Atom)
# and leave the soak run out.
#
# Ends with a summary of every part and status 1 when any part failed.
set -uo pipefail
cd "$(dirname "$0")/.."

parts=()
results=()
failed=0
# record NAME STATUS: notes how a part ended.
record() {
  parts+=("$1")
  if [[ $2 -eq 0 ]]; then
    results+=("passed")
  else
    results+=("FAILED (status $2)")
    failed=1
  fi
}
skip() {
  parts+=("$1")
  results+=("not run: $2")
  failed=1
}

status=0
bash scripts/setup.sh || status=$?
record "setup" "$status"

status=0
if (( failed == 0 )); then
  cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDRIFTMOOR_SANITIZE=ON \
    -DDRIFTMOOR_WERROR=ON && cmake --build build/asan || status=$?
  record "build (build/asan)" "$status"
else
  skip "build (build/asan)" "setup failed"
fi

if (( failed == 0 )); then
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
  status=0
  bash scripts/with-xvfb.sh ctest --test-dir build/asan --output-on-failure -j 2 "$@" ||
    status=$?
  record "tests (ctest)" "$status"
  # A filtered run (extra arguments) is about those tests only.
  if [[ $# -eq 0 ]]; then
    status=0
    bash scripts/soak.sh 60 || status=$?
    record "soak (scripts/soak.sh 60)" "$status"
  fi
else
  skip "tests (ctest)" "the build failed"
fi

echo
echo "== scripts/test.sh summary"
for index in "${!parts[@]}"; do
  printf '   %-28s %s\n' "${parts[$index]}" "${results[$index]}"
done
if (( failed != 0 )); then
  echo "scripts/test.sh: FAILED" >&2
  exit 1
fi
echo "scripts/test.sh: all parts passed"
