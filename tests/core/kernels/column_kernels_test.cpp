// The column kernels against EscapeCount, batch by batch: windows where
// the order of the products shows, orbits that repeat (which the fast
// kernels finish early), and points whose squares overflow, mixed in lanes
// with ordinary ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "core/kernels/escape.h"
#include "core/kernels/kernels.h"
#include "support/kernel_batch.h"

namespace zelvar {
namespace {

using testing::KernelCounts;
using testing::ReferenceCounts;

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMax = DBL_MAX;

// Windows full of long, chaotic orbits, one per exponent: there a product
// rounded in another order changes some counts (each window catches swapping
// the factors of one product of its formula), while elsewhere it hardly shows.
TEST(ColumnKernels, MatchEscapeCountNearTheBoundary) {
  struct Window {
    int exponent;
    double res, ree, ims, ime;
  };
  const Window windows[] = {
      {2, -1.255, -1.253, 0.0237, 0.0257},
      {3, -0.42, -0.40, 0.61, 0.63},
      {4, -0.13, -0.11, 0.66, 0.68},
      {6, 0.06, 0.08, 0.73, 0.75},
  };
  constexpr int kWidth = 160;
  constexpr int kHeight = 120;
  for (const Window& w : windows) {
    std::vector<double> cr(kWidth);
    std::vector<double> ci(kHeight);
    double value = w.res;
    for (double& c : cr) c = value, value = value + (w.ree - w.res) / kWidth;
    value = w.ims;
    for (double& c : ci) c = value, value = value + (w.ime - w.ims) / kHeight;
    const std::vector<int> expected = ReferenceCounts(w.exponent, cr, ci, 511);
    for (Kernel kernel : RunnableKernels()) {
      SCOPED_TRACE(::testing::Message() << "n=" << w.exponent << " " << KernelName(kernel));
      const std::vector<int> counts = KernelCounts(kernel, w.exponent, cr, ci, 511);
      int differing = 0;
      for (std::size_t p = 0; p < counts.size(); ++p) differing += counts[p] != expected[p];
      EXPECT_EQ(differing, 0);
    }
  }
}

// The fast kernels finish a pixel as soon as its z repeats bit for bit.
// Points whose orbits repeat at once, after a while or never, mixed in
// different orders so that lanes change between repeating and escaping
// pixels, batches smaller than a kernel's lanes (idle lanes repeat z = 0
// and must never be finished), and repetition limits around the steps at
// which the kernels compare and save orbit points.
TEST(ColumnKernels, MatchEscapeCountForOrbitsThatRepeat) {
  struct Point {
    double cr, ci;
  };
  const Point points[] = {
      {0, 0},             // z = 0 at once
      {-1, 0},            // 0, -1, 0, ...
      {-2, 0},            // 0, -2, 2, 2, ...: |z|^2 is exactly 4
      {0, 1},             // 0, i, -1+i, -i, -1+i, ...
      {0, -1},            // and its mirror image
      {2, 0},             // 0, 2, 6: escapes at the second evaluation
      {1, 0},             // reaches 2 (the fixed point of C = -2), then escapes
      {-0.1, 0.1},        // inside: z repeats from step 29 on
      {-1.1, 0.05},       // inside: from step 89 on
      {-0.12, 0.75},      // inside, a cycle of 3: from step 37 on
      {0.25, 0},          // creeps toward 1/2: no repeat within 511
      {-0.75, 0},         // the same at the neck of the first bulb
      {0.3, 0},           // escapes at count 11
      {-1.2553, 0.0243},  // near the boundary: neither escapes nor repeats
      {-0.7453, 0.1127},  // escapes at count 73
      {-4, 3},            // |C| > 2: escapes at once
  };
  // A batch shares its rows' imaginary parts among its columns, so the real
  // parts go into columns and the imaginary parts into rows: the batch then
  // holds every point and every mix of one's real and another's imaginary
  // part. Layouts: as listed; shuffled copies, so that lanes go from one kind
  // of orbit to another; and tiny all-repeating batches.
  struct Layout {
    std::vector<double> cr, ci;
  };
  std::vector<Layout> layouts(2);
  for (const Point& p : points) {
    layouts[0].cr.push_back(p.cr);
    layouts[0].ci.push_back(p.ci);
  }
  unsigned random = 12345;
  const auto pick = [&] {
    random = random * 1103515245u + 12345u;
    return points[(random >> 16) % std::size(points)];
  };
  for (int k = 0; k < 61; ++k) layouts[1].cr.push_back(pick().cr);
  for (int k = 0; k < 37; ++k) layouts[1].ci.push_back(pick().ci);
  for (int rows = 1; rows <= 40; rows += 3) {
    layouts.push_back({{rows % 2 ? 0.0 : -1.0}, std::vector<double>(rows, 0.0)});
  }

  for (int exponent : {2, 3, 4, 6}) {
    for (int maxRepeat : {0, 1, 2, 7, 8, 9, 63, 64, 65, 255, 511, 1000}) {
      for (std::size_t l = 0; l < layouts.size(); ++l) {
        const Layout& layout = layouts[l];
        const std::size_t rows = layout.ci.size();
        const std::vector<int> expected =
            ReferenceCounts(exponent, layout.cr, layout.ci, maxRepeat);
        for (Kernel kernel : RunnableKernels()) {
          SCOPED_TRACE(::testing::Message() << "n=" << exponent << " max=" << maxRepeat
                                            << " layout " << l << " " << KernelName(kernel));
          const std::vector<int> counts =
              KernelCounts(kernel, exponent, layout.cr, layout.ci, maxRepeat);
          for (std::size_t p = 0; p < counts.size(); ++p) {
            ASSERT_EQ(counts[p], expected[p])
                << "at C = " << layout.cr[p / rows] << " + " << layout.ci[p % rows] << "i";
          }
        }
      }
    }
  }
}

// Pixels whose C lies outside the circle of radius 2 escape at once and
// never take a lane, also when they sit among other pixels of a column:
// the kernels hand out the rows after a finished lane's pixel in runs, and a
// run with such a pixel in it must be handed out pixel by pixel. Columns that
// leave the circle at their ends (as a view of the whole set does), and
// columns where every other row lies outside it.
TEST(ColumnKernels, MatchEscapeCountWherePixelsEscapeAtOnceAmongOthers) {
  std::vector<double> cr;
  for (int k = 0; k < 12; ++k) cr.push_back(-1.9 + 0.2 * k);
  std::vector<double> ends;  // -2.4 .. 2.4: outside the circle at both ends
  for (int row = 0; row < 97; ++row) ends.push_back(-2.4 + 0.05 * row);
  std::vector<double> alternating;  // in and out of the circle by turns
  for (int row = 0; row < 90; ++row) alternating.push_back(row % 2 ? 2.5 + 0.01 * row : 0.01 * row);
  for (const std::vector<double>* ci : {&ends, &alternating}) {
    for (int exponent : {2, 3, 4, 6}) {
      for (int maxRepeat : {0, 5, 511}) {
        const std::vector<int> expected = ReferenceCounts(exponent, cr, *ci, maxRepeat);
        for (Kernel kernel : RunnableKernels()) {
          SCOPED_TRACE(::testing::Message() << "n=" << exponent << " max=" << maxRepeat << " "
                                            << KernelName(kernel) << " rows " << ci->size());
          EXPECT_EQ(KernelCounts(kernel, exponent, cr, *ci, maxRepeat), expected);
        }
      }
    }
  }
}

// Counts far beyond 16 bits: at the neck of the set near C = -0.75 a point
// at height y escapes after about pi / y repetitions, so these rows escape
// after some 30000 to 130000 repetitions, or not within the limit.
TEST(ColumnKernels, MatchEscapeCountForLongOrbits) {
  const std::vector<double> cr = {-0.75, -0.75 + 1e-7, -0.7500003};
  std::vector<double> ci;
  for (double y = 2.4e-5; y < 1.1e-4; y = y * 1.3) ci.push_back(y);
  for (int maxRepeat : {40000, 100000, 1048575}) {
    const std::vector<int> expected = ReferenceCounts(2, cr, ci, maxRepeat);
    EXPECT_GT(*std::max_element(expected.begin(), expected.end()), 32767);
    for (Kernel kernel : RunnableKernels()) {
      SCOPED_TRACE(::testing::Message() << "max=" << maxRepeat << " " << KernelName(kernel));
      EXPECT_EQ(KernelCounts(kernel, 2, cr, ci, maxRepeat), expected);
    }
  }
}

// Rows and columns that mix overflowing values with ordinary points near the
// set, so that vector lanes holding both run side by side.
std::vector<double> MixedRealParts() {
  return {-1.255, 1e154, -0.75, kMax,   0.25, -kInf, -2.0, 1e155,  0.0,  kNaN,
          -1.0,   -kMax, 0.3,   1e-300, kInf, -1.5,  2.0,  -1e160, 0.26, 1.4e154};
}
std::vector<double> MixedImaginaryParts() {
  return {0.0237, 0.0,  1e154, -0.1, kMax, 0.65,   -kInf,    0.1,    -1e200, 1.0,  kNaN, 0.5,
          -kMax,  0.02, 2.0,   kInf, -0.6, 1e-320, -1.5e154, 0.0257, 0.3,    -0.3, 1e300};
}

// Every kernel counts such batches as EscapeCount does: overflowing points
// escape at once in their lanes while their neighbours go on.
TEST(ColumnKernels, MatchEscapeCountForOverflowingPoints) {
  const std::vector<double> cr = MixedRealParts();
  const std::vector<double> ci = MixedImaginaryParts();
  for (int n : {2, 3, 4, 6}) {
    for (int maxRepeat : {511, 255}) {
      const std::vector<int> expected = ReferenceCounts(n, cr, ci, maxRepeat);
      for (Kernel kernel : RunnableKernels()) {
        const std::vector<int> counts = KernelCounts(kernel, n, cr, ci, maxRepeat);
        for (std::size_t p = 0; p < counts.size(); ++p) {
          EXPECT_EQ(counts[p], expected[p])
              << KernelName(kernel) << " n=" << n << " max=" << maxRepeat
              << " C=" << testing::ShowDouble(cr[p / ci.size()]) << ","
              << testing::ShowDouble(ci[p % ci.size()]);
        }
      }
    }
  }
}

}  // namespace
}  // namespace zelvar
