// The brute-force count of a deep picture's pixel: every evaluation of
// z <- z^n + C in MPFR. Slow; the deep arithmetic's reference, and its
// fallback for a pixel it cannot vouch for.
#pragma once

#include "core/deep/deep_frame.h"

namespace zelvar {

/// The count of pixel (x, y) of `frame` (as EscapeCount: evaluations before
/// the one whose |z|^2 exceeded 4, or kNoEscape after maxRepeat + 1), with
/// every operation in MPFR at `bits` of precision. A Julia frame starts z at
/// the pixel's point with K in C's place.
int BruteForceCount(const DeepFrame& frame, long x, long y, long bits);

/// The precision BruteForceCount is given by the program: DepthBits + 64.
long BruteForceBits(const DeepFrame& frame);

}  // namespace zelvar
