#!/usr/bin/env bash
# Plain against fast: whole-program time of zelvar-render with the reference
# scan and with the fast scan, on the default view, the whole set (1280x960),
# a view inside the set, one where every point escapes at once (what a run
# costs besides its arithmetic) and a 1 x 1 picture (the fixed cost of a
# run: process start, the durable save), the whole set and the 1 x 1 once
# more written to a memory file system, where the save's fsync costs
# nothing ("-memory"); run alternately
# several times. The pictures must be byte for byte the same; prints the
# median times and their ratio, and, when the build has window_run_time, the
# window's Run-to-beep times for the default view and the whole set at
# 1280 x 960 for comparison.
#
# Builds nothing: bench/compare.sh BUILD_DIR [RUNS] [COLOR.DAT]
#   e.g. bench/compare.sh build 7
set -euo pipefail

build=${1:?usage: $0 BUILD_DIR [RUNS] [COLOR.DAT]}
runs=${2:-5}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
colors=${3:-$source_dir/data/COLOR.DAT}
render=$build/src/zelvar-render
window_run_time=$build/bench/window_run_time
[ -x "$render" ] || { echo "compare.sh: no $render (build zelvar-render first)" >&2; exit 1; }
[ -r "$colors" ] || { echo "compare.sh: cannot read colour data file $colors" >&2; exit 1; }

work=$(mktemp -d)
memory=$(mktemp -d -p /dev/shm 2>/dev/null || true)
trap 'rm -rf "$work" ${memory:+"$memory"}' EXIT

now_ns() { date +%s%N; }

# run NAME KERNEL ARGS...: one render, prints its wall time in milliseconds:
# as perf stat measures it when perf is there (the start of a process by the
# shell, a few milliseconds on some machines, is then not counted), else
# from the clock around it.
run() {
  local name=$1 kernel=$2 folder=$work
  shift 2
  [[ "$name" == *-memory ]] && folder=$memory
  local cmd=("$render" -q --kernel "$kernel" --colors "$colors" "$@" -o "$folder/$name-$kernel.bmp")
  if command -v perf >/dev/null && perf stat -e task-clock true >/dev/null 2>&1; then
    perf stat -e task-clock "${cmd[@]}" 2>&1 >/dev/null |
      awk '/seconds time elapsed/ {printf "%.1f", $1 * 1000}'
    return
  fi
  local t0 t1
  t0=$(now_ns)
  "${cmd[@]}"
  t1=$(now_ns)
  echo $(((t1 - t0) / 1000)) | awk '{printf "%.1f", $1 / 1000}'
}

median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

echo "machine: $(nproc) processors, load average $(cut -d' ' -f1-3 /proc/loadavg)"
status=0
compare() {
  local name=$1
  shift
  local plain_times="" fast_times=""
  for ((i = 0; i < runs; i++)); do
    plain_times+=" $(run "$name" plain "$@")"
    fast_times+=" $(run "$name" fast "$@")"
  done
  local folder=$work
  [[ "$name" == *-memory ]] && folder=$memory
  if cmp -s "$folder/$name-plain.bmp" "$folder/$name-fast.bmp"; then
    local same="identical pictures"
  else
    local same="PICTURES DIFFER"
    status=1
  fi
  local p f
  p=$(echo "$plain_times" | median)
  f=$(echo "$fast_times" | median)
  printf '%-12s plain %8.1f ms   fast %7.1f ms   x%.1f   %s\n' "$name" "$p" "$f" \
    "$(awk -v p="$p" -v f="$f" 'BEGIN {print p / f}')" "$same"
  printf '             plain runs:%s\n             fast runs: %s\n' "$plain_times" "$fast_times"
  eval "fast_${name//[^a-z0-9]/_}=$f"
}

compare default
compare whole --real -2.5,1.5 --imag -1.5,1.5 --size 1280x960
compare inside --real -0.6,0.2 --imag -0.45,0.45
compare escape --real 10,11 --imag 0,1
compare 1x1 --size 1x1
if [ -n "$memory" ]; then
  compare whole-memory --real -2.5,1.5 --imag -1.5,1.5 --size 1280x960
  compare 1x1-memory --size 1x1
fi

if [ -x "$window_run_time" ]; then
  # window_run_time COLOR.DAT RUNS [zelvar-render view options]: its last
  # line ends in the median time, "...: N ms".
  window() {
    QT_QPA_PLATFORM=offscreen "$window_run_time" "$colors" "$runs" "$@" 2>/dev/null | tail -1 |
      sed -E 's/.*: ([0-9.]+) ms$/\1/'
  }
  printf 'window Run to beep, median of %d: default view %s ms (zelvar-render fast: %s ms)\n' \
    "$runs" "$(window)" "$fast_default"
  if { QT_QPA_PLATFORM=offscreen "$window_run_time" --help 2>&1 || true; } | grep -q -- '--size'; then
    printf '                     whole set 1280 x 960 %s ms (zelvar-render fast: %s ms)\n' \
      "$(window --real -2.5,1.5 --imag -1.5,1.5 --size 1280x960)" "$fast_whole"
  fi
fi
exit $status
