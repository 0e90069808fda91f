#!/usr/bin/env bash
# A zoom sequence fanned out with GNU parallel, one frame a job on two job
# slots, gives byte for byte the frames of one single run.
# Usage: parallel_frames.sh ZELVAR_RENDER COLOR_FILE
set -euo pipefail
render=$1
colors=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
frames=8
common=(-q --size 64x48 --colors "$colors" --real -2.5,1.5 --imag -1.5,1.5
        --zoom-to -0.7435,0.1314 --frames "$frames" --zoom-factor 0.7)
mkdir "$work/one" "$work/fanned"
(cd "$work/one" && "$render" "${common[@]}" -o 'frame%03d.png')
(cd "$work/fanned" &&
  parallel --will-cite --jobs 2 --halt now,fail=1 --quote \
    "$render" "${common[@]}" --frame-range '{}:{}' -o 'frame%03d.png' ::: $(seq 0 $((frames - 1))))
count=$(find "$work/fanned" -type f | wc -l)
if [ "$count" -ne "$frames" ]; then
  echo "expected $frames frames from parallel, found $count" >&2
  exit 1
fi
for f in "$work"/one/*.png; do
  cmp "$f" "$work/fanned/$(basename "$f")"
done
echo "all $frames frames identical"
