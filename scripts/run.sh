#!/usr/bin/env bash
# Installs what is missing, builds Zelvar (the window and zelvar-render) and
# starts the window in a working folder that holds the shipped colour data
# file, so "Run(&R)" paints in colour.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build=${BUILD_DIR:-build/release}
# The window and the command-line renderer (about a fifth more compiling
# than the window alone): no tests or benchmarks to configure or compile.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DZELVAR_BUILD_TESTS=OFF -DZELVAR_BUILD_BENCH=OFF
cmake --build "$build" --target zelvar zelvar-render
echo "zelvar-render: $(realpath "$build/src/zelvar-render")"
program=$(realpath "$build/src/zelvar")

work=${ZELVAR_WORKDIR:-$HOME/Zelvar}
mkdir -p "$work"
[ -e "$work/COLOR.DAT" ] || cp data/COLOR.DAT "$work/COLOR.DAT"
cd "$work"
exec "$program" "$@"
