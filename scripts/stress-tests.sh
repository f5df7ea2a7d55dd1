#!/usr/bin/env bash
# Runs the whole test suite N times in a row (default 10) on a machine whose cores are all kept
# busy: beside the suite run as many CPU-bound processes as there are cores. A test that fails
# only when it is starved of processor time, or only now and then, shows up here.
#
#   scripts/stress-tests.sh [N]
#
# Builds the sanitizer build first as scripts/test.sh does, then prints each run's result (with
# the tests that failed) and ends with "N passed, N failed" and status 1 when any run failed.
# Each run's ctest output is kept in build/stress/run-I.log.
set -uo pipefail
cd "$(dirname "$0")/.."

runs=${1:-10}
if ! [[ $runs =~ ^[1-9][0-9]*$ ]]; then
  echo "Usage: scripts/stress-tests.sh [N]" >&2
  exit 2
fi

bash scripts/setup.sh || exit 1
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDRIFTMOOR_SANITIZE=ON \
  -DDRIFTMOOR_WERROR=ON > /dev/null || exit 1
cmake --build build/asan || exit 1
mkdir -p build/stress

burners=()
stopBurners() {
  for pid in "${burners[@]}"; do
    kill "$pid" 2> /dev/null
  done
  for pid in "${burners[@]}"; do
    wait "$pid" 2> /dev/null
  done
  burners=()
}
trap stopBurners EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
cores=$(nproc)
for _ in $(seq "$cores"); do
  bash -c 'while :; do :; done' &
  burners+=("$!")
done
echo "stress: $runs runs of the suite beside $cores busy processes"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
passed=0
failed=0
for run in $(seq "$runs"); do
  log=build/stress/run-$run.log
  start=$(date +%s)
  status=0
  bash scripts/with-xvfb.sh ctest --test-dir build/asan --output-on-failure -j 2 > "$log" 2>&1 ||
    status=$?
  seconds=$(( $(date +%s) - start ))
  summary=$(grep -E '^[0-9]+% tests passed' "$log" | tail -n 1)
  if [[ $status -eq 0 ]]; then
    passed=$(( passed + 1 ))
    echo "run $run/$runs: passed in ${seconds} s: ${summary:-?}"
  else
    failed=$(( failed + 1 ))
    echo "run $run/$runs: FAILED (status $status) in ${seconds} s: ${summary:-no summary}"
    # The failed tests, as ctest lists them at the end.
    sed -n '/^The following tests FAILED:/,$p' "$log" | tail -n +2 | sed 's/^/    /'
    echo "    log: $log"
  fi
done
echo "stress: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
