#!/bin/bash
# The desktop launcher zelvar-desktop, run with a stand-in for zelvar that
# records where it was started and what it was told: it works in the user's
# folder, falls back to a folder it can use when that one cannot be made,
# passes what went wrong to the window, and shows a failure that stops the
# start in a desktop notification.
#
#   launcher_test.sh LAUNCHER COLOR.DAT
set -u
launcher=$1
colors=$2
failures=0
scratch=$(mktemp -d)
trap 'chmod -R u+rwx "$scratch"; rm -rf "$scratch"' EXIT

# An installed tree: PREFIX/bin/zelvar-desktop and zelvar, PREFIX/share/zelvar.
prefix=$scratch/prefix
mkdir -p "$prefix/bin" "$prefix/share/zelvar" "$scratch/home" "$scratch/tmp" "$scratch/tools"
cp "$launcher" "$prefix/bin/zelvar-desktop"
cp "$colors" "$prefix/share/zelvar/COLOR.DAT"
cat > "$prefix/bin/zelvar" <<'STANDIN'
#!/bin/sh
{ echo "cwd=$(pwd)"; echo "notice=${ZELVAR_NOTICE:-}"; } > "$RECORD"
STANDIN
chmod +x "$prefix/bin/zelvar"
# A notify-send that records what it was asked to show.
cat > "$scratch/tools/notify-send" <<'STANDIN'
#!/bin/sh
echo "$*" > "$NOTIFIED"
STANDIN
chmod +x "$scratch/tools/notify-send"
export RECORD=$scratch/record NOTIFIED=$scratch/notified TMPDIR=$scratch/tmp

# run WHAT ENV... : runs the launcher with the environment given (and PATH
# and the recording variables), from a folder that is not the work folder.
run() {
  local what=$1
  shift
  rm -f "$RECORD" "$NOTIFIED"
  echo "== $what"
  (cd / && env -i PATH="$scratch/tools:${syspath:-/usr/bin:/bin}" RECORD="$RECORD" NOTIFIED="$NOTIFIED" \
    TMPDIR="$TMPDIR" "$@" "$prefix/bin/zelvar-desktop" 2>"$scratch/stderr")
  status=$?
  record=$(cat "$RECORD" 2>/dev/null)
}

expect() {  # expect DESCRIPTION CONDITION...
  local description=$1
  shift
  if "$@"; then
    echo "ok: $description"
  else
    echo "FAIL: $description"
    echo "  record: $record"
    echo "  stderr: $(cat "$scratch/stderr")"
    failures=$((failures + 1))
  fi
}

run "ordinary start" HOME="$scratch/home"
expect "starts in ~/Zelvar" [ "$record" = "cwd=$scratch/home/Zelvar
notice=" ]
expect "COLOR.DAT copied" cmp -s "$colors" "$scratch/home/Zelvar/COLOR.DAT"

: > "$scratch/home/not-a-folder"
run "work folder cannot be made" HOME="$scratch/home" ZELVAR_WORKDIR="$scratch/home/not-a-folder/sub"
expect "falls back to HOME and says why" [ "$record" = "cwd=$scratch/home
notice=Cannot use the folder $scratch/home/not-a-folder/sub: Not a directory.
Zelvar works in $scratch/home for now; pictures saved with a plain name go there." ]

run "HOME not set"
expect "falls back to a folder of its own" [ -n "$record" ]
workdir=$(sed -n 's/^cwd=//p' <<<"$record")
expect "in TMPDIR" [ "${workdir#"$scratch/tmp/zelvar."}" != "$workdir" ] && [ -d "$workdir" ]
expect "says why" [ "$(sed -n '/^notice=/,$p' <<<"$record")" = "notice=HOME is not set, so there is no Zelvar folder to work in.
Zelvar works in $workdir for now; pictures saved with a plain name go there." ]
expect "with the colours" cmp -s "$colors" "$workdir/COLOR.DAT"

if [ "$(id -u)" != 0 ]; then
  mkdir -p "$scratch/locked" && chmod 0555 "$scratch/locked"
  run "HOME not writable" HOME="$scratch/locked"
  expect "falls back to a folder of its own" [ "$(sed -n 's/^cwd=//p' <<<"$record" | cut -c1-${#scratch})" = "$scratch" ]
fi

rm "$prefix/bin/zelvar"
# The system's own commands without any installed zelvar (the package may be
# installed on this machine), so that the launcher finds none on PATH either.
mkdir -p "$scratch/sysbin"
for f in /usr/bin/* /bin/*; do
  [ "${f##*/}" = zelvar ] || ln -sf "$f" "$scratch/sysbin/${f##*/}"
done
syspath=$scratch/sysbin
run "program missing" HOME="$scratch/home"
expect "exit 1" [ "$status" = 1 ]
expect "notification" grep -q "Zelvar cannot start the program zelvar is not installed" "$NOTIFIED"

exit $((failures > 0))
