// The escape-time iteration: counts that pin the counting rule, the strict
// test, the order of operations and the limit, checked through EscapeCount
// and through every column kernel.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/kernels/escape.h"
#include "core/kernels/kernels.h"
#include "support/kernel_batch.h"

namespace zelvar {
namespace {

// Checks one point through EscapeCount and every kernel (a 1 x 1 batch).
void ExpectCount(int exponent, double cr, double ci, int maxRepeat, int expected) {
  SCOPED_TRACE(::testing::Message() << "n=" << exponent << " C=" << testing::ShowDouble(cr) << ", "
                                    << testing::ShowDouble(ci) << "i maxRepeat=" << maxRepeat);
  EXPECT_EQ(EscapeCount(exponent, cr, ci, maxRepeat), expected);
  for (Kernel kernel : RunnableKernels()) {
    EXPECT_EQ(testing::KernelCounts(kernel, exponent, {cr}, {ci}, maxRepeat)[0], expected)
        << "kernel " << KernelName(kernel);
  }
}

struct PointCase {
  int exponent;
  double cr;
  double ci;
  int expected;
};

// Points whose every intermediate value is a small whole number: each
// operation is exact, so these pin the counting rule and the strict test.
TEST(EscapeCount, SmallExactPoints) {
  const PointCase cases[] = {
      {2, 3, 0, 0},                         // escapes at the first evaluation
      {2, 2, 0, 1},                         // |z|^2 = 4 does not escape, then 36
      {2, 1, 0, 2},                         // 1, 2 (exactly 4), 5
      {2, 0, 2, 1},                         // 2i, then -4 + 2i
      {2, 1, 1, 1},                         // 1 + i, then 1 + 3i
      {2, -2, 0, kNoEscape},                // -2, 2, 2, ... always exactly 4
      {2, 0, 0, kNoEscape},  {3, 1, 0, 2},  // 1, 2, 9
      {4, 1, 0, 2},                         // 1, 2, 17
      {6, 1, 0, 2},                         // 1, 2, 65
  };
  for (const PointCase& c : cases) ExpectCount(c.exponent, c.cr, c.ci, 511, c.expected);
}

// Counts that depend on the exact order of the products: starting the first
// imaginary product with the constant times zr would give 404 and 188.
TEST(EscapeCount, ProductOrderOfHigherExponents) {
  const PointCase cases[] = {
      {4, -1.03, -0.15, 403},
      {6, 0.76, -0.3, 186},
  };
  for (const PointCase& c : cases) ExpectCount(c.exponent, c.cr, c.ci, 511, c.expected);
}

TEST(EscapeCount, OtherExponentsNeverEscape) {
  for (int exponent : {-2, 0, 1, 5, 7, 8}) {
    EXPECT_EQ(EscapeCount(exponent, 3, 0, 511), kNoEscape) << exponent;
    EXPECT_EQ(EscapeCount(exponent, 1e300, 0, 511), kNoEscape) << exponent;
  }
}

// A point on the real axis just right of 0.25 whose count is `target` when
// the limit is high: the count falls as C moves right, so bisect for it.
double RealPointWithCount(int target) {
  double lo = 0.25;  // never escapes
  double hi = 0.5;   // escapes early
  for (int i = 0; i < 200; ++i) {
    const double mid = lo + (hi - lo) / 2;
    const int count = EscapeCount(2, mid, 0, 100000);
    if (count == target) return mid;
    if (count == kNoEscape || count > target) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  ADD_FAILURE() << "no point with count " << target;
  return 0;
}

// A pixel is given maxRepeat + 1 evaluations: escaping at the last of them
// gives slot maxRepeat; needing one more leaves it unpainted.
TEST(EscapeCount, LastPermittedEvaluation) {
  for (int maxRepeat : {511, 255}) {
    const double atLimit = RealPointWithCount(maxRepeat);
    const double beyond = RealPointWithCount(maxRepeat + 1);
    ExpectCount(2, atLimit, 0, maxRepeat, maxRepeat);
    ExpectCount(2, atLimit, 0, maxRepeat - 1, kNoEscape);
    ExpectCount(2, beyond, 0, maxRepeat, kNoEscape);
  }
  // With exact arithmetic: C = 1 escapes at its third evaluation.
  ExpectCount(2, 1, 0, 2, 2);
  ExpectCount(2, 1, 0, 1, kNoEscape);
  // A negative limit still allows the first evaluation.
  ExpectCount(2, 3, 0, -5, 0);
  ExpectCount(2, 1, 0, -5, kNoEscape);
}

// Coordinates whose squares or sum leave the double range, and infinite or
// not-a-number parts (reachable through a step that overflowed, or from a
// caller that hands them in): the sum is infinite or not a number, and
// "not (sum <= 4)" counts both as escaped, so each point escapes at its
// first evaluation. That evaluation gives z = C exactly, so this holds for
// every exponent and limit.
TEST(EscapeCount, HugeCoordinatesEscapeAtOnce) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double max = std::numeric_limits<double>::max();
  const double points[][2] = {
      {1e154, 0},    {0, 1e154},      {1e154, 1e154},  {-1e154, -1e154},   {1.5e154, 0},
      {0, -1.5e154}, {-1e155, 0},     {1e155, 1e-300}, {1e200, 0},         {-1e200, 0},
      {0, 1e200},    {1e200, -1e200}, {1e300, 3},      {1.7e308, 1.7e308}, {max, 0},
      {0, max},      {-max, -max},    {max, -max},     {-max, 1},          {1e-300, 1e154},
      {-2.5, 1e160}, {1e154, -0.5},   {inf, 0},        {0, -inf},          {-inf, inf},
      {nan, 0},      {0, nan},        {nan, nan},      {inf, nan},
  };
  for (int exponent : {2, 3, 4, 6}) {
    for (int maxRepeat : {511, 255, 0}) {
      for (const auto& p : points) ExpectCount(exponent, p[0], p[1], maxRepeat, 0);
    }
  }
}

}  // namespace
}  // namespace zelvar
