#!/usr/bin/env bash
# One change measured alone: two zelvar-render programs (before and after
# the change) run alternately on the same options; prints the median
# whole-program wall time and processor time (all threads, from perf stat)
# of each, and whether their pictures are byte for byte the same. Processor
# time holds up better than wall time on a machine shared with other work.
#
# Builds nothing: bench/compare_builds.sh BEFORE AFTER [RUNS] [options...]
#   e.g. bench/compare_builds.sh /tmp/old/zelvar-render build/ci/src/zelvar-render 21 --size 1x1
set -euo pipefail

before=${1:?usage: $0 BEFORE AFTER [RUNS] [zelvar-render options...]}
after=${2:?usage: $0 BEFORE AFTER [RUNS] [zelvar-render options...]}
runs=${3:-11}
shift $(($# < 3 ? $# : 3))
source_dir=$(cd "$(dirname "$0")/.." && pwd)
colors=$source_dir/data/COLOR.DAT
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# run PROGRAM NAME: prints "wall_ms cpu_ms" of one run, both as perf stat
# measures them (its own start is not part of them).
run() {
  perf stat -e task-clock "$1" -q --colors "$colors" "${@:3}" -o "$work/$2.bmp" 2>&1 >/dev/null |
    awk '/task-clock/ {cpu = $1} /seconds time elapsed/ {wall = $1 * 1000}
         END {printf "%.2f %.2f\n", wall, cpu}'
}
median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

for ((i = 0; i < runs; i++)); do
  run "$before" before "$@" >>"$work/before.txt"
  run "$after" after "$@" >>"$work/after.txt"
done
same="identical pictures"
cmp -s "$work/before.bmp" "$work/after.bmp" || same="PICTURES DIFFER"
echo "options: ${*:-(default view)}; $runs runs each, alternating; load $(cut -d' ' -f1 /proc/loadavg)"
for which in before after; do
  printf '  %-6s wall %8.2f ms   cpu %8.2f ms\n' "$which" \
    "$(cut -d' ' -f1 "$work/$which.txt" | median)" "$(cut -d' ' -f2 "$work/$which.txt" | median)"
done
echo "  $same"
