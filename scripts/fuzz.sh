#!/bin/sh
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer) and
# runs one target, or every target in turn, for the given number of seconds each, or until it has
# run the given number of inputs, whichever comes first.
#
#   scripts/fuzz.sh TARGET|all [SECONDS] [RUNS]   e.g. scripts/fuzz.sh VorbisDecode 600
#                                                      scripts/fuzz.sh all 1800 10000000
#   FUZZ_JOBS=2 scripts/fuzz.sh ...               runs that many fuzzing processes side by side
#
# AddressSanitizer keeps a small quarantine of freed memory (16 MiB) and does not fill new
# allocations: the checks stay the same, and the decoders' many short-lived buffers cost far less.
# Inputs that take long to run are mutated less often than quick ones (a sound header that claims
# hundreds of channels takes a hundred times longer to decode), so the same time tries more inputs.
#
# Each target starts from its seed corpus in fuzz/corpus/TARGET and keeps what it discovers in
# build/fuzz/corpus/TARGET; crashes are written to build/fuzz/findings/TARGET and the run's logs
# to build/fuzz/logs/TARGET.N.log. Ends with status 1 when any target found a fault.
set -eu
cd "$(dirname "$0")/.."

if [ $# -lt 1 ]; then
    echo "usage: $0 TARGET|all [SECONDS] [RUNS]" >&2
    exit 2
fi
which=$1
seconds=${2:-60}
runs=${3:--1}
build=$PWD/build/fuzz

if [ "$which" = all ]; then
    targets=$(for source in fuzz/*.cpp; do basename "$source" .cpp; done)
else
    if [ ! -f "fuzz/$which.cpp" ]; then
        echo "No fuzz target $which (one of: $(cd fuzz && ls *.cpp | sed 's/\.cpp$//' | tr '\n' ' '))" >&2
        exit 2
    fi
    targets=$which
fi

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DDRIFTMOOR_FUZZ=ON -DDRIFTMOOR_WERROR=ON -DDRIFTMOOR_TESTS=OFF \
    -DDRIFTMOOR_BENCH=OFF >/dev/null
cmake --build "$build" -j2 $(for target in $targets; do printf ' --target fuzz_%s' "$target"; done)

failed=0
for target in $targets; do
    corpus=$build/corpus/$target
    findings=$build/findings/$target
    mkdir -p "$corpus" "$findings" "$build/logs"
    seeds=$PWD/fuzz/corpus/$target
    [ -d "$seeds" ] || seeds=
    echo "== $target: $seconds s"
    # The code under test warns about every broken input on standard error, which would grow the
    # log by gigabytes; -close_fd_mask=3 discards the target's own output while libFuzzer's lines
    # and every sanitizer report still reach the log. Run the target by hand on a finding to see
    # its messages.
    # One process, or FUZZ_JOBS processes side by side sharing the corpus, each with its share of
    # the runs and a log of its own.
    jobs=${FUZZ_JOBS:-1}
    share=$runs
    if [ "$runs" -gt 0 ]; then
        share=$(((runs + jobs - 1) / jobs))
    fi
    rm -f "$build/logs/$target".*.log
    job=1
    while [ "$job" -le "$jobs" ]; do
        {
            if LSAN_OPTIONS="suppressions=$PWD/fuzz/leaks.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
                ASAN_OPTIONS="quarantine_size_mb=16:max_malloc_fill_size=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}" \
                "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -runs="$share" -timeout=10 \
                -entropic_scale_per_exec_time=1 \
                -rss_limit_mb=2048 -close_fd_mask=3 -print_final_stats=1 \
                -artifact_prefix="$findings/" "$corpus" $seeds 2>&1; then
                echo "exit status 0"
            else
                echo "exit status $?"
            fi
        } >"$build/logs/$target.$job.log" 2>&1 &
        job=$((job + 1))
    done
    wait
    executions=0
    for log in "$build/logs/$target".*.log; do
        status=$(sed -n 's/^exit status //p' "$log")
        if [ "$status" != 0 ]; then
            echo "   FAULT: see $log and $findings/" >&2
            failed=1
        fi
        count=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
        executions=$((executions + ${count:-0}))
    done
    echo "   executions: $executions"
done
exit $failed
