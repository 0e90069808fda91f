#!/bin/bash
# zelvar started without a display it can reach: one line naming the display
# on standard error, exit status 1, and no abort (no core dump).
#
#   no_display_test.sh ZELVAR
set -u
zelvar=$1
failures=0

# A display number with no server: no socket and no lock file for it.
free_display=""
for n in $(seq 93 199); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
    free_display=":$n"
    break
  fi
done

check() {  # check WHAT EXPECTED-MESSAGE ENV...
  local what=$1 expected=$2
  shift 2
  local err status
  err=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" timeout 60 "$zelvar" 2>&1 >/dev/null)
  status=$?
  if [ "$status" != 1 ] || [ "$err" != "$expected" ]; then
    echo "FAIL: $what: status $status (want 1), message:"
    printf '%s\n' "$err" | sed 's/^/  | /'
    echo "  want: $expected"
    failures=$((failures + 1))
  else
    echo "ok: $what"
  fi
}

check "DISPLAY not set" "zelvar: cannot connect to a display: DISPLAY is not set"
if [ -n "$free_display" ]; then
  check "no server on $free_display" "zelvar: cannot connect to the display $free_display" \
    DISPLAY="$free_display"
fi
if [ -n "$free_display" ]; then
  # A display name that would set the terminal's title and break the line
  # is shown escaped.
  check "a display name with control bytes" \
    "zelvar: cannot connect to the display \\x1b]0;owned\\x07\\nx$free_display" \
    DISPLAY=$'\e]0;owned\a\nx'"$free_display"
fi
exit $((failures > 0))
