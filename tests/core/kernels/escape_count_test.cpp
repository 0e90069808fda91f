// The escape-time iteration: counts that pin the counting rule, the strict
// test, the order of operations and the stepping, checked through
// EscapeCount, through every column kernel and through ScanPlane on a canvas.
#include "core/kernels/escape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "canvas/canvas.h"
#include "core/color_table.h"
#include "core/kernels/kernels.h"
#include "core/scan.h"
#include "core/settings.h"

namespace zelvar {
namespace {

// The count every runnable kernel gives for one point (a 1 x 1 batch).
std::vector<int> KernelCounts(int exponent, double cr, double ci, int maxRepeat) {
  std::vector<int> result;
  for (Kernel kernel : RunnableKernels()) {
    StoredCount count = 12345;
    StoredCount* column = &count;
    ColumnBatch batch;
    batch.exponent = exponent;
    batch.maxRepeat = maxRepeat;
    batch.ci = &ci;
    batch.rows = 1;
    batch.cr = &cr;
    batch.columns = 1;
    batch.counts = &column;
    CountColumns(kernel, batch);
    result.push_back(count);
  }
  return result;
}

// Checks one point through EscapeCount and every kernel.
void ExpectCount(int exponent, double cr, double ci, int maxRepeat, int expected) {
  SCOPED_TRACE(testing::Message() << "n=" << exponent << " C=" << cr << (ci < 0 ? "" : "+") << ci
                                  << "i maxRepeat=" << maxRepeat);
  EXPECT_EQ(EscapeCount(exponent, cr, ci, maxRepeat), expected);
  const std::vector<Kernel> kernels = RunnableKernels();
  const std::vector<int> counts = KernelCounts(exponent, cr, ci, maxRepeat);
  for (std::size_t k = 0; k < kernels.size(); ++k) {
    EXPECT_EQ(counts[k], expected) << "kernel " << KernelName(kernels[k]);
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

// Coordinates whose squares leave the double range: the sum is infinite or
// not a number, and "not (sum <= 4)" counts both as escaped, at once.
TEST(EscapeCount, HugeCoordinatesEscapeAtOnce) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double points[][2] = {
      {1e200, 0},      {-1e200, 0},    {0, 1e200},         {1e200, -1e200},
      {1e155, 1e-300}, {1e154, 1e154}, {1.7e308, 1.7e308}, {inf, 0},
      {-inf, inf},     {nan, 0},       {0, nan},
  };
  for (int exponent : {2, 3, 4, 6}) {
    for (const auto& p : points) ExpectCount(exponent, p[0], p[1], 511, 0);
  }
}

// Through the whole scan: a table whose slot i holds a colour of its own,
// so each pixel's colour tells its count.
constexpr PackedColor kBackground = 0xFFFFFF;
PackedColor SlotColor(int slot) {
  return slot | (slot << 12);
}

ColorTable DistinctTable() {
  ColorTable table{};
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = SlotColor(static_cast<int>(i));
  return table;
}

Canvas FilledCanvas(int width, int height) {
  Canvas canvas;
  EXPECT_TRUE(canvas.Resize(width, height).ok());
  canvas.FillBox(0, 0, width, height, kBackground);
  return canvas;
}

TEST(ScanPlane, DefaultViewPixels) {
  RenderSettings settings;  // n = 2, 1024 x 768, maxRepeat 511
  const ColorTable table = DistinctTable();
  Canvas canvas = FilledCanvas(settings.width, settings.height);
  ScanState state;
  int calls = 0;
  ScanPlane(settings, table, canvas, state, [&](int px) {
    EXPECT_EQ(px, calls);
    ++calls;
    return true;
  });
  EXPECT_EQ(calls, 1024);
  struct Pixel {
    int x, y;
    PackedColor color;
  };
  // Taking realStart + px*dx and imagStart + py*dy instead of adding the steps would
  // give 297 and no escape for the last two.
  const Pixel pixels[] = {
      {0, 0, kBackground},        {512, 384, SlotColor(139)}, {1023, 767, SlotColor(61)},
      {311, 746, SlotColor(292)}, {610, 658, SlotColor(337)},
  };
  for (const Pixel& p : pixels) {
    EXPECT_EQ(canvas.Pixel(p.x, p.y), p.color) << "pixel " << p.x << "," << p.y;
  }
  // The scan leaves its loop variables one past the last column and row.
  EXPECT_EQ(state.px, 1024);
  EXPECT_EQ(state.py, 768);
}

// Column 0 shows realStart exactly, the top row imagStart exactly, and a mirrored range
// is scanned the other way.
TEST(ScanPlane, EdgesAndMirroredRanges) {
  struct Case {
    double res, ree, ims, ime;
  };
  // C = 1 (count 2) at column 0, row 0; the other pixels lie far outside.
  const Case cases[] = {{1, 9, 0, 8}, {1, -7, 0, -8}};
  const ColorTable table = DistinctTable();
  for (const Case& c : cases) {
    RenderSettings settings;
    settings.realStart = c.res;
    settings.realEnd = c.ree;
    settings.imagStart = c.ims;
    settings.imagEnd = c.ime;
    settings.width = 4;
    settings.height = 4;
    Canvas canvas = FilledCanvas(4, 4);
    ScanState state;
    ScanPlane(settings, table, canvas, state, nullptr);
    EXPECT_EQ(canvas.Pixel(0, 0), SlotColor(2)) << c.ree;
    EXPECT_EQ(canvas.Pixel(3, 3), SlotColor(0)) << c.ree;
    EXPECT_EQ(state.dx, (c.ree - c.res) / 4);
    // cr after four additions of dx: one step past the last column.
    EXPECT_EQ(state.cr, c.res + state.dx + state.dx + state.dx + state.dx);
  }
}

TEST(ScanPlane, UnknownExponentPaintsNothing) {
  const ColorTable table = DistinctTable();
  for (int exponent : {0, 1, 5, 7}) {
    RenderSettings settings;
    settings.exponent = exponent;
    settings.realStart = 3;  // every point would escape at once
    settings.width = 8;
    settings.height = 6;
    Canvas canvas = FilledCanvas(8, 6);
    ScanState state;
    int calls = 0;
    ScanPlane(settings, table, canvas, state, [&](int) {
      ++calls;
      return true;
    });
    EXPECT_EQ(calls, 0) << exponent;
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 8; ++x) ASSERT_EQ(canvas.Pixel(x, y), kBackground) << exponent;
    }
  }
}

TEST(ScanPlane, HugeCoordinatesPaintSlotZero) {
  const ColorTable table = DistinctTable();
  RenderSettings settings;
  settings.realStart = 1e200;
  settings.realEnd = 1e300;
  settings.imagStart = -1e200;
  settings.imagEnd = 1e250;
  settings.width = 5;
  settings.height = 3;
  Canvas canvas = FilledCanvas(5, 3);
  ScanState state;
  ScanPlane(settings, table, canvas, state, nullptr);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) EXPECT_EQ(canvas.Pixel(x, y), SlotColor(0)) << x << "," << y;
  }
}

}  // namespace
}  // namespace zelvar
