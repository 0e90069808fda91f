#!/usr/bin/env bash
# Checks the names in the sources against the code's naming conventions
# (.clang-tidy: readability-identifier-naming, nothing else), with the
# compile commands of a configured build. Exit 1 names every name that
# drifts; CI runs it after the test suite (.ci/package_sanitize_fuzz.sh).
#
#   scripts/naming_check.sh [BUILD_DIR]    (default: $BUILD_DIR, else build/ci)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-${BUILD_DIR:-build/ci}}
if [ ! -f "$build/compile_commands.json" ]; then
  echo "naming_check: no $build/compile_commands.json; configure a build there first" >&2
  exit 2
fi
command -v clang-tidy >/dev/null || {
  echo "naming_check: needs clang-tidy (scripts/install-deps.sh installs it)" >&2
  exit 2
}

# One clang-tidy a file, as many at a time as there are processors. The
# build uses GCC, so warning options clang does not know are ignored.
status=0
find src -name '*.cpp' | sort |
  xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet \
    --extra-arg=-Wno-unknown-warning-option 2>/dev/null >"$build/naming_check.log" || status=$?
grep -E 'readability-identifier-naming' "$build/naming_check.log" | sort -u >&2 || true
if [ "$status" -ne 0 ]; then
  echo "naming_check: names that break the conventions of .clang-tidy (full output in $build/naming_check.log)" >&2
  exit 1
fi
echo "naming_check: every name follows .clang-tidy"
