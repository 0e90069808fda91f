#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, run and test Zelvar.
# Safe to run repeatedly: packages already present are skipped by apt-get.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libpng-dev libgtest-dev libgmock-dev libbenchmark-dev
  libmpfr-dev libgmp-dev
  clang libclang-rt-14-dev clang-tidy
  fonts-ipafont-gothic
  xvfb xdotool imagemagick x11-utils xauth openbox libx11-dev
  binutils file dpkg-dev
  parallel time
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
