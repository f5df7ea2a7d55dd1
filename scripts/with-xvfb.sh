#!/usr/bin/env bash
# Runs a command on a virtual X server of its own, started for it and stopped after it:
#
#   scripts/with-xvfb.sh COMMAND [ARGUMENTS...]
#
# The server picks a free display number itself (-displayfd) and tells it once it accepts
# connections, so runs side by side on one machine never share or fight over a display, and the
# command never starts before its server is ready. XVFB_SCREEN sets the screen (default
# 1920x1080x24). The command's status is this script's status; 2 when no server could start.
set -uo pipefail

if [[ $# -eq 0 ]]; then
  echo "Usage: with-xvfb.sh COMMAND [ARGUMENTS...]" >&2
  exit 2
fi
if ! command -v Xvfb > /dev/null; then
  echo "with-xvfb: Xvfb is not installed (scripts/setup.sh installs it)" >&2
  exit 2
fi

scratch=$(mktemp -d /tmp/driftmoor_xvfb_XXXXXX)
serverPid=0
cleanup() {
  if (( serverPid > 0 )); then
    kill -TERM "$serverPid" 2> /dev/null
    wait "$serverPid" 2> /dev/null
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The server writes its number into the pipe when it is ready; reading blocks until then, and
# ends empty if the server dies first. -noreset: by default an X server resets itself whenever
# its last client leaves, and refuses the connections that come meanwhile; test programs that
# start and end one after another would then now and then find no display.
mkfifo "$scratch/display"
Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1920x1080x24}" +extension GLX -nolisten tcp -noreset \
  3> "$scratch/display" 2> "$scratch/server.log" < /dev/null &
serverPid=$!
number=""
read -r number < "$scratch/display"
if [[ -z "$number" ]]; then
  echo "with-xvfb: Xvfb did not start: $(tail -n 3 "$scratch/server.log")" >&2
  exit 2
fi

DISPLAY=":$number" "$@"
