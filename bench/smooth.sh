#!/usr/bin/env bash
# Smooth colouring against the bands: whole-program processor time of zelvar-render on
# the default view (1024 x 768) with --coloring banded and --coloring smooth,
# run alternately several times, as a PNG (posters in bands) and as a BMP
# (the workers paint), and with the reference scan (--kernel plain). Prints
# the median times and the ratio smooth / banded for each. The banded
# pictures must be byte for byte those of a run without the option.
#
# Builds nothing: bench/smooth.sh BUILD_DIR [RUNS] [COLOR.DAT]
#   e.g. bench/smooth.sh build 7
set -euo pipefail

build=${1:?usage: $0 BUILD_DIR [RUNS] [COLOR.DAT]}
runs=${2:-5}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
colors=${3:-$source_dir/data/COLOR.DAT}
render=$(cd "$build" && pwd)/src/zelvar-render
[ -x "$render" ] || { echo "smooth.sh: no $render (build zelvar-render first)" >&2; exit 1; }
[ -r "$colors" ] || { echo "smooth.sh: cannot read colour data file $colors" >&2; exit 1; }

work=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$colors" "$work/COLOR.DAT"
cd "$work"

# Processor time (user + system) of one run: on a busy machine steadier
# than the time on the clock.
seconds() {
  local TIMEFORMAT='%U + %S'
  { time "$render" -q "$@" >/dev/null; } 2>&1 | bc -l
}

median() {
  sort -g | awk '{a[NR] = $1} END {print (NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2)}'
}

"$render" -q -o plain.png
"$render" -q --coloring banded -o banded.png
cmp -s plain.png banded.png || { echo "smooth.sh: --coloring banded changed the picture" >&2; exit 1; }

printf '%-22s %10s %10s %7s\n' "default view" banded smooth ratio
for way in "png" "bmp" "png --kernel plain"; do
  set -- $way
  ext=$1
  shift
  : >banded.times
  : >smooth.times
  for ((i = 0; i < runs; i++)); do
    seconds "$@" --coloring banded -o "b.$ext" >>banded.times
    seconds "$@" --coloring smooth -o "s.$ext" >>smooth.times
  done
  b=$(median <banded.times)
  s=$(median <smooth.times)
  printf '%-22s %9.3fs %9.3fs %7.3f\n' "$way" "$b" "$s" "$(echo "$s / $b" | bc -l)"
done
