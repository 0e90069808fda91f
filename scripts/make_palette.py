#!/usr/bin/env python3
"""Writes data/COLOR.DAT, the colour data file shipped with Zelvar.

The palette is a path through 5-bit RGB space (components 0..31) in two
parts, so that low and high repetition counts are both told apart.

The first entries colour the few repetitions of the points far outside the
set, which cover most of a whole-set view: with the limit 511, entry k takes
counts 2k and 2k + 1, so entries 0 to 10 carry counts 0 to 21 (with 255,
entry k takes count k). They step as far as the smoothness rule allows, 3 in
each component that changes (the largest step of the whole palette), from
deep blue through blue, violet, magenta, red, orange and gold to warm white
(entry 26), so each band of a whole-set view differs from its neighbours in
hue or brightness at a glance, and the bands close to the set glow.

The other entries are spaced evenly along a long path, measured in the
largest single-component change, from the warm white through sky, azure,
deep blue, purple, red, gold, teal, green, lime, orange, pink, violet and
cornflower to ivory, the colour of the slowest escapes: the bands of deeper
views (the default view's counts run from about 60 up) stay fine and smooth.
Neighbouring entries always differ by at least one step in some component,
so every entry is a different colour.

Each entry is written as a colour word: blue in bits 1-5, red in bits 6-10,
green in bits 11-15. Sixteen lines of sixteen words, comma separated, so
the file also exercises the field reader. The build does not run this
script; the generated file is committed.

Usage: scripts/make_palette.py [output path]   (default data/COLOR.DAT)
"""
import os
import sys

# The largest change of any component between neighbouring entries.
MAX_STEP = 3

# (red, green, blue), 0..31 each. The first part: one entry every MAX_STEP
# along each leg, so the legs' lengths are multiples of MAX_STEP.
FIRST = [
    (0, 1, 11),    # deep blue
    (6, 7, 17),    # blue
    (15, 4, 23),   # violet
    (24, 2, 20),   # magenta
    (30, 8, 8),    # red
    (31, 20, 0),   # orange
    (31, 29, 6),   # gold
    (31, 31, 27),  # warm white
]
# The second part, from the first part's last colour on.
SECOND = [
    (31, 31, 27),  # warm white
    (8, 26, 31),   # sky
    (0, 12, 28),   # azure
    (2, 2, 16),    # deep blue
    (20, 0, 22),   # purple
    (28, 2, 6),    # red
    (31, 24, 4),   # gold
    (4, 16, 20),   # teal
    (8, 26, 8),    # green
    (22, 31, 14),  # lime
    (31, 16, 2),   # orange
    (31, 18, 31),  # pink
    (12, 8, 31),   # violet
    (10, 20, 31),  # cornflower
    (30, 31, 22),  # ivory
]
ENTRIES = 256


def chebyshev(a, b):
    return max(abs(x - y) for x, y in zip(a, b))


def step_path(keys):
    """Every colour one MAX_STEP apart along the legs, the last key included."""
    points = [keys[0]]
    for a, b in zip(keys, keys[1:]):
        length = chebyshev(a, b)
        if length % MAX_STEP:
            sys.exit(f"leg {a} -> {b} is {length} long, not a multiple of {MAX_STEP}")
        steps = length // MAX_STEP
        for i in range(1, steps + 1):
            points.append(tuple(int(round(x + (y - x) * i / steps)) for x, y in zip(a, b)))
    return points


def sample_path(keys, count):
    """`count` colours spaced evenly along the path, both ends included."""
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
    first = step_path(FIRST)
    points = first[:-1] + sample_path(SECOND, ENTRIES - len(first) + 1)
    if len(set(points)) != ENTRIES:
        sys.exit(f"only {len(set(points))} distinct colours")
    for a, b in zip(points, points[1:]):
        if not 0 < chebyshev(a, b) <= MAX_STEP:
            sys.exit(f"neighbours {a} and {b} are not one step apart")
    words = [f"{word(p):04X}" for p in points]
    with open(out, "w", newline="\n") as f:
        for row in range(0, ENTRIES, 16):
            f.write(",".join(words[row:row + 16]) + "\n")


if __name__ == "__main__":
    main()
