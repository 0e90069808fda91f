#!/usr/bin/env bash
# End-to-end test: Zelvar used as a user uses it, on a real X server.
#
# Starts Xvfb and openbox, starts the built window in a fresh working folder
# that holds a copy of the shipped COLOR.DAT, and drives it only with what a
# user has: access keys, typing, Tab, Enter, Esc, Alt+F4 and mouse clicks on
# the dialog controls. The pictures it saves are compared pixel for pixel
# with zelvar-render for the same settings.
#
#   user_session.sh --zelvar PATH --render PATH --colors PATH/COLOR.DAT [--bells PATH]
#                   [--zoom-view PATH]
#
# --bells names the helper that reports the X bell (tests/e2e/bell_counter.cpp);
# with it, the test also checks the one beep that ends every run.
# --zoom-view names the helper that prints the view of a zoom box
# (tests/e2e/zoom_view.cpp); with it, the test also zooms with a mouse drag,
# goes back with Backspace, cancels a drag with Esc and goes home with Home.
#
# Screenshots of every step, the caption log and the program's output go to
# $ZELVAR_E2E_LOG (default: build/e2e-logs in the source tree).
set -euo pipefail

zelvar="" render="" colors="" bells="" zoom_view=""
while [ $# -gt 0 ]; do
  case "$1" in
    --zelvar) zelvar=$2; shift 2 ;;
    --render) render=$2; shift 2 ;;
    --colors) colors=$2; shift 2 ;;
    --bells) bells=$2; shift 2 ;;
    --zoom-view) zoom_view=$2; shift 2 ;;
    *) echo "usage: $0 --zelvar PATH --render PATH --colors COLOR.DAT [--bells PATH] [--zoom-view PATH]" >&2; exit 2 ;;
  esac
done
for f in "$zelvar" "$render" "$colors"; do
  if [ -z "$f" ] || [ ! -e "$f" ]; then
    echo "missing or not found: '$f'" >&2
    exit 2
  fi
done
zelvar=$(realpath "$zelvar")
render=$(realpath "$render")
colors=$(realpath "$colors")
if [ -n "$bells" ]; then
  [ -x "$bells" ] || { echo "not found: '$bells'" >&2; exit 2; }
  bells=$(realpath "$bells")
fi
if [ -n "$zoom_view" ]; then
  [ -x "$zoom_view" ] || { echo "not found: '$zoom_view'" >&2; exit 2; }
  zoom_view=$(realpath "$zoom_view")
fi

# Without its tools the test cannot run: on a developer's machine it is
# skipped with the reason (exit 77, which ctest reports as skipped); in CI
# (CI set to anything but "" or "false") the tools are installed, and their
# absence is a failure.
missing=()
for tool in Xvfb openbox xdpyinfo xprop xwininfo xdotool import identify compare convert cmp; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "e2e: needs ${missing[*]} (scripts/install-deps.sh installs them)" >&2
  if [ -n "${CI:-}" ] && [ "${CI:-}" != "false" ]; then exit 1; fi
  echo "e2e: SKIPPED: tools missing and not in CI" >&2
  exit 77
fi

repo=$(cd "$(dirname "$0")/../.." && pwd)
log=${ZELVAR_E2E_LOG:-$repo/build/e2e-logs}
mkdir -p "$log"
log=$(realpath "$log")
rm -f "$log"/[0-9][0-9]-*.png "$log"/captions-*.txt "$log"/*.log "$log"/*.bmp

tmp=$(mktemp -d "${TMPDIR:-/tmp}/zelvar-e2e.XXXXXX")
work=$tmp/work
mkdir -p "$work" "$tmp/home" "$tmp/runtime"
chmod 700 "$tmp/runtime"
cp "$colors" "$work/COLOR.DAT"

xvfb_pid="" wm_pid="" app_pid="" spy_pid="" bell_pid=""
shot_no=0

stop() {  # stop PID: ends one process we started and reaps it
  local pid=$1
  [ -n "$pid" ] || return 0
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
  fi
  wait "$pid" 2>/dev/null || true
}

cleanup() {
  local status=$?
  set +e
  if [ $status -ne 0 ] && [ -n "$xvfb_pid" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
    import -silent -window root "$log/99-failure.png" 2>/dev/null
  fi
  stop "$spy_pid"
  stop "$app_pid"
  stop "$bell_pid"
  stop "$wm_pid"
  stop "$xvfb_pid"
  if [ $status -ne 0 ]; then
    cp "$work"/*.bmp "$tmp"/*.bmp "$log"/ 2>/dev/null
    echo "e2e: FAILED (status $status); screenshots and logs in $log" >&2
  else
    echo "e2e: screenshots and logs in $log"
  fi
  rm -rf "$tmp"
  exit $status
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

say() { echo "e2e: $*"; }
fail() { echo "e2e: FAIL: $*" >&2; exit 1; }

shot() {  # shot NAME: screenshot of the whole screen into the log folder
  shot_no=$((shot_no + 1))
  local file
  file=$(printf '%s/%02d-%s.png' "$log" "$shot_no" "$1")
  import -silent -window root "$file" || fail "screenshot $file"
}

# wait_until SECONDS WHAT COMMAND...: polls COMMAND until it succeeds.
wait_until() {
  local limit=$1 what=$2
  shift 2
  local deadline=$((SECONDS + limit))
  until "$@"; do
    [ $SECONDS -lt $deadline ] || fail "timed out after ${limit}s waiting for $what"
    sleep 0.1
  done
}

# ---------------------------------------------------------------- X server
# A display number of our own: one without a lock file or socket, away from
# the low numbers that desktops and other tests take. If another server takes
# it first, Xvfb ends at once and the next number is tried.
xvfb_alive() { [ -n "$xvfb_pid" ] && kill -0 "$xvfb_pid" 2>/dev/null; }
server_answers() { xvfb_alive && xdpyinfo >/dev/null 2>&1; }
start_xvfb() {
  local n=$((150 + RANDOM % 700)) tries
  for tries in 1 2 3 4 5 6 7 8 9 10; do
    n=$((n + 1))
    if [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; then continue; fi
    # -noreset: by default the server resets when its last client leaves,
    # and a client that connects during that reset (openbox right after the
    # xdpyinfo probe below) is refused.
    Xvfb ":$n" -screen 0 1600x1200x24 -nolisten tcp -noreset >"$log/xvfb.log" 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    local deadline=$((SECONDS + 20))
    while xvfb_alive && ! server_answers && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
    server_answers && return 0
    stop "$xvfb_pid"
    xvfb_pid=""
    echo "e2e: Xvfb could not start on :$n (try $tries), trying another display" >&2
  done
  fail "Xvfb did not start"
}
start_xvfb
say "Xvfb on $DISPLAY"

export HOME=$tmp/home XDG_RUNTIME_DIR=$tmp/runtime XDG_CONFIG_HOME=$tmp/home/.config
export QT_QPA_PLATFORM=xcb NO_AT_BRIDGE=1
unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR QT_FONT_DPI

# openbox is started again (twice at most) if it gives up at once, so that a
# passing hiccup of a freshly started server does not fail the whole test.
wm_starts=0
start_wm() {
  wm_starts=$((wm_starts + 1))
  openbox --sm-disable >"$log/openbox.log" 2>&1 &
  wm_pid=$!
}
wm_ready() {
  xvfb_alive || fail "Xvfb on $DISPLAY has ended"
  if ! kill -0 "$wm_pid" 2>/dev/null; then
    [ "$wm_starts" -lt 3 ] || fail "openbox has ended: $(cat "$log/openbox.log")"
    echo "e2e: openbox ended at once ($(cat "$log/openbox.log")); starting it again" >&2
    start_wm
    return 1
  fi
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}
start_wm
wait_until 20 "openbox" wm_ready

# Every bell rung on the display, one line each.
expected_bells=0
if [ -n "$bells" ]; then
  "$bells" >"$log/bells.txt" 2>&1 &
  bell_pid=$!
  bell_ready() { grep -q '^ready$' "$log/bells.txt"; }
  wait_until 20 "the bell counter" bell_ready
fi
bell_count() { grep -c '^bell$' "$log/bells.txt" || true; }

# ---------------------------------------------------------------- helpers
# find_window REGEX: the id of the visible window whose caption matches.
find_window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1; }
window_shown() { [ -n "$(find_window "$1")" ]; }
window_gone() { [ -z "$(find_window "$1")" ]; }
wait_window() {  # wait_window REGEX WHAT: waits for it, prints its id
  wait_until 20 "$2" window_shown "$1"
  find_window "$1"
}
is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
focus() {  # focus WINDOW: makes it the active window, as a click on it would
  if ! is_active "$1"; then
    timeout 5 xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true
  fi
  wait_until 10 "window $1 to become active" is_active "$1"
}
keys() { xdotool key --clearmodifiers --delay 60 "$@"; }
typed() { xdotool type --clearmodifiers --delay 30 -- "$1"; }
# click WINDOW X Y: left click at pixel (X, Y) of the window's client area.
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.1; }
app_alive() { kill -0 "$app_pid" 2>/dev/null; }
app_gone() { ! kill -0 "$app_pid" 2>/dev/null; }

start_zelvar() {  # start_zelvar SESSION: starts the window in the working folder
  (cd "$work" && exec "$zelvar") >"$log/zelvar-$1.log" 2>&1 &
  app_pid=$!
  main=$(wait_window '^Zelvar$' 'the main window "Zelvar"')
  app_alive || fail "zelvar exited at start"
  # Every caption the main window shows, one line each, in order.
  captions=$log/captions-$1.txt
  xprop -spy -id "$main" _NET_WM_NAME >"$captions" 2>&1 &
  spy_pid=$!
  focus "$main"
}

# open_picture SESSION FILE WHAT: starts the window on FILE (in the working
# folder) and waits until the caption reads 100 %.
opened_done() { grep -q '"Zelvar 100% ' "$captions"; }
open_picture() {
  (cd "$work" && exec "$zelvar" "$2") >"$log/zelvar-$1.log" 2>&1 &
  app_pid=$!
  main=$(wait_window '^Zelvar' "the main window opening $2")
  captions=$log/captions-$1.txt
  xprop -spy -id "$main" _NET_WM_NAME >"$captions" 2>&1 &
  spy_pid=$!
  wait_until 60 "$3 to be painted" opened_done
}

end_session() {  # the program has ended: reap it and the caption watcher
  local status=0
  wait "$app_pid" 2>/dev/null || status=$?
  app_pid=""
  stop "$spy_pid"
  spy_pid=""
  [ $status -lt 128 ] || fail "zelvar died from signal $((status - 128))"
}

caption() { xdotool getwindowname "$main" 2>/dev/null; }

# run_picture NAME: "Run(&R)", then waits until the caption reads 100 % for
# this run (a caption logged after the key press), up to 3 minutes.
run_picture() {
  local before
  before=$(wc -l <"$captions")
  focus "$main"
  keys alt+r
  run_done() { tail -n +"$((before + 1))" "$captions" | grep -q '"Zelvar 100% '; }
  wait_until 180 "the caption to read 100 % ($1)" run_done
  local last
  last=$(caption)
  [[ "$last" =~ ^Zelvar\ 100%\ [0-9]+:[0-9]{2}:[0-9]{2}$ ]] ||
    fail "caption after the run is '$last', expected 'Zelvar 100% H:MM:SS'"
  if [ -n "$bells" ]; then
    expected_bells=$((expected_bells + 1))
    rang() { [ "$(bell_count)" -ge "$expected_bells" ]; }
    wait_until 20 "the beep at the end of run '$1'" rang
  fi
  say "run '$1' done: caption '$last'"
  shot "run-$1"
}

# save_picture FILE: "Save(&S)", types FILE into the name box, Enter.
save_picture() {
  focus "$main"
  keys alt+f s
  local dlg
  dlg=$(wait_window '^Save$' 'the "Save" dialog')
  focus "$dlg"
  shot "save-dialog-$1"
  keys ctrl+a
  typed "$1"
  keys Return
  wait_until 20 'the "Save" dialog to close after Enter' window_gone '^Save$'
  saved() { [ -s "$work/$1" ]; }
  wait_until 20 "the file $1" saved "$1"
  app_alive || fail "zelvar ended while saving $1"
}

# same_picture GUI.bmp REFERENCE.bmp WIDTH HEIGHT
same_picture() {
  local size
  size=$(identify -format '%w %h' "$1") || fail "$1 is not a picture"
  [ "$size" = "$3 $4" ] || fail "$1 is $size pixels, expected $3 $4"
  if cmp -s "$1" "$2"; then
    say "$(basename "$1") is byte for byte the zelvar-render picture"
    return 0
  fi
  local differ
  differ=$(compare -metric AE "$1" "$2" null: 2>&1) || true
  [ "$differ" = "0" ] ||
    fail "$(basename "$1") differs from zelvar-render's picture in $differ pixels"
  say "$(basename "$1") has the same pixels as the zelvar-render picture (the files differ)"
}

# shown_picture FILE.bmp WIDTH HEIGHT: the main window shows exactly this
# picture, below the menu bar, at the left edge.
shown_picture() {
  local geometry win_h top differ
  geometry=$(xdotool getwindowgeometry --shell "$main")
  win_h=$(sed -n 's/^HEIGHT=//p' <<<"$geometry")
  top=$((win_h - $3))
  [ "$top" -ge 0 ] || fail "the main window is $win_h pixels high, less than the picture"
  import -silent -window "$main" "$tmp/window.png" || fail "cannot capture the main window"
  convert "$tmp/window.png" -crop "$2x$3+0+$top" +repage "$tmp/shown.png"
  differ=$(compare -metric AE "$tmp/shown.png" "$1" null: 2>&1) || true
  if [ "$differ" != "0" ]; then
    cp "$tmp/window.png" "$log/window-$(basename "$1" .bmp).png"
    fail "the window shows a picture that differs from $(basename "$1") in $differ pixels"
  fi
  say "the window shows exactly $(basename "$1")"
}

# outer_rect WINDOW: "LEFT TOP WIDTH HEIGHT" of the window with the frame the
# window manager draws around it (_NET_FRAME_EXTENTS: left, right, top, bottom).
outer_rect() {
  local info x y w h extents l r t b
  info=$(xwininfo -id "$1") || return 1
  x=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
  y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
  w=$(sed -n 's/^ *Width: *//p' <<<"$info")
  h=$(sed -n 's/^ *Height: *//p' <<<"$info")
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ' ')
  [ -n "$extents" ] || return 1
  IFS=, read -r l r t b <<<"$extents"
  echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}

# expect_centred WINDOW WHAT: the window's outer rectangle, frame and caption
# bar included, is centred on the 1600 x 1200 screen (left = 800 - width / 2,
# top likewise, to the pixel).
expect_centred() {
  local rect left top width height
  centred_now() {
    rect=$(outer_rect "$1") || return 1
    read -r left top width height <<<"$rect"
    [ "$left" -eq $((800 - width / 2)) ] && [ "$top" -eq $((600 - height / 2)) ]
  }
  wait_until 5 "$2 to be centred (outer rectangle $(outer_rect "$1" || echo unknown))" centred_now "$1"
  say "$2 is centred: outer rectangle $rect"
}

# position_trace WINDOW SECONDS: every outer position the window takes in
# the next SECONDS, one line each, without repeats; the window is placed
# only once when this prints a single line.
position_trace() {
  local end=$((SECONDS + $2)) last="" now
  while [ $SECONDS -lt $end ]; do
    now=$(outer_rect "$1" | cut -d' ' -f1,2) || now=""
    if [ -n "$now" ] && [ "$now" != "$last" ]; then echo "$now"; last=$now; fi
    sleep 0.02
  done
}

pixel() {  # pixel FILE X Y: "R,G,B"
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r+0.5)],%[fx:int(255*p{$2,$3}.g+0.5)],%[fx:int(255*p{$2,$3}.b+0.5)]" info:
}

say "start"
start_zelvar 1
shot start
# The main window starts centred on its outer size, frame included.
expect_centred "$main" "the main window"

# "Version(&V)" opens "Version information"; Enter presses its OK button.
keys alt+h v
dlg=$(wait_window '^Version information$' 'the "Version information" dialog')
# The dialog is placed once, at the centre: the frame is known before it shows.
trace=$(position_trace "$dlg" 1)
[ "$(wc -l <<<"$trace")" -eq 1 ] || fail "the version dialog moved after it was shown: $(tr '\n' ' ' <<<"$trace")"
expect_centred "$dlg" "the version dialog"
focus "$dlg"
shot version-dialog
keys Return
wait_until 20 'the version dialog to close on Enter' window_gone '^Version information$'
app_alive || fail "zelvar ended after the version dialog"

# Its close box (Alt+F4 through the window manager) only closes the dialog.
# This time the menu is opened the other way: Alt pressed and released on its
# own, then H, then V.
focus "$main"
keys alt
keys h v
dlg=$(wait_window '^Version information$' 'the "Version information" dialog (again)')
focus "$dlg"
keys alt+F4
wait_until 20 'the version dialog to close on Alt+F4' window_gone '^Version information$'
sleep 0.5
app_alive || fail "closing the version dialog from its title bar ended zelvar"
window_shown '^Zelvar$' || fail "the main window is gone after closing the version dialog"
shot version-closed
say "version dialog: Enter and Alt+F4 close it, the program goes on"

# Run with the defaults: the colour data file in the working folder,
# 1024 x 768, z^2 + C, 512 repetitions.
run_picture default
save_picture default.bmp
"$render" -q --threads 2 --real=-1.255,-1.253 --imag=0.0237,0.0257 --power 2 \
  --max-repeat 511 --size 1024x768 --colors "$work/COLOR.DAT" -o "$tmp/ref-default.bmp" ||
  fail "zelvar-render failed for the default picture"
same_picture "$work/default.bmp" "$tmp/ref-default.bmp" 1024 768
shown_picture "$work/default.bmp" 1024 768

# The mouse: a left-button drag from (100, 100) to (420, 340) on the picture
# draws a 320 x 240 box and zooms into it; the run starts by itself. The
# picture is zelvar-render's for the box's view. Backspace goes back to the
# default view and paints it again.
if [ -n "$zoom_view" ]; then
  # await_run NAME LINES: waits for a caption of 100 % logged after the first
  # LINES lines of the caption log, and for the run's beep.
  await_run() {
    local lines=$2
    finished() { tail -n +"$((lines + 1))" "$captions" | grep -q '"Zelvar 100% '; }
    wait_until 180 "the caption to read 100 % ($1)" finished
    if [ -n "$bells" ]; then
      expected_bells=$((expected_bells + 1))
      rang() { [ "$(bell_count)" -ge "$expected_bells" ]; }
      wait_until 20 "the beep at the end of run '$1'" rang
    fi
    say "run '$1' done: caption '$(caption)'"
    shot "run-$1"
  }
  geometry=$(xdotool getwindowgeometry --shell "$main")
  top=$(($(sed -n 's/^HEIGHT=//p' <<<"$geometry") - 768))
  focus "$main"
  before=$(wc -l <"$captions")
  xdotool mousemove --window "$main" 100 $((top + 100)) mousedown 1
  for step in 1 2 3 4; do
    sleep 0.05
    xdotool mousemove --window "$main" $((100 + 80 * step)) $((top + 100 + 60 * step))
  done
  sleep 0.1
  xdotool mouseup 1
  await_run zoom-box "$before"
  save_picture zoomed.bmp
  # shellcheck disable=SC2046 # the helper prints two options
  "$render" -q --threads 2 $("$zoom_view" 100 100 320 240) --power 2 --max-repeat 511 \
    --size 1024x768 --colors "$work/COLOR.DAT" -o "$tmp/ref-zoomed.bmp" ||
    fail "zelvar-render failed for the zoomed view ($("$zoom_view" 100 100 320 240))"
  same_picture "$work/zoomed.bmp" "$tmp/ref-zoomed.bmp" 1024 768
  shown_picture "$work/zoomed.bmp" 1024 768

  focus "$main"
  before=$(wc -l <"$captions")
  keys BackSpace
  await_run back "$before"
  save_picture back.bmp
  same_picture "$work/back.bmp" "$work/default.bmp" 1024 768
  say "mouse: a drag zoomed into its box exactly, Backspace went back"

  # Esc while the button is still held cancels the box: the box goes, and
  # the release starts no run. (The key is sent without --clearmodifiers,
  # which would release the held button before the key.)
  focus "$main"
  import -silent -window "$main" "$tmp/before-drag.png"
  before=$(wc -l <"$captions")
  xdotool mousemove --window "$main" 100 $((top + 100)) mousedown 1
  for step in 1 2 3 4; do
    sleep 0.05
    xdotool mousemove --window "$main" $((100 + 80 * step)) $((top + 100 + 60 * step))
  done
  sleep 0.3
  import -silent -window "$main" "$tmp/box.png"
  shot drag-box
  xdotool key Escape
  sleep 0.3
  import -silent -window "$main" "$tmp/box-cancelled.png"
  shot drag-esc
  xdotool mouseup 1
  sleep 1.5
  differ=$(compare -metric AE "$tmp/box.png" "$tmp/before-drag.png" null: 2>&1) || true
  [ "$differ" != "0" ] || fail "no zoom box was drawn during the drag"
  differ=$(compare -metric AE "$tmp/box-cancelled.png" "$tmp/before-drag.png" null: 2>&1) || true
  [ "$differ" = "0" ] || fail "the zoom box is still shown after Esc ($differ pixels differ)"
  [ "$(wc -l <"$captions")" = "$before" ] || fail "the release after Esc started a run"
  say "mouse: Esc during a drag cancelled the zoom box, the release did nothing"

  # Home paints the default view again after a zoom.
  xdotool mousemove --window "$main" 500 $((top + 400)) mousedown 1
  for step in 1 2 3; do
    sleep 0.05
    xdotool mousemove --window "$main" $((500 + 60 * step)) $((top + 400 + 45 * step))
  done
  sleep 0.1
  xdotool mouseup 1
  await_run zoom-again "$before"
  focus "$main"
  before=$(wc -l <"$captions")
  keys Home
  await_run home "$before"
  save_picture home.bmp
  same_picture "$work/home.bmp" "$work/default.bmp" 1024 768
  say "keys: Home went back to the default view"
fi

# F1 opens the list of mouse and keys beside the picture; Esc closes it.
focus "$main"
keys F1
keys_list=$(wait_window '^Mouse and keys$' 'the "Mouse and keys" window')
shot keys-list
focus "$keys_list"
keys Escape
wait_until 20 'the "Mouse and keys" window to close on Esc' window_gone '^Mouse and keys$'
app_alive || fail "closing the list of mouse and keys ended zelvar"
say "keys: F1 opened the list of mouse and keys, Esc closed it"

# Esc closes the save dialog without saving; the program goes on.
focus "$main"
keys alt+f s
dlg=$(wait_window '^Save$' 'the "Save" dialog')
focus "$dlg"
keys ctrl+a
typed not-saved.bmp
keys Escape
wait_until 20 'the "Save" dialog to close on Esc' window_gone '^Save$'
sleep 0.3
[ ! -e "$work/not-saved.bmp" ] || fail "Esc in the save dialog saved the picture"
app_alive || fail "Esc in the save dialog ended zelvar"

# The save dialog's close box (Alt+F4 through the window manager) acts as
# Cancel: nothing is saved, the program goes on, and Run works afterwards.
focus "$main"
keys alt+f s
dlg=$(wait_window '^Save$' 'the "Save" dialog')
focus "$dlg"
keys ctrl+a
typed closed.bmp
shot save-dialog-before-alt-f4
keys alt+F4
wait_until 20 'the "Save" dialog to close on Alt+F4' window_gone '^Save$'
sleep 0.5
app_alive || fail "closing the save dialog from its title bar ended zelvar"
window_shown '^Zelvar' || fail "the main window is gone after closing the save dialog"
[ ! -e "$work/closed.bmp" ] || fail "closing the save dialog from its title bar saved the picture"
shot save-dialog-closed
say "save dialog: Esc and Alt+F4 close it without saving, the program goes on"

# "Set(&O)": the whole set for z^3 + C at 640 x 480, black-and-white on a grey
# background of 64.
# "Set(&O)" has no submenu: Alt on its own, then O, chooses it.
focus "$main"
keys alt
keys o
dlg=$(wait_window '^Coordinate setting$' 'the "Coordinate setting" dialog (Alt, then O)')
expect_centred "$dlg" "the coordinate setting dialog"
# Its size is fixed: the window manager offers neither maximising nor
# resizing (the minimise and close boxes stay).
actions=$(xprop -id "$dlg" _NET_WM_ALLOWED_ACTIONS)
! grep -q '_NET_WM_ACTION_MAXIMIZE\|_NET_WM_ACTION_RESIZE' <<<"$actions" ||
  fail "the coordinate setting dialog can be maximised or resized: $actions"
grep -q '_NET_WM_ACTION_MINIMIZE' <<<"$actions" ||
  fail "the coordinate setting dialog cannot be minimised: $actions"
say "the coordinate setting dialog has a fixed size"
focus "$dlg"
shot set-dialog-opened
# The focus starts in the real start box; Tab goes on through the other three
# coordinate boxes.
keys ctrl+a; typed "-2.5"
keys Tab ctrl+a; typed "1.5"
keys Tab ctrl+a; typed "-1.5"
keys Tab ctrl+a; typed "1.5"
click "$dlg" 302 110   # opt3jyou "z^3 + C"
click "$dlg" 214 168   # opt640 "640x480" (in picSize at 3000, 2400)
click "$dlg" 326 216   # chkMono "B/W"
click "$dlg" 228 249   # txtbcr
keys ctrl+a; typed "64"
shot set-dialog-filled
click "$dlg" 344 284   # Command1 "Set"
wait_until 20 'the "Coordinate setting" dialog to close on "Set"' window_gone '^Coordinate setting$'
app_alive || fail "zelvar ended after the coordinate dialog"

# Maximised by a double-click on its caption bar, the window comes back to
# where it was when the run sizes it to the picture.
before=$(outer_rect "$main" | cut -d' ' -f1,2)
read -r left top _ _ <<<"$(outer_rect "$main")"
xdotool mousemove $((left + 200)) $((top + 8)) click --repeat 2 --delay 80 1
maximised() { xprop -id "$main" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_VERT; }
wait_until 10 "the main window to be maximised" maximised
shot maximised
run_picture cubic-bw
! maximised || fail "the main window is still maximised after the run"
after=$(outer_rect "$main" | cut -d' ' -f1,2)
[ "$after" = "$before" ] || fail "after maximising and a run the main window is at $after, was at $before"
say "a run after maximising leaves the window where it was ($after)"
width=$(xdotool getwindowgeometry --shell "$main" | sed -n 's/^WIDTH=//p')
[ "$width" = 640 ] || fail "after a 640 x 480 run the main window is $width pixels wide"
save_picture cubic-bw.bmp
"$render" -q --threads 2 --real=-2.5,1.5 --imag=-1.5,1.5 --power 3 --max-repeat 511 \
  --size 640x480 --mono --background 64,0,0 -o "$tmp/ref-cubic-bw.bmp" ||
  fail "zelvar-render failed for the z^3 picture"
same_picture "$work/cubic-bw.bmp" "$tmp/ref-cubic-bw.bmp" 640 480
shown_picture "$work/cubic-bw.bmp" 640 480
# C = 0 (column 400, row 240) never escapes and keeps the grey background.
[ "$(pixel "$work/cubic-bw.bmp" 400 240)" = "64,64,64" ] ||
  fail "the point C = 0 is $(pixel "$work/cubic-bw.bmp" 400 240), expected the background 64,64,64"

if [ -n "$bells" ]; then
  [ "$(bell_count)" -eq "$expected_bells" ] ||
    fail "$(bell_count) beeps for $expected_bells runs, expected one beep per run"
  say "one beep per run ($expected_bells runs)"
fi

# "End(&X)" ends the program.
focus "$main"
keys alt+f x
wait_until 20 'zelvar to end after "End(&X)"' app_gone
end_session
window_gone '^Zelvar' || fail "a Zelvar window is still shown after End"
shot ended
say "End(&X) ended the program"

# A PNG given on the command line opens with its view and paints it; saved
# again as PNG from the save dialog, it is the same file byte for byte.
"$render" -q --colors "$work/COLOR.DAT" --power 3 --max-repeat 1023 --size 320x240 \
  --real -1.8,1.8 --imag 1.35,-1.35 -o "$work/found.png" ||
  fail "zelvar-render could not write found.png"
open_picture opened found.png "the opened view"
shot opened-png
if [ -n "$bells" ]; then expected_bells=$((expected_bells + 1)); fi
save_picture again.png
cmp -s "$work/again.png" "$work/found.png" ||
  fail "again.png, saved from the window, differs from the found.png it opened"
say "found.png opened from the command line and saved again as PNG: the same file"
focus "$main"
keys alt+f x
wait_until 20 'zelvar to end after "End(&X)" (opened view)' app_gone
end_session

# Past double with the wheel: a view 1e-11 high centred on a Misiurewicz
# point (z^2 + C, preperiod 4, period 2), opened from a PNG, wheeled in
# twelve notches with the pointer on its centre pixel, to about 2.4e-15
# high. The picture saved there must be sharp: the double arithmetic paints
# that view in stripes of identical columns, while in the window's picture
# at most one neighbouring pair in twenty is alike (its flat bands: 8 of
# 319 when measured), and zelvar-render renders its view to the same file.
centre_re=-0.50629445819588922204047510099703515174147644279672614603160199673718570532639
centre_im=0.68399196808937301921751210428608861018491149122904107556499071684814785801368
read -r deep_real deep_imag <<<"$(python3 - "$centre_re" "$centre_im" <<'PY'
import sys
from decimal import Decimal, getcontext
getcontext().prec = 90
cr, ci = Decimal(sys.argv[1]), Decimal(sys.argv[2])
h = Decimal("1e-11")
w = h * 320 / 240
print(f"{cr - w / 2},{cr + w / 2} {ci - h / 2},{ci + h / 2}")
PY
)"
"$render" -q --colors "$work/COLOR.DAT" --max-repeat 1023 --size 320x240 \
  --real "$deep_real" --imag "$deep_imag" -o "$work/shallow.png" ||
  fail "zelvar-render could not write shallow.png"
open_picture deep shallow.png "the 1e-11 view"
geometry=$(xdotool getwindowgeometry --shell "$main")
top=$(($(sed -n 's/^HEIGHT=//p' <<<"$geometry") - 240))
focus "$main"
xdotool mousemove --window "$main" 160 $((top + 120))
sleep 0.3
for notch in $(seq 12); do
  xdotool click 4
  sleep 0.15
done
# The last run ends with 100 % after the caption has read something else.
sleep 1
deep_done() {
  tail -n 1 "$captions" | grep -q '"Zelvar 100% ' && [ "$(caption)" = "$(tail -n 1 "$captions" |
    sed 's/.*= "\(.*\)"$/\1/')" ]
}
wait_until 180 "the wheeled deep view to be painted" deep_done
sleep 1
wait_until 180 "the wheeled deep view to be painted" deep_done
shot deep-wheeled
save_picture deep.png
"$render" -q --from "$work/deep.png" -o "$work/deep-again.png" ||
  fail "zelvar-render could not render the deep view again"
cmp -s "$work/deep.png" "$work/deep-again.png" ||
  fail "deep.png, saved from the window, differs from zelvar-render's render of its view"
"$render" -q --from "$work/deep.png" --arithmetic double -o "$work/deep-double.png" ||
  fail "zelvar-render could not render the deep view in doubles"
python3 - "$work/deep.png" "$work/deep-double.png" <<'PY' || fail "the picture past double is not sharp"
import sys, zlib
from decimal import Decimal

def read(path):
    data = open(path, "rb").read()
    pos, idat, width, rows, view = 8, b"", 0, 0, ""
    while pos < len(data):
        n = int.from_bytes(data[pos:pos + 4], "big"); kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            width, rows = int.from_bytes(body[:4], "big"), int.from_bytes(body[4:8], "big")
        if kind == b"IDAT": idat += body
        if kind == b"tEXt" and body.startswith(b"zelvar\0"): view = body[7:].decode()
        pos += 12 + n
    raw = zlib.decompress(idat)
    stride = 1 + 3 * width
    assert all(raw[r * stride] == 0 for r in range(rows)), "a row filter other than none"
    columns = [bytes(raw[r * stride + 1 + 3 * x + c] for r in range(rows) for c in range(3))
               for x in range(width)]
    alike = sum(columns[x] == columns[x + 1] for x in range(width - 1))
    return view, alike, width - 1

view, alike, pairs = read(sys.argv[1])
imag = [l for l in view.splitlines() if l.startswith("imag ")][0][5:].split(",")
height = abs(Decimal(imag[1]) - Decimal(imag[0]))
assert height < Decimal("1e-14"), f"the view is {height} high"
_, striped, _ = read(sys.argv[2])
print(f"e2e: the view {height:.3g} high: {alike} of {pairs} neighbouring columns alike "
      f"(in doubles {striped})")
assert striped > pairs // 2, "the doubles do not stripe this view"
assert alike <= pairs // 20, "the window's picture has stripes"
PY
focus "$main"
keys alt+f x
wait_until 20 'zelvar to end after "End(&X)" (deep view)' app_gone
end_session


# At scale factor 2 the window (2050 x 1597 pixels with its frame) is larger
# than the 1600 x 1200 screen: it opens with its caption bar at the top of
# the screen (the frame's left edge within a pixel of the screen's, as the
# frame of 1 pixel is half a pixel at that scale) and reaches past the
# bottom and right edges.
(cd "$work" && QT_SCALE_FACTOR=2 exec "$zelvar") >"$log/zelvar-scaled.log" 2>&1 &
app_pid=$!
main=$(wait_window '^Zelvar$' 'the main window at scale factor 2')
placed_on_top() {
  local rect left top width height
  rect=$(outer_rect "$main") || return 1
  read -r left top width height <<<"$rect"
  [ "$top" -eq 0 ] && [ "$left" -ge 0 ] && [ "$left" -le 1 ] && [ "$width" -gt 1600 ]
}
wait_until 30 "the scaled window's caption bar to be at the top ($(outer_rect "$main"))" placed_on_top
shot scaled
say "at scale factor 2 the window opens with its caption bar on the screen: $(outer_rect "$main")"
focus "$main"
keys alt+f x
wait_until 20 'the scaled zelvar to end after "End(&X)"' app_gone
wait "$app_pid" 2>/dev/null || true
app_pid=""

say "PASS"
