#!/usr/bin/env bash
# Installs what is missing, builds Zelvar with warnings as errors, and runs
# every test. This is what CI runs.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build=${BUILD_DIR:-build/ci}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELVAR_WERROR=ON
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j2
