// Points whose orbit keeps one coordinate fixed while the other moves.
//
// The fast kernels finish a pixel as soon as its z repeats bit for bit: z
// must equal a saved point of its orbit in both coordinates, in every lane.
// On the real axis (ci exactly 0) zi stays 0 for every exponent, and for
// n = 3 the imaginary axis (cr exactly 0) maps to itself, so zr stays 0. A
// repeat check that compares only one coordinate, or only part of the
// lanes, takes such an orbit for a cycle and reports "never escapes" for a
// point that escapes. The points below escape after a spread of counts, so
// that whatever step a lane takes its pixel at, some check falls before the
// escape; each batch holds every point many times, so that every lane of
// every kernel gets some of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "core/kernels/escape.h"
#include "core/kernels/kernels.h"
#include "support/kernel_batch.h"

namespace zelvar {
namespace {

using testing::KernelCounts;
using testing::ReferenceCounts;

// Both documented limits and one far above them, where the repeat shortcut
// saves the most.
constexpr int kHighLimit = 100000;
constexpr int kLimits[] = {255, 511, kHighLimit};

// The counts the axis points are chosen for: every small count (a lane's
// first repeat check can come 1 to 8 steps after it takes its pixel), the
// steps around the check and save intervals and counts at and around the
// documented limits; each of these many times over, so that every lane
// takes them at many different steps. And long orbits up to the high limit
// and beyond 16 bits, where every lane meets many checks before the escape,
// so that a few copies are enough.
const std::vector<int> kShortTargets = {1,  2,  3,   4,   5,   6,   7,   8,   9,  10, 11,
                                        12, 13, 14,  15,  16,  17,  24,  31,  32, 33, 63,
                                        64, 65, 100, 254, 255, 256, 510, 511, 512};
const std::vector<int> kLongTargets = {1000, 4000, 32767, 32768, 65536, 99999, 100000, 100001};

// Along the segment from `inside` (a point that never escapes) to `outside`
// (one that escapes at once), a point whose count is `target`: the count
// grows towards the edge of the set, so bisect for it. Returns false when
// no double on the segment has that count.
bool AxisPointWithCount(int exponent, double insideR, double insideI, double outsideR,
                        double outsideI, int target, double* cr, double* ci) {
  double lo = 0;  // fraction of the way from inside to outside
  double hi = 1;
  for (int i = 0; i < 200; ++i) {
    const double t = lo + (hi - lo) / 2;
    if (t == lo || t == hi) break;  // no double in between
    const double r = insideR + t * (outsideR - insideR);
    const double m = insideI + t * (outsideI - insideI);
    const int count = EscapeCount(exponent, r, m, target + 1);
    if (count == target) {
      *cr = r;
      *ci = m;
      return true;
    }
    if (count == kNoEscape || count > target) {
      lo = t;
    } else {
      hi = t;
    }
  }
  return false;
}

// The real parts of points on the real axis (ci = 0) with the target
// counts: beyond the edge of the set to the right and, where the counts
// reach them, to the left.
std::vector<double> RealAxisPoints(int exponent, const std::vector<int>& targets) {
  std::vector<double> points;
  for (double outside : {2.5, -2.5}) {
    // 0 never escapes for any exponent; nor does -0.2 (it lies on the
    // segment from 0 to the left end of the set for every exponent). To the
    // left the counts stay small: look there for short orbits only.
    const double inside = outside > 0 ? 0.0 : -0.2;
    if (outside < 0 && targets.back() > 512) continue;
    for (int target : targets) {
      double cr;
      double ci;
      if (AxisPointWithCount(exponent, inside, 0, outside, 0, target, &cr, &ci)) {
        EXPECT_EQ(ci, 0.0);
        points.push_back(cr);
      } else if (outside > 0) {
        // To the left some small counts do not occur (for n = 2 none at all:
        // there every point either stays bounded or has |C| > 2).
        ADD_FAILURE() << "n=" << exponent << ": no real point with count " << target;
      }
    }
  }
  return points;
}

// For n = 3: the imaginary parts of points on the imaginary axis (cr = 0)
// with the target counts, above and below the set.
std::vector<double> ImaginaryAxisPoints(const std::vector<int>& targets) {
  std::vector<double> points;
  for (double outside : {2.5, -2.5}) {
    for (int target : targets) {
      double cr;
      double ci;
      if (!AxisPointWithCount(3, 0, 0, 0, outside, target, &cr, &ci)) {
        ADD_FAILURE() << "no imaginary point with count " << target;
        continue;
      }
      EXPECT_EQ(cr, 0.0);
      points.push_back(ci);
    }
  }
  return points;
}

// Each value `times` times, the copies spread through the list.
std::vector<double> Repeated(const std::vector<double>& values, int times) {
  std::vector<double> out;
  for (int k = 0; k < times; ++k) {
    out.insert(out.end(), values.begin(), values.end());
    std::rotate(out.end() - static_cast<long>(values.size()),
                out.end() - static_cast<long>(values.size()) + k % values.size(), out.end());
  }
  return out;
}

void ExpectKernelsMatch(int exponent, const std::vector<double>& cr, const std::vector<double>& ci,
                        const char* what) {
  for (int maxRepeat : kLimits) {
    const std::vector<int> expected = ReferenceCounts(exponent, cr, ci, maxRepeat);
    for (Kernel kernel : RunnableKernels()) {
      const std::vector<int> counts = KernelCounts(kernel, exponent, cr, ci, maxRepeat);
      int differing = 0;
      std::string first;
      for (std::size_t p = 0; p < counts.size(); ++p) {
        if (counts[p] == expected[p]) continue;
        if (differing++ == 0) {
          first = "C = " + testing::ShowDouble(cr[p / ci.size()]) + " + " +
                  testing::ShowDouble(ci[p % ci.size()]) + "i: expected " +
                  std::to_string(expected[p]) + ", got " + std::to_string(counts[p]);
        }
      }
      EXPECT_EQ(differing, 0) << what << ", n=" << exponent << " max=" << maxRepeat << " "
                              << KernelName(kernel) << "; first at " << first;
    }
  }
}

TEST(AxisPoints, RealAxisKeepsZiAtZeroInEveryKernel) {
  for (int exponent : {2, 3, 4, 6}) {
    // Columns: the points, several times over in different orders; rows:
    // the real axis, with +0 and -0 (whose zi may flip sign from step to
    // step, which is no repeat).
    const std::vector<double> rows = {0.0, 0.0, 0.0, -0.0, 0.0, 0.0, 0.0, -0.0, 0.0};
    ExpectKernelsMatch(exponent, Repeated(RealAxisPoints(exponent, kShortTargets), 3), rows,
                       "real axis");
    ExpectKernelsMatch(exponent, RealAxisPoints(exponent, kLongTargets), {0.0, -0.0, 0.0},
                       "real axis, long orbits");
  }
}

TEST(AxisPoints, ImaginaryAxisKeepsZrAtZeroForCubes) {
  const std::vector<double> columns = {0.0, 0.0, -0.0, 0.0, 0.0, -0.0, 0.0};
  ExpectKernelsMatch(3, columns, Repeated(ImaginaryAxisPoints(kShortTargets), 3), "imaginary axis");
  ExpectKernelsMatch(3, {0.0, -0.0, 0.0}, ImaginaryAxisPoints(kLongTargets),
                     "imaginary axis, long orbits");
}

}  // namespace
}  // namespace zelvar
