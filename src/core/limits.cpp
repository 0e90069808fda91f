/*
 * Steps a repetition limit one rung up or down the ladder of limits 2^k - 1, from 255 to 2^31 - 1.
 */
#include "core/limits.h"

namespace zelvar {

int DeeperLimit(int limit) {
  int next = kShallowestLimit;
  while (next <= limit && next < kDeepestLimit) next = next * 2 + 1;
  return next > limit ? next : limit;
}

int ShallowerLimit(int limit) {
  if (limit <= kShallowestLimit) return limit;
  int next = kDeepestLimit;
  while (next >= limit && next > kShallowestLimit) next /= 2;
  return next;
}

}  // namespace zelvar
