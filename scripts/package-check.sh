#!/usr/bin/env bash
# Checks Driftmoor as a user installs it:
# - the desktop entry, the AppStream metadata and the manual pages pass their validators, and
#   agree with each other and with the project's version;
# - an install into a temporary prefix, started from another folder under Xvfb, reaches its
#   splash menu, and its replay tool replays a recorded session;
# - the Debian package builds, installs into a throwaway root, runs from there, and lintian finds
#   neither errors nor warnings in it (its other notes are listed).
#
#   scripts/package-check.sh           build, then check
#   scripts/package-check.sh build     only build the release programs and the package
#   scripts/package-check.sh check     only check what the build step made
#
# The release build for this lives in build/package (no tests, no benchmarks). It is configured
# as a distribution would build the package: warnings are not errors there.
set -euo pipefail
cd "$(dirname "$0")/.."
source=$PWD
build=build/package
step=${1:-all}

if [ "$step" != check ]; then
  cmake -S . -B "$build" -G Ninja -DDRIFTMOOR_TESTS=OFF -DDRIFTMOOR_BENCH=OFF \
    -DDRIFTMOOR_WERROR=OFF >/dev/null
  cmake --build "$build"
  (cd "$build" && cpack -G DEB >/dev/null)
fi
if [ "$step" = build ]; then
  exit 0
fi

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb=$build/driftmoor_${version}_amd64.deb
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "package check: $*" >&2
  exit 1
}
xvfb=(bash "$source/scripts/with-xvfb.sh")
# The installed programs run from a folder without content, with a home of their own so that
# the user's preferences are neither read nor written.
mkdir -p "$scratch/elsewhere" "$scratch/home"
elsewhere() {
  (cd "$scratch/elsewhere" && env -u DRIFTMOOR_DATA HOME="$scratch/home" "$@")
}

appstreamId=$(sed -n 's/^  <id>\(.*\)<\/id>$/\1/p' "$build"/dist/*.metainfo.xml)
metainfo=$build/dist/$appstreamId.metainfo.xml
[ -f "$metainfo" ] || fail "the build made no $metainfo"

echo "== Desktop entry, AppStream metadata, manual pages"
desktop-file-validate dist/driftmoor.desktop
# Not even an informational note or a pedantic one.
validation=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) ||
  fail "appstreamcli: $validation"
grep -qE '^[EWIP]: ' <<<"$validation" && fail "appstreamcli has notes: $validation"
for page in dist/*.6; do
  warnings=$(man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$page: $warnings"
done
grep -qx 'StartupWMClass=Driftmoor' dist/driftmoor.desktop || fail "StartupWMClass is not Driftmoor"
grep -qx 'Categories=Game;ActionGame;' dist/driftmoor.desktop || fail "Categories"
# The newest release named in the changelog and in the metadata is the project's version.
head -n 1 dist/changelog.in | grep -q "^driftmoor ($version) " ||
  fail "dist/changelog does not start with version $version"
newest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n 1)
[ "$newest" = "<release version=\"$version\"" ] || fail "metainfo's newest release is not $version"
# Every screenshot the metadata shows is one of docs/.
screenshots=$(grep -o '<image>[^<]*</image>' "$metainfo" | sed 's#</\?image>##g; s#.*/##')
[ -n "$screenshots" ] || fail "no screenshots in the metadata"
for picture in $screenshots; do
  [ -f "docs/$picture" ] || fail "the metadata shows $picture, which is not in docs/"
done

# Checks an install below $1 (the prefix, such as /usr) with its programs in the folder $2 below
# it: its files, its programs' answers, the game reaching its splash menu and the replay tool
# replaying a session, all from another folder.
check_install() {
  local prefix=$1 bin=$1/$2
  for file in "$2/driftmoor" "$2/driftmoor-replay" "$2/driftmoor-autopilot" \
      share/driftmoor/Resources/dungeons/dungeon0/dungeon0.json \
      share/applications/driftmoor.desktop "share/metainfo/$appstreamId.metainfo.xml" \
      share/man/man6/driftmoor.6.gz share/man/man6/driftmoor-replay.6.gz \
      share/man/man6/driftmoor-autopilot.6.gz share/doc/driftmoor/copyright; do
    [ -e "$prefix/$file" ] || fail "$prefix/$file is missing"
  done
  for size in 16 32 48 64 128 256; do
    local icon=$prefix/share/icons/hicolor/${size}x${size}/apps/driftmoor.png
    file "$icon" | grep -q "PNG image data, $size x $size," || fail "$icon is not a $size px PNG"
  done
  for program in driftmoor driftmoor-replay driftmoor-autopilot; do
    [ "$(elsewhere "$bin/$program" --version)" = "$program $version" ] ||
      fail "$program --version"
    elsewhere "$bin/$program" --help | grep -q "^Usage: $program" || fail "$program --help"
  done

  local output
  output=$(DRIFTMOOR_EXIT_AFTER_FIRST_FRAME=1 elsewhere "${xvfb[@]}" "$bin/driftmoor" 2>&1) ||
    fail "the installed game failed: $output"
  grep -q '^First frame drawn at' <<<"$output" || fail "the installed game drew nothing: $output"

  elsewhere "$bin/driftmoor-replay" --check "$source/tests/fixtures/sessions/ranger.session" \
    >/dev/null || fail "the installed replay tool did not replay the ranger's session"
  echo "   $prefix: files, --help, --version, splash menu and replay all right"
}

echo "== Install into a temporary prefix"
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
check_install "$prefix" bin

echo "== Debian package $deb"
[ -f "$deb" ] || fail "$deb was not built"
depends=$(dpkg-deb --field "$deb" Depends)
echo "   Depends: $depends"
grep -q 'libc6' <<<"$depends" || fail "the package's dependencies were not worked out"
# apt can satisfy them (here they are installed already, as the build needs them).
apt-get install --simulate --no-install-recommends "./$deb" >"$scratch/apt.log" 2>&1 ||
  fail "apt cannot install the package: $(cat "$scratch/apt.log")"
root=$scratch/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/log"
touch "$root/var/lib/dpkg/status"
# The throwaway root has no other packages, so their absence is not held against this one.
dpkg --root="$root" --force-depends --force-script-chrootless -i "$deb" >"$scratch/dpkg.log" 2>&1 ||
  fail "dpkg could not install the package: $(cat "$scratch/dpkg.log")"
dpkg --root="$root" -s driftmoor | grep -q '^Status: install ok installed' ||
  fail "dpkg did not install the package"
# Debian keeps the programs of games in /usr/games.
check_install "$root/usr" games

echo "== lintian"
lintian_output=$(lintian --fail-on none --tag-display-limit 0 "$deb" 2>&1 |
  grep -v '^running with root privileges is not recommended!$' || true)
if grep -qE '^[EW]: ' <<<"$lintian_output"; then
  echo "$lintian_output" >&2
  fail "lintian found errors or warnings"
fi
if [ -n "$lintian_output" ]; then
  echo "$lintian_output"
fi
echo "Package check passed."
