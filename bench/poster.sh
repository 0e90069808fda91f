#!/usr/bin/env bash
# Posters and zoom sequences: wall time and peak resident memory of
# zelvar-render writing a huge PNG a band at a time, and the frames per
# second of a zoom sequence, in one run and fanned out with GNU parallel.
# Never run as a test. Needs /usr/bin/time (Debian package "time").
#
# Builds nothing: bench/poster.sh BUILD_DIR [SIDE] [COLOR.DAT]
#   SIDE: the huge poster's width and height (default 40000; 100000 takes
#   a few minutes and writes a file of some 15 MiB).
set -euo pipefail

build=${1:?usage: $0 BUILD_DIR [SIDE] [COLOR.DAT]}
side=${2:-40000}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
colors=${3:-$source_dir/data/COLOR.DAT}
render=$(cd "$build" && pwd)/src/zelvar-render
[ -x "$render" ] || { echo "poster.sh: no $render (build zelvar-render first)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "poster.sh: needs /usr/bin/time" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# measure LABEL ARGS...: one render; prints wall seconds and peak resident memory.
measure() {
  local label=$1
  shift
  /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$render" -q --colors "$colors" "$@"
  read -r seconds user system kib <"$work/time"
  awk -v l="$label" -v s="$seconds" -v u="$user" -v y="$system" -v k="$kib" \
    'BEGIN {printf "%-44s %7.1f s (%7.1f s CPU) %6.1f MiB resident\n", l, s, u + y, k / 1024}'
}

echo "zelvar-render posters (PNG, band by band), $(nproc) processors"
# Every point escapes at the first step: what a poster costs besides its
# arithmetic (bands, colours, encoding, writing).
measure "${side}x${side}, every point escapes at once" \
  --size "${side}x${side}" --real 10,11 --imag 10,11 -o "$work/huge.png"
ls -l "$work/huge.png" | awk '{printf "%-44s %7.1f MiB file\n", "", $5 / 1048576}'
rm -f "$work/huge.png"
measure "8000x6000, the whole set" --size 8000x6000 --real -2.5,1.5 --imag -1.5,1.5 \
  -o "$work/whole.png"
measure "8000x6000, default view" --size 8000x6000 -o "$work/default.png"
rm -f "$work"/*.png

echo
echo "zoom sequence: 60 frames of 640x480 towards the seahorse valley"
seq_args=(--size 640x480 --real -2.5,1.5 --imag -1.5,1.5 --zoom-to -0.7435,0.1314
          --frames 60 --zoom-factor 0.9)
mkdir "$work/one" "$work/fanned"
t0=$(date +%s%N)
(cd "$work/one" && "$render" -q --colors "$colors" "${seq_args[@]}" -o 'f%03d.png')
t1=$(date +%s%N)
(cd "$work/fanned" && parallel --will-cite --jobs "$(nproc)" --quote "$render" -q --threads 1 \
  --colors "$colors" "${seq_args[@]}" --frame-range '{}:{}' -o 'f%03d.png' ::: $(seq 0 59))
t2=$(date +%s%N)
awk -v a="$t0" -v b="$t1" -v c="$t2" 'BEGIN {
  printf "one run, all threads:                  %6.1f s, %5.1f frames/s\n", (b-a)/1e9, 60e9/(b-a)
  printf "GNU parallel, a frame a job, 1 thread: %6.1f s, %5.1f frames/s\n", (c-b)/1e9, 60e9/(c-b) }'
for f in "$work"/one/*.png; do cmp -s "$f" "$work/fanned/$(basename "$f")" ||
  { echo "poster.sh: $(basename "$f") differs between the runs" >&2; exit 1; }; done
echo "every frame identical in both"
