#!/usr/bin/env bash
# Runs every benchmark program of the sanitizer build once, each as short as it allows and on a
# virtual X server of its own, so that a fault in a benchmark's set-up or teardown (a crash at
# exit, a use after free, a leak) fails here rather than hiding in figures nobody reads. CI runs
# it after the tests; the figures of a sanitizer build mean nothing and are not shown.
#
#   scripts/asan-benchmarks.sh [BUILD]      (default build/asan, built by scripts/test.sh)
#
# Prints one line per program and ends with status 1 when any program failed; the output of a
# failed one follows its line.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/asan}

shopt -s nullglob
programs=("$build"/bench/bench_*)
if [[ ${#programs[@]} -eq 0 ]]; then
  echo "asan-benchmarks: no benchmark programs in $build/bench (build it first)" >&2
  exit 2
fi
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0:use_tls=0"
export UBSAN_OPTIONS="print_stacktrace=1"
# As in the tests: the software GL driver draws on the calling thread and keeps no shader cache,
# so that LeakSanitizer's exit scan does not meet its threads (tests/graphics/OffscreenSurface.cpp).
export LP_NUM_THREADS=0 MESA_SHADER_CACHE_DISABLE=true
scratch=$(mktemp -d /tmp/driftmoor_benchmarks_XXXXXX)
trap 'rm -rf "$scratch"' EXIT
failed=0
for program in "${programs[@]}"; do
  name=$(basename "$program")
  log=$scratch/$name.log
  start=$(date +%s)
  status=0
  # A home of its own: the game's preferences are neither read nor written.
  mkdir -p "$scratch/home-$name"
  HOME="$scratch/home-$name" XDG_CONFIG_HOME="" \
    bash scripts/with-xvfb.sh "$program" --benchmark_min_time=0.01 > "$log" 2>&1 || status=$?
  seconds=$(( $(date +%s) - start ))
  # A sanitizer's report or a benchmark's error fails the program even when it ended with 0.
  if [[ $status -eq 0 ]] && grep -qE '^==[0-9]+==ERROR|runtime error:|ERROR OCCURRED' "$log"; then
    status=1
  fi
  if [[ $status -eq 0 ]]; then
    echo "   $name: passed (${seconds} s)"
  else
    echo "   $name: FAILED (status $status, ${seconds} s)"
    sed 's/^/      /' "$log"
    failed=1
  fi
done
exit "$failed"
