#!/usr/bin/env bash
# Usage: scripts/format-check.sh [--fix]
# Checks that every C++ file git tracks is laid out as .clang-format says, and lists those that
# are not (with --fix, formats them in place instead). The fixtures under tests/fixtures are
# inputs of tests, kept exactly as the tests read them.
set -uo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format > /dev/null; then
  echo "format-check: clang-format is not installed (scripts/setup.sh installs it)" >&2
  exit 1
fi
mapfile -t files < <(git ls-files -- '*.cpp' '*.h' ':!:tests/fixtures/**')
if [[ ${1:-} == --fix ]]; then
  clang-format -i -- "${files[@]}"
  exit 0
fi
# One run over every file; each place that differs is reported as "FILE:LINE:COLUMN: error".
mapfile -t unformatted < <(clang-format --dry-run --Werror -- "${files[@]}" 2>&1 |
  grep -oE '^[^:]+:[0-9]+:[0-9]+: error' | cut -d: -f1 | sort -u)
if (( ${#unformatted[@]} > 0 )); then
  printf 'format-check: not formatted: %s\n' "${unformatted[@]}" >&2
  echo "format-check: ${#unformatted[@]} of ${#files[@]} files differ; scripts/format-check.sh --fix formats them" >&2
  exit 1
fi
echo "format-check: all ${#files[@]} files formatted"
