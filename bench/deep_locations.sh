#!/usr/bin/env bash
# The deep arithmetic's speed on three published locations, each rendered at
# 1024x1024 by zelvar-render: processor time (user + sys) and wall time.
#   bench/deep_locations.sh path/to/zelvar-render [extra zelvar-render options...]
# Pictures are rendered --mono (no colour file needed); the colouring is
# not what is measured.
# Set LOCATIONS to a subset of "e14 e50 e113" to run fewer.
set -euo pipefail
render=${1:?usage: deep_locations.sh path/to/zelvar-render [options...]}
shift
size=${SIZE:-1024x1024}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Prints "realStart,realEnd imagStart,imagEnd" for a centre and height.
edges() {
  python3 - "$1" "$2" "$3" "$size" <<'PY'
import sys
from decimal import Decimal, getcontext
getcontext().prec = 1200
cr, ci, h = (Decimal(s) for s in sys.argv[1:4])
w, hh = (int(s) for s in sys.argv[4].split("x"))
half = h * w / hh / 2
print(f"{cr - half},{cr + half} {ci - h / 2},{ci + h / 2}")
PY
}

declare -A centreReal centreImag height limit
centreReal[e14]=-1.759817130804847813610825010561798238244
centreImag[e14]=-0.01259331079974986538374663184326485845034
height[e14]=4e-14
limit[e14]=4036
centreReal[e50]=-0.04947002906310409375169222672735363011874571248822487931810494023264219477268690342799154997475941900000000000000000000
centreImag[e50]=-0.6747875758446753640113920531305976563347707068224034806979997947909941983454845111514208499540310299999999999999999880
height[e50]=4e-50
limit[e50]=263010
centreReal[e113]=-1.47981577613247326072298452597877854692240725774045369689878510139864920741002293820250517329282011227363313053159203914640783415609608168660705123082446357179491909705403381200
centreImag[e113]=-0.00063911193261361727152139632255671572957303918943984736047394936471220951961813321928573067036466151147195436388486168819318341208023229522609015461543581599807510715681229605
height[e113]=8e-114
limit[e113]=35494

printf '%-6s %10s %10s\n' location cpu_s wall_s
for name in ${LOCATIONS:-e14 e50 e113}; do
  read -r real imag < <(edges "${centreReal[$name]}" "${centreImag[$name]}" "${height[$name]}")
  start=$(date +%s.%N)
  times=$( { /usr/bin/time -f '%U %S' "$render" -q --real "$real" --imag "$imag" --size "$size" \
    --max-repeat "${limit[$name]}" --mono -o "$out/$name.png" "$@" >/dev/null; } 2>&1 | tail -1)
  end=$(date +%s.%N)
  read -r user sys <<<"$times"
  printf '%-6s %10.2f %10.2f\n' "$name" "$(echo "$user + $sys" | bc)" "$(echo "$end - $start" | bc)"
  if [[ -n ${KEEP:-} ]]; then cp "$out/$name.png" "$KEEP-$name.png"; fi
done
