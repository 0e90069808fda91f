#!/usr/bin/env python3
"""Writes data/COLOR.DAT, the colour data file shipped with Zelvar.

The palette is a path through 5-bit RGB space (components 0..31) along
key colours: from near black through deep blue, cyan and white to gold,
red and purple, then a second loop through teal, green and lime to a warm
white, and a last one through pink, violet and sky blue to ivory, the
colour of the slowest escapes. The 256 entries are spaced evenly along the path measured in
the largest single-component change, so that neighbouring entries always
differ by at least one step in some component: every entry is a different
colour, and bands are equally fine everywhere.

Each entry is written as a colour word: blue in bits 1-5, red in bits 6-10,
green in bits 11-15. Sixteen lines of sixteen words, comma separated, so
the file also exercises the field reader. The build does not run this
script; the generated file is committed.

Usage: scripts/make_palette.py [output path]   (default data/COLOR.DAT)
"""
import os
import sys

# (red, green, blue), 0..31 each.
KEYS = [
    (0, 0, 3),     # near black, a hint of blue
    (0, 2, 16),    # deep blue
    (0, 12, 28),   # azure
    (4, 28, 31),   # cyan
    (31, 31, 31),  # white
    (31, 25, 6),   # gold
    (31, 12, 0),   # orange
    (26, 0, 6),    # red
    (20, 0, 22),   # purple
    (6, 2, 26),    # indigo
    (0, 14, 18),   # teal
    (8, 26, 8),    # green
    (22, 31, 14),  # lime
    (31, 30, 24),  # warm white
    (31, 18, 31),  # pink
    (12, 8, 31),   # violet
    (8, 24, 31),   # sky
    (31, 31, 27),  # ivory
]
ENTRIES = 256


def chebyshev(a, b):
    return max(abs(x - y) for x, y in zip(a, b))


def sample_path(keys, count):
    lengths = [chebyshev(a, b) for a, b in zip(keys, keys[1:])]
    total = sum(lengths)
    if total < count - 1:
        sys.exit(f"path too short: {total} steps for {count} entries")
    points = []
    for i in range(count):
        s = total * i / (count - 1)
        seg = 0
        while seg < len(lengths) - 1 and s > lengths[seg]:
            s -= lengths[seg]
            seg += 1
        t = s / lengths[seg]
        a, b = keys[seg], keys[seg + 1]
        points.append(tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b)))
    return points


def word(rgb):
    red, green, blue = rgb
    return (green << 11) | (red << 6) | (blue << 1)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "data", "COLOR.DAT")
    points = sample_path(KEYS, ENTRIES)
    if len(set(points)) != ENTRIES:
        sys.exit(f"only {len(set(points))} distinct colours")
    words = [f"{word(p):04X}" for p in points]
    with open(out, "w", newline="\n") as f:
        for row in range(0, ENTRIES, 16):
            f.write(",".join(words[row:row + 16]) + "\n")


if __name__ == "__main__":
    main()
