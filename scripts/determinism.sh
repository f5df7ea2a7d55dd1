#!/usr/bin/env bash
# Replays every recorded session with the headless replay tool built in several configurations and
# checks that they all end in exactly the same state: steps, outcome and state hash.
#
#   gcc-O2          GCC, -O2
#   gcc-O0          GCC, -O0
#   clang-O2        Clang, -O2
#   clang-sanitize  Clang, -O1 with AddressSanitizer and UndefinedBehaviorSanitizer
#   aarch64-O2      GCC for 64-bit ARM (g++-aarch64-linux-gnu), -O2, static, run by qemu-aarch64
#
# Each configuration builds only the replay tool, without window, GL or audio, in
# build/determinism/NAME (through ccache). Prints a table of the state hashes, session by session.
# At the first session whose lines differ it replays that session again with --trace 1
# --trace-objects in both configurations, prints the first step whose state differs and exits with
# status 1.
#
#   scripts/determinism.sh                    every configuration
#   scripts/determinism.sh gcc-O2 aarch64-O2  only these (the first is the reference)
#   DETERMINISM_JOBS=1 scripts/determinism.sh compile with one job (CI, beside the tests)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

all_configurations=(gcc-O2 gcc-O0 clang-O2 clang-sanitize aarch64-O2)
if [ $# -gt 0 ]; then
    configurations=("$@")
else
    configurations=("${all_configurations[@]}")
fi

# The cmake arguments of one configuration.
configure_arguments() {
    case "$1" in
        # The flags of the default build (-O2 -g), so ccache reuses its objects.
        gcc-O2) echo "-DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++" \
            "-DCMAKE_BUILD_TYPE=RelWithDebInfo" ;;
        gcc-O0) echo "-DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=Debug" \
            "-DCMAKE_CXX_FLAGS_DEBUG=-O0" ;;
        clang-O2) echo "-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++" \
            "-DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O2" ;;
        clang-sanitize) echo "-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++" \
            "-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O1 -DDRIFTMOOR_SANITIZE=ON" ;;
        aarch64-O2) echo "-DCMAKE_TOOLCHAIN_FILE=$root/cmake/aarch64-linux-gnu.cmake" \
            "-DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O2 -DDRIFTMOOR_STATIC=ON" ;;
        *) return 1 ;;
    esac
}

# How a configuration's tool is started.
runner() {
    case "$1" in
        aarch64-*) echo "qemu-aarch64" ;;
        *) echo "" ;;
    esac
}

for configuration in "${configurations[@]}"; do
    if ! configure_arguments "$configuration" > /dev/null; then
        echo "Error: unknown configuration $configuration (known: ${all_configurations[*]})" >&2
        exit 2
    fi
done

jobs=()
if [ -n "${DETERMINISM_JOBS:-}" ]; then
    jobs=(-j "$DETERMINISM_JOBS")
fi
mkdir -p build/determinism
for configuration in "${configurations[@]}"; do
    directory="build/determinism/$configuration"
    echo "Building the replay tool: $configuration"
    # shellcheck disable=SC2046 # the arguments are split on purpose
    if ! cmake -S . -B "$directory" -G Ninja -DDRIFTMOOR_HEADLESS_TOOLS=ON -DDRIFTMOOR_WERROR=ON \
        $(configure_arguments "$configuration") > "$directory.configure.log" 2>&1; then
        cat "$directory.configure.log" >&2
        echo "Error: configuring $configuration failed" >&2
        exit 1
    fi
    if ! cmake --build "$directory" --target driftmoor-replay "${jobs[@]}" \
        > "$directory.build.log" 2>&1; then
        tail -n 40 "$directory.build.log" >&2
        echo "Error: building $configuration failed" >&2
        exit 1
    fi
done

# One replay: the tool's JSON line, or its trace with "trace".
replay() {
    local configuration=$1 session=$2
    shift 2
    # The sanitizers must not stop for the leak check of a tool that ends on purpose.
    ASAN_OPTIONS=detect_leaks=0 $(runner "$configuration") \
        "build/determinism/$configuration/tools/driftmoor-replay" --resources Resources "$@" \
        "$session"
}

# A field of the JSON line.
field() {
    sed -n "s/.*\"$1\": *\"\{0,1\}\([^\",}]*\).*/\1/p" <<< "$2"
}

sessions=(tests/fixtures/sessions/*.session)
printf '%-10s %-9s %6s' session outcome steps
for configuration in "${configurations[@]}"; do
    printf ' %-16s' "$configuration"
done
printf '\n'

for session in "${sessions[@]}"; do
    name=$(basename "$session" .session)
    lines=()
    for configuration in "${configurations[@]}"; do
        lines+=("$(replay "$configuration" "$session")")
    done
    reference=${lines[0]}
    printf '%-10s %-9s %6s' "$name" "$(field outcome "$reference")" "$(field steps "$reference")"
    for line in "${lines[@]}"; do
        printf ' %-16s' "$(field state_hash "$line")"
    done
    printf '\n'

    for index in "${!configurations[@]}"; do
        if [ "${lines[$index]}" == "$reference" ]; then
            continue
        fi
        first=${configurations[0]}
        other=${configurations[$index]}
        echo
        echo "Error: $name replays differently in $first and $other:"
        echo "  $first: $reference"
        echo "  $other: ${lines[$index]}"
        trace_first=$(mktemp)
        trace_other=$(mktemp)
        replay "$first" "$session" --trace 1 --trace-objects > "$trace_first"
        replay "$other" "$session" --trace 1 --trace-objects > "$trace_other"
        # cmp ends with status 1 on a difference, which is what is looked for.
        step=$( (cmp "$trace_first" "$trace_other" 2> /dev/null || true) |
            sed -n 's/.* line \([0-9]*\)$/\1/p')
        if [ -n "$step" ]; then
            echo "  first differing step (--trace 1 --trace-objects: step, state hash, room, and"
            echo "  type:hash of each object in the room):"
            echo "  $first: $(sed -n "${step}p" "$trace_first")"
            echo "  $other: $(sed -n "${step}p" "$trace_other")"
        else
            echo "  every step's state agrees; only the end differs"
        fi
        rm -f "$trace_first" "$trace_other"
        exit 1
    done
done
echo "Every session replays to the same state in ${configurations[*]}."
