#!/usr/bin/env bash
# scripts/setup.sh on a busy machine, with stand-ins for dpkg-query, dpkg, apt-get and sudo on
# PATH: a package whose triggers are pending counts as installed, and while another package
# manager holds the lock setup.sh waits (a bounded wait, said in words) and then goes on.
set -uo pipefail
setup="$(cd "$(dirname "$0")/../.." && pwd)/scripts/setup.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
failures=0
check() {
  if ! eval "$2"; then
    echo "FAILED: $1" >&2
    failures=$(( failures + 1 ))
  fi
}

# dpkg-query: every package has the status in $work/status, but the one named in $work/missing.
cat > "$work/bin/dpkg-query" <<STUB
#!/usr/bin/env bash
package=\${!#}
if [[ "\$package" == "\$(cat "$work/missing" 2>/dev/null)" ]]; then
  printf 'unknown ok not-installed'
else
  printf '%s' "\$(cat "$work/status")"
fi
STUB
# apt-get: fails for the lock while $work/held holds a number above 0, counting it down.
cat > "$work/bin/apt-get" <<STUB
#!/usr/bin/env bash
echo "apt-get \$*" >> "$work/calls"
held=\$(cat "$work/held" 2>/dev/null || echo 0)
if (( held > 0 )); then
  echo \$(( held - 1 )) > "$work/held"
  echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)" >&2
  exit 100
fi
exit 0
STUB
printf '#!/usr/bin/env bash\n[[ "$1" == --print-foreign-architectures ]] && echo arm64\nexit 0\n' \
  > "$work/bin/dpkg"
printf '#!/usr/bin/env bash\nexec "$@"\n' > "$work/bin/sudo"
chmod +x "$work/bin/"*
run() {
  PATH="$work/bin:$PATH" SETUP_LOCK_POLL=0.1 bash "$setup" > "$work/out" 2>&1
}

# Installed with its triggers still to run: nothing to install.
echo "install ok triggers-pending" > "$work/status"
: > "$work/calls"
run
check "triggers-pending is installed (status $?)" '[[ ! -s "$work/calls" ]]'
echo "install ok triggers-awaited" > "$work/status"
run
check "triggers-awaited is installed" '[[ ! -s "$work/calls" ]]'

# A missing package while another apt holds the lock for three tries: setup waits, says so
# once, and installs it.
echo "install ok installed" > "$work/status"
echo sox > "$work/missing"
echo 3 > "$work/held"
: > "$work/calls"
run
status=$?
check "setup goes on once the lock is free (status $status)" '(( status == 0 ))'
check "the wait is said once" \
  '(( $(grep -c "another package manager holds the package lock; waiting" "$work/out") == 1 ))'
check "apt-get tried again until it could" \
  '(( $(grep -c "^apt-get .* update" "$work/calls") == 4 )) && grep -q "install .*sox" "$work/calls"'

# A lock that is never let go: the wait ends, in words, with a failure.
echo 1000000 > "$work/held"
SETUP_LOCK_WAIT=1 PATH="$work/bin:$PATH" SETUP_LOCK_POLL=0.2 bash "$setup" > "$work/out" 2>&1
status=$?
check "a lock held for good fails (status $status)" '(( status != 0 ))'
check "the bounded wait names its limit" 'grep -q "still holds the package lock after 1 s" "$work/out"'

if (( failures > 0 )); then
  cat "$work/out" >&2
  exit 1
fi
echo "setup.sh waits for the package lock and counts pending triggers as installed"
