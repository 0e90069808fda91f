#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs each for a while.
#
#   bash scripts/fuzz.sh [seconds-per-target]      (default 30)
#
# Each target starts from its seeds in fuzz/corpus/<target>/ and keeps what
# it learns in build/fuzz-corpus/<target>/ (outside git). A crash, a failed
# check, a leak or more memory than allowed stops the run with the input
# saved as build/fuzz-artifacts/<target>/crash-* and a non-zero exit.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-30}
build=${FUZZ_BUILD_DIR:-build/fuzz}
corpus_root=build/fuzz-corpus
artifact_root=build/fuzz-artifacts
targets=(fuzz_number fuzz_decimal fuzz_color_file fuzz_cli_args fuzz_view_text fuzz_png_view)

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZELVAR_FUZZ=ON -DZELVAR_BUILD_GUI=OFF -DZELVAR_BUILD_TESTS=OFF -DZELVAR_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target "${targets[@]}"

# Inputs up to 64 KiB for the colour file (long lines, many fields) and the
# PNG reader (a real picture with its view), 8 KiB for the view text, 4 KiB
# for the others. The memory limits make "bounded memory" a checked property.
max_len() {
  case "$1" in
    fuzz_color_file | fuzz_png_view) echo 65536 ;;
    fuzz_view_text) echo 8192 ;;
    *) echo 4096 ;;
  esac
}

summary=()
status=0
for t in "${targets[@]}"; do
  corpus="$corpus_root/$t"
  artifacts="$artifact_root/$t"
  mkdir -p "$corpus" "$artifacts"
  log="$build/$t.log"
  echo "== $t: ${seconds}s"
  if "$build/fuzz/$t" "$corpus" "fuzz/corpus/$t" \
      -max_total_time="$seconds" -max_len="$(max_len "$t")" \
      -rss_limit_mb=1024 -malloc_limit_mb=256 -timeout=10 \
      -print_final_stats=1 -artifact_prefix="$artifacts/" >"$log" 2>&1; then
    result=ok
  else
    result=FAILED
    status=1
    tail -n 40 "$log"
  fi
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  files=$(find "$corpus" -type f | wc -l)
  summary+=("$(printf '%-16s %-6s executions %-10s (%s/s)  corpus %s files' \
    "$t" "$result" "${execs:-?}" "${rate:-?}" "$files")")
done

echo "== fuzzing summary (${seconds}s per target)"
printf '%s\n' "${summary[@]}"
exit "$status"
