#!/usr/bin/env bash
# Installs what is missing, builds Zelvar with warnings as errors, and runs
# every test. CI runs this first (.ci/run), then the package, sanitizer and
# fuzz checks of .ci/package_sanitize_fuzz.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build=${BUILD_DIR:-build/ci}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELVAR_WERROR=ON -DZELVAR_REQUIRE_BENCH=ON
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j2
