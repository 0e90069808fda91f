// Repetition limits: the deepest limit any picture may have, and the ladder
// of limits the window steps through (2^k - 1, so that the colour rule's
// 512-count cycle ends where a limit does).
#pragma once

namespace zelvar {

/// The deepest repetition limit of any picture (command line, view text,
/// window): 2^31 - 1, the largest int.
inline constexpr int kDeepestLimit = 2147483647;
/// The shallowest limit on the ladder.
inline constexpr int kShallowestLimit = 255;

/// The next limit up the ladder: the smallest 2^k - 1 above `limit`, at
/// most kDeepestLimit; `limit` itself when there is none.
int DeeperLimit(int limit);
/// The next limit down the ladder: the largest 2^k - 1 below `limit`, at
/// least kShallowestLimit; `limit` itself when there is none.
int ShallowerLimit(int limit);

}  // namespace zelvar
