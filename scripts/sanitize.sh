#!/usr/bin/env bash
# Builds Zelvar with AddressSanitizer and UndefinedBehaviorSanitizer
# (-DZELVAR_SANITIZE=ON) in its own build directory and runs the whole test
# suite there, the window tests included (offscreen).
#
#   bash scripts/sanitize.sh            (build directory: build/sanitize)
#   SANITIZE_BUILD_DIR=build/x bash scripts/sanitize.sh
#
# Any sanitizer report fails the test that caused it: undefined behaviour
# aborts at once (-fno-sanitize-recover), and an address error or a leak
# ends the process with a non-zero status.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build=${SANITIZE_BUILD_DIR:-build/sanitize}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZELVAR_SANITIZE=ON -DZELVAR_BUILD_BENCH=OFF >/dev/null
cmake --build "$build"

# Nothing is suppressed: leak checking stays on for every test, the Qt
# window tests included (Qt's offscreen platform leaves no leaks behind).
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

# Instrumented code runs a few times slower: tests without a time limit of
# their own get 30 minutes.
ctest --test-dir "$build" --output-on-failure -j2 --timeout 1800
