// The Julia count and the column kernels' Julia batches against the test's
// own Julia reference (support/julia_reference.h): small orbits whose every
// value is exact, windows of long chaotic orbits for each exponent, and
// starting points so large that the first evaluation overflows.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "core/kernels/escape.h"
#include "core/kernels/kernels.h"
#include "support/julia_reference.h"
#include "support/kernel_batch.h"

namespace zelvar {
namespace {

using testing::JuliaPositions;
using testing::JuliaReferenceCount;

// Orbits of small whole numbers, every operation exact (n = 2 unless
// stated). z0 is the pixel's point and is never tested itself.
TEST(JuliaEscapeCount, ExactOrbits) {
  struct Case {
    int n;
    double zr, zi, kr, ki;
    int count;
  };
  const Case cases[] = {
      {2, 0, 0, 1, 0, 2},    // z = 0, 1, 2, 5: the Mandelbrot orbit of C = 1
      {2, 1, 0, 1, 0, 1},    // z = 1, 2, 5
      {2, 3, 0, -7, 0, 1},   // z0 = 3 lies outside, yet z = 2 (|z|^2 = 4), then -3
      {2, 2, 0, -2, 0, -1},  // z = 2, 2, 2, ... on the circle, never escapes
      {2, 0, 0, -2, 0, -1},  // z = -2, 2, 2, ...
      {2, 1, 0, 0, 0, -1},   // a fixed point
      {2, 0, 1, 0, 0, -1},   // i, -1, 1, 1, ...
      {2, 0, 2, 0, 0, 0},    // z = -4 at once
      {2, 1, 1, 0, 0, 1},    // z = 2i (|z|^2 = 4), then -4
      {3, 1, 0, 1, 0, 1},    // z = 2 (|z|^2 = 4), then 9
      {4, 1, 0, 1, 0, 1},    // z = 2, then 17
      {6, 1, 0, 1, 0, 1},    // z = 2, then 65
      {3, 0, 0, 1, 0, 2},    // z = 1, 2, 9
      {4, 0, 0, 1, 0, 2},    // z = 1, 2, 17
      {6, 0, 0, 1, 0, 2},    // z = 1, 2, 65
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "n=" << c.n << " z0=" << c.zr << "+" << c.zi
                                      << "i K=" << c.kr << "+" << c.ki << "i");
    EXPECT_EQ(JuliaReferenceCount(c.n, c.zr, c.zi, c.kr, c.ki, 511), c.count);
    EXPECT_EQ(JuliaEscapeCount(c.n, c.zr, c.zi, c.kr, c.ki, 511), c.count);
  }
  // With z0 = 0 and K = C the Julia count is the Mandelbrot count.
  for (int n : {2, 3, 4, 6}) {
    EXPECT_EQ(JuliaEscapeCount(n, 0, 0, -0.75, 0.11, 511), EscapeCount(n, -0.75, 0.11, 511));
  }
  EXPECT_EQ(JuliaEscapeCount(5, 0, 0, 0, 0, 511), kNoEscape);
}

// The counts every kernel stores for a Julia batch of columns re and rows
// im.
std::vector<int> JuliaKernelCounts(Kernel kernel, int n, const std::vector<double>& re,
                                   const std::vector<double>& im, double kr, double ki,
                                   int maxRepeat) {
  return testing::KernelCounts(kernel, n, re, im, maxRepeat, {true, kr, ki});
}

struct Window {
  const char* name;
  int n;
  double re0, re1, im0, im1;
  double kr, ki;
};

// Whole Julia sets and small windows on their boundaries (long orbits,
// exact cycles inside), for each exponent, and planes so large that some
// starting points overflow in their first evaluation.
const Window kWindows[] = {
    {"n2 whole", 2, -1.6, 1.6, -1.2, 1.2, -0.8, 0.156},
    {"n2 boundary", 2, 0.31, 0.33, 0.02, 0.04, -0.8, 0.156},
    {"n2 rabbit", 2, -1.5, 1.5, 1.1, -1.1, -0.123, 0.745},
    {"n3 whole", 3, -1.4, 1.4, -1.4, 1.4, 0.4, 0.0},
    {"n3 boundary", 3, 0.50, 0.52, 0.30, 0.32, -0.1, 0.65},
    {"n4 whole", 4, -1.3, 1.3, -1.3, 1.3, 0.48, 0.53},
    {"n4 boundary", 4, -0.71, -0.69, 0.40, 0.42, 0.48, 0.53},
    {"n6 whole", 6, -1.2, 1.2, -1.2, 1.2, 0.76, -0.3},
    {"n6 boundary", 6, 0.60, 0.62, 0.52, 0.54, 0.76, -0.3},
    {"n2 huge", 2, -8e307, 8e307, 8e307, -8e307, 0.25, 0},
    {"n4 huge", 4, -8e307, 8e307, -8e307, 8e307, -0.2, 0.1},
    {"n6 huge", 6, 8e307, -8e307, -8e307, 8e307, 0.3, 0.3},
};

TEST(ColumnKernels, JuliaBatchesMatchTheReference) {
  for (const Window& w : kWindows) {
    // Enough columns and rows that lanes take pixels from several columns
    // and are refilled both within a column and across.
    const int width = 23;
    const int height = 41;
    const std::vector<double> re = JuliaPositions(w.re0, (w.re1 - w.re0) / width, width);
    const std::vector<double> im = JuliaPositions(w.im0, (w.im1 - w.im0) / height, height);
    for (int maxRepeat : {511, 255, 3000}) {
      std::vector<int> expected;
      for (double r : re) {
        for (double i : im) {
          expected.push_back(JuliaReferenceCount(w.n, r, i, w.kr, w.ki, maxRepeat));
        }
      }
      for (Kernel kernel : RunnableKernels()) {
        SCOPED_TRACE(::testing::Message()
                     << w.name << " max=" << maxRepeat << " " << KernelName(kernel));
        const std::vector<int> actual =
            JuliaKernelCounts(kernel, w.n, re, im, w.kr, w.ki, maxRepeat);
        ASSERT_EQ(actual.size(), expected.size());
        int differ = 0;
        for (std::size_t k = 0; k < actual.size(); ++k) differ += actual[k] != expected[k];
        EXPECT_EQ(differ, 0);
        for (std::size_t k = 0; k < actual.size() && differ > 0; ++k) {
          if (actual[k] != expected[k]) {
            ADD_FAILURE() << "first at column " << k / im.size() << " row " << k % im.size() << ": "
                          << actual[k] << " != " << expected[k];
            break;
          }
        }
      }
    }
  }
}

// A Julia picture is not the Mandelbrot picture: the batches really count
// the other orbit (a kernel that ignored the flag would pass the test above
// only where both agree, which the whole sets do not).
TEST(ColumnKernels, JuliaBatchDiffersFromTheMandelbrotBatch) {
  const std::vector<double> re = JuliaPositions(-1.6, 0.1, 32);
  const std::vector<double> im = JuliaPositions(-1.2, 0.1, 24);
  for (Kernel kernel : RunnableKernels()) {
    EXPECT_NE(JuliaKernelCounts(kernel, 2, re, im, -0.8, 0.156, 511),
              testing::KernelCounts(kernel, 2, re, im, 511))
        << KernelName(kernel);
  }
}

}  // namespace
}  // namespace zelvar
