#!/usr/bin/env bash
# The checks CI runs after the test suite (scripts/test.sh), on the build it
# left: the naming check, the Debian package built and installed, the suite
# again under the sanitizers, and each fuzz target for a while.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD_DIR:-build/ci}

# The names in the sources against the conventions of .clang-tidy.
bash scripts/naming_check.sh "$build"

# The Debian package: built with CPack, installed on this machine (with the
# runtime libraries it depends on), and its command-line renderer run from
# the installed path.
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$build/package"
deb=$(ls -t "$build"/package/zelvar_*.deb | head -n1)
deb=$(realpath "$deb")
dpkg-deb --info "$deb"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --reinstall "$deb"
/usr/bin/zelvar-render --version
for f in /usr/bin/zelvar /usr/bin/zelvar-desktop /usr/share/zelvar/COLOR.DAT \
         /usr/share/applications/zelvar.desktop /usr/share/icons/hicolor/32x32/apps/zelvar.png; do
  [ -e "$f" ] || { echo "the installed package lacks $f" >&2; exit 1; }
done
# The desktop launcher makes the per-user folder and copies COLOR.DAT into it.
launch_home=$(mktemp -d)
status=0
HOME=$launch_home QT_QPA_PLATFORM=offscreen timeout 3 /usr/bin/zelvar-desktop || status=$?
[ "$status" -eq 124 ] || [ "$status" -eq 0 ] || { echo "zelvar-desktop ended with status $status" >&2; exit 1; }
cmp /usr/share/zelvar/COLOR.DAT "$launch_home/Zelvar/COLOR.DAT"
rm -rf "$launch_home"
echo "package $(basename "$deb") installed and working"

# The whole suite once more under AddressSanitizer and UndefinedBehaviorSanitizer.
bash scripts/sanitize.sh
# Each libFuzzer target for about 30 seconds.
bash scripts/fuzz.sh 30
