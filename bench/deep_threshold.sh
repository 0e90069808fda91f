#!/usr/bin/env bash
# How far past the double threshold the double arithmetic still agrees with
# the deep one: the same views, rendered with --arithmetic double and
# --arithmetic deep at 256 x 192, for heights from 2^-28 to 2^-48 around a
# point of the boundary (KF2+'s first benchmark location, limit 4036); prints the share of pixels that differ, and the
# processor time of each (the "cliff" at the threshold: deep just past it
# against double just before it).
#
# Builds nothing: bench/deep_threshold.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR}
render=$(cd "$build" && pwd)/src/zelvar-render
[ -x "$render" ] || { echo "deep_threshold.sh: no $render" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
centre_re=-1.759817130804847813610825010561798238244
centre_im=-0.01259331079974986538374663184326485845034
seconds() {
  local TIMEFORMAT='%U + %S'
  { time "$render" -q "$@" >/dev/null; } 2>&1 | bc -l
}
printf '%-8s %-10s %12s %10s %10s\n' height auto differing double_s deep_s
for k in 28 30 32 33 34 36 40 44 48; do
  read -r real imag <<<"$(python3 - "$centre_re" "$centre_im" "$k" <<'PY'
import sys
from decimal import Decimal, getcontext
getcontext().prec = 60
cr, ci, k = Decimal(sys.argv[1]), Decimal(sys.argv[2]), int(sys.argv[3])
h = Decimal(2) ** -k
print(f"{cr - h*256/192/2},{cr + h*256/192/2} {ci - h/2},{ci + h/2}")
PY
)"
  view=(--real "$real" --imag "$imag" --size 256x192 --max-repeat 4036 --mono)
  "$render" -q "${view[@]}" --arithmetic double -o d.png
  "$render" -q "${view[@]}" --arithmetic deep -o p.png
  "$render" -q "${view[@]}" --save-view v.txt -o a.png
  # The stored views differ in their arithmetic line; compare the pixels.
  auto=double
  [ "$(compare -metric AE a.png p.png null: 2>&1 || true)" = 0 ] && auto=deep
  differing=$(compare -metric AE d.png p.png null: 2>&1 || true)
  td=$(seconds "${view[@]}" --arithmetic double -o d.png)
  tp=$(seconds "${view[@]}" --arithmetic deep -o p.png)
  printf '2^-%-5s %-10s %6s/49152 %10.3f %10.3f\n' "$k" "$auto" "$differing" "$td" "$tp"
done
