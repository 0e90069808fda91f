#!/usr/bin/env bash
# Writes tests/reference/digests.txt afresh from reference_counts.cpp, the
# minimal escape-time program that the reference-count tests check the core
# against. Run it only when the views in reference_counts.cpp change; the
# counts of a view never change.
#
#   bash tests/reference/regenerate.sh
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"${CXX:-g++}" -std=c++20 -O2 -Wall -Wextra -Werror -ffp-contract=off \
  reference_counts.cpp -o "$work/reference_counts"
"$work/reference_counts" >"$work/digests.txt"
mv "$work/digests.txt" digests.txt
echo "wrote $(pwd)/digests.txt ($(grep -vc '^#' digests.txt) views)"
