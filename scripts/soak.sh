#!/usr/bin/env bash
# Soak run: the game on a private virtual X server, fed random keyboard and mouse input for
# SECONDS (default 600), must keep drawing, stay alive and keep its memory flat.
#
#   scripts/soak.sh [SECONDS]
#
# Environment: DRIFTMOOR_GAME (the program; default build/asan/driftmoor), SOAK_SEED (the
# random seed, printed at the start so a failing run can be repeated), SOAK_LOG (a folder to keep
# the logs in; default a temporary folder, removed after a passing run).
#
# Checks, each a reason to exit non-zero:
# - the game crashes, ends with a non-zero status or reports a sanitizer error;
# - its window stops changing: the picture must change at least once in every 20 seconds;
# - its memory grows: the mean resident size over the last window (a minute in a ten-minute run)
#   may exceed the mean over the first window after a 10-second warm-up by at most 10 % + 16 MiB.
#
# Random input never sends Escape (on the splash menu it quits) and never clicks in the bottom
# quarter of the window (the splash menu's lowest item, "Quit", takes every click there), but keys
# can still choose "Quit". A game that ends with status 0 that way is started again and the run
# goes on; the memory check then applies to every run of the game that lived long enough to have
# both windows. When no run has lived that long by the end, the soak goes on until one has (at
# most SECONDS more): a quit is never a failure.
set -uo pipefail
cd "$(dirname "$0")/.."

duration=${1:-600}
game=${DRIFTMOOR_GAME:-build/asan/driftmoor}
seed=${SOAK_SEED:-$(( $(date +%s) % 32768 ))}
warmup=10
stallLimit=20
# The memory windows: a minute, or a quarter of what follows the warm-up in short runs.
window=$(( (duration - warmup) / 4 ))
(( window > 60 )) && window=60
(( window < 5 )) && window=5

if [[ ! -x "$game" ]]; then
  echo "soak: $game is not built (cmake --build build/asan --target driftmoor)" >&2
  exit 2
fi
for tool in Xvfb xdotool xwd; do
  if ! command -v "$tool" > /dev/null; then
    echo "soak: $tool is not installed (scripts/setup.sh installs it)" >&2
    exit 2
  fi
done

logs=${SOAK_LOG:-$(mktemp -d /tmp/driftmoor_soak_XXXXXX)}
mkdir -p "$logs/home/.config"
game=$(realpath "$game")
echo "soak: ${duration} s of random input, seed $seed, logs in $logs"
RANDOM=$seed

serverPid=0
gamePid=0
cleanup() {
  (( gamePid > 0 )) && kill -KILL "$gamePid" 2> /dev/null
  (( serverPid > 0 )) && kill -TERM "$serverPid" 2> /dev/null
  wait 2> /dev/null
}
trap cleanup EXIT

# A server of our own: the display number is written once it accepts connections.
# -noreset: the server stays up between two runs of the game rather than resetting and refusing
# the next one's connection.
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp -noreset 3> "$logs/display" 2> /dev/null &
serverPid=$!
for _ in $(seq 100); do
  [[ -s "$logs/display" ]] && break
  sleep 0.1
done
if [[ ! -s "$logs/display" ]]; then
  echo "soak: Xvfb did not start" >&2
  exit 2
fi
export DISPLAY=":$(head -n 1 "$logs/display")"

# No audio device (the run stays silent), no leak report at exit (the GL driver keeps blocks),
# and a small quarantine so that freed memory is reused and the resident size means something.
printf 'pcm.default { type hw card 99 }\nctl.default { type hw card 99 }\n' > "$logs/no-audio.conf"
runs=0
window_id=""
startGame() {
  runs=$(( runs + 1 ))
  HOME="$logs/home" ALSA_CONFIG_PATH="$logs/no-audio.conf" JACK_NO_START_SERVER=1 \
    JACK_DEFAULT_SERVER=driftmoor-no-server \
    ASAN_OPTIONS="detect_leaks=0:quarantine_size_mb=16" \
    "$game" >> "$logs/stdout.txt" 2>> "$logs/stderr.txt" &
  gamePid=$!
  : > "$logs/rss$runs.txt"
  window_id=""
  for _ in $(seq 300); do
    window_id=$(xdotool search --onlyvisible --name '^Driftmoor$' 2> /dev/null | head -n 1)
    [[ -n "$window_id" ]] && break
    if ! kill -0 "$gamePid" 2> /dev/null; then break; fi
    sleep 0.2
  done
  if [[ -z "$window_id" ]]; then
    echo "soak: the game's window did not appear" >&2
    return 1
  fi
  xdotool windowfocus --sync "$window_id" 2> /dev/null
  runStart=$SECONDS
  # Into a game during the warm-up (start, first class, past the instructions), so that the first
  # memory window already holds what playing needs.
  sleep 2
  for _ in 1 2 3; do
    xdotool key Return 2> /dev/null
    sleep 0.5
  done
  return 0
}

fail() {
  echo "soak: FAILED: $*" >&2
  echo "soak: the game's errors:" >&2
  tail -n 20 "$logs/stderr.txt" >&2
  echo "soak: logs kept in $logs" >&2
  exit 1
}

keys=(Left Right Up Down Left Right Up Down a d w s space space x z c Return Return p Tab
      BackSpace F1 alt+Return 1 2 q e)
buttons=(1 1 1 3)
pressRandomKey() {
  local key=${keys[RANDOM % ${#keys[@]}]}
  if (( RANDOM % 3 == 0 )); then
    # Held for a while, as a player walks.
    xdotool keydown "$key" 2> /dev/null
    sleep "0.$(( RANDOM % 6 + 1 ))"
    xdotool keyup "$key" 2> /dev/null
  else
    xdotool key --delay 30 "$key" 2> /dev/null
  fi
}
moveOrClickMouse() {
  local y=$(( RANDOM % 720 ))
  xdotool mousemove --window "$window_id" $(( RANDOM % 1280 )) "$y" 2> /dev/null
  if (( RANDOM % 2 == 0 && y < 540 )); then
    xdotool click "${buttons[RANDOM % ${#buttons[@]}]}" 2> /dev/null
  fi
}

# Compares the memory windows of one run of the game; returns 1 when it grew.
checkMemory() {
  local file=$1 life=$2
  (( life < warmup + 2 * window )) && return 0
  awk -v warmup="$warmup" -v window="$window" -v life="$life" '
    $1 >= warmup && $1 < warmup + window { first += $2; firstCount++ }
    $1 >= life - window { last += $2; lastCount++ }
    END {
      if (firstCount == 0 || lastCount == 0) { exit 0 }
      first /= firstCount; last /= lastCount
      limit = first * 1.10 + 16384
      printf "soak: resident size %.1f MiB in the first window, %.1f MiB in the last (limit %.1f MiB)\n",
             first / 1024, last / 1024, limit / 1024
      exit (last > limit) ? 1 : 0
    }' "$file"
}
checked=0

startGame || fail "the game did not start"
end=$(( SECONDS + duration ))
lastEnd=$(( end + duration ))
lastPicture=""
lastChange=$SECONDS
nextLook=$SECONDS
longEnough=$(( warmup + 2 * window ))
# Until the end, and past it while no run of the game has lived long enough to be compared.
inTime() {
  (( SECONDS < end )) && return 0
  (( checked > 0 || SECONDS - runStart >= longEnough || SECONDS >= lastEnd )) && return 1
  if [[ -z "${saidLonger:-}" ]]; then
    echo "soak: no run of the game has lived ${longEnough} s yet; going on until one has" \
         "(at most $(( lastEnd - SECONDS )) s more)"
    saidLonger=1
  fi
  return 0
}
while inTime; do
  if ! kill -0 "$gamePid" 2> /dev/null; then
    wait "$gamePid"
    status=$?
    gamePid=0
    (( status != 0 )) && fail "the game ended with status $status"
    checkMemory "$logs/rss$runs.txt" $(( SECONDS - runStart )) || fail "memory grew"
    (( SECONDS - runStart >= longEnough )) && checked=$(( checked + 1 ))
    echo "soak: the game was quit from its menu after $(( SECONDS - runStart )) s; starting it again"
    startGame || fail "the game did not start again"
    lastChange=$SECONDS
    continue
  fi
  rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$gamePid/status" 2> /dev/null)
  [[ -n "$rss" ]] && echo "$(( SECONDS - runStart )) $rss" >> "$logs/rss$runs.txt"
  if (( SECONDS >= nextLook )); then
    picture=$(xwd -silent -id "$window_id" 2> /dev/null | md5sum | cut -d' ' -f1)
    if [[ -n "$picture" && "$picture" != "$lastPicture" ]]; then
      lastPicture=$picture
      lastChange=$SECONDS
    fi
    nextLook=$(( SECONDS + 2 ))
    (( SECONDS - lastChange > stallLimit )) && fail "the window has not changed for $stallLimit s"
  fi
  for _ in 1 2 3 4 5 6; do
    if (( RANDOM % 4 == 0 )); then moveOrClickMouse; else pressRandomKey; fi
  done
  grep -q -E 'AddressSanitizer|runtime error:|LeakSanitizer' "$logs/stderr.txt" &&
    fail "a sanitizer reported an error"
done

kill -0 "$gamePid" 2> /dev/null || fail "the game ended at the last moment"
checkMemory "$logs/rss$runs.txt" $(( SECONDS - runStart )) || fail "memory grew"
(( SECONDS - runStart >= longEnough )) && checked=$(( checked + 1 ))
(( checked == 0 )) && fail "no run of the game lasted long enough to compare its memory"
echo "soak: passed ($runs run(s) of the game, seed $seed)"
if [[ -z "${SOAK_LOG:-}" ]]; then
  rm -rf "$logs"
fi
exit 0
