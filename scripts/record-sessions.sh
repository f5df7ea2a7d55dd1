#!/usr/bin/env bash
# Records the class sessions of tests/fixtures/sessions again with the autopilot: for every class
# its session, the line its replay must print (NAME.expected.json) and its run record
# (NAME.record.json). The five classes play side by side. Run it after a change to the dungeon or
# to the simulation, then commit the fixtures that changed in a commit of their own.
#
#   scripts/record-sessions.sh
#
# The autopilot is built first, without window, GL or audio and optimised, in
# build/record-sessions (through ccache); DRIFTMOOR_AUTOPILOT names another program to use
# instead. A class that does not win leaves every fixture as it was and the script exits with
# status 1, printing the end of that class's output. Otherwise the fixtures are replaced and the
# script lists the files that changed; a record that differs only in its date is kept as it was.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
fixtures=tests/fixtures/sessions
classes=(berserker ranger spy duelist speedster)

autopilot=${DRIFTMOOR_AUTOPILOT:-}
if [ -z "$autopilot" ]; then
    build=build/record-sessions
    if [ ! -f "$build/CMakeCache.txt" ]; then
        cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDRIFTMOOR_HEADLESS_TOOLS=ON \
            > /dev/null
    fi
    echo "Building the autopilot in $build"
    cmake --build "$build" --target driftmoor-autopilot > "$build/record-sessions.log" 2>&1 || {
        cat "$build/record-sessions.log" >&2
        exit 1
    }
    autopilot=$build/tools/driftmoor-autopilot
fi

scratch=$(mktemp -d /tmp/driftmoor_sessions_XXXXXX)
trap 'rm -rf "$scratch"' EXIT

echo "Recording ${classes[*]} side by side"
pids=()
for index in "${!classes[@]}"; do
    "$autopilot" --resources "$root/Resources" --output "$scratch" --class "$index" \
        > "$scratch/${classes[$index]}.log" 2>&1 &
    pids+=($!)
done
failed=0
for index in "${!classes[@]}"; do
    name=${classes[$index]}
    if wait "${pids[$index]}"; then
        tail -n 1 "$scratch/$name.log"
    else
        echo "Error: the $name did not win; the end of its output:" >&2
        tail -n 20 "$scratch/$name.log" >&2
        failed=1
    fi
done
if [ $failed -ne 0 ]; then
    echo "No fixture was changed." >&2
    exit 1
fi

# The same as the committed file, leaving out a record's date.
unchanged() {
    local new=$1 old=$2
    [ -f "$old" ] || return 1
    case "$new" in
        *.record.json)
            cmp -s <(grep -v '^[[:space:]]*"date":' "$new") <(grep -v '^[[:space:]]*"date":' "$old")
            ;;
        *) cmp -s "$new" "$old" ;;
    esac
}

changed=()
for name in "${classes[@]}"; do
    for file in "$name.session" "$name.expected.json" "$name.record.json"; do
        if ! unchanged "$scratch/$file" "$fixtures/$file"; then
            cp "$scratch/$file" "$fixtures/$file"
            changed+=("$fixtures/$file")
        fi
    done
done
if [ ${#changed[@]} -eq 0 ]; then
    echo "No fixture changed."
else
    echo "Changed:"
    printf '  %s\n' "${changed[@]}"
fi
