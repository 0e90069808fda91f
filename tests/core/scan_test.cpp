// The plain scan on a canvas: which pixel shows which point, the stepping
// by repeated addition, mirrored ranges, an unknown exponent, and views so
// large that the squares or the steps overflow. A colour table whose slot k
// holds a colour of its own makes each pixel's colour tell its count.
#include "core/scan.h"

#include <gtest/gtest.h>

#include "canvas/canvas.h"
#include "core/color_table.h"
#include "core/kernels/escape.h"
#include "core/number_text.h"
#include "core/settings.h"
#include "support/picture.h"

namespace zelvar {
namespace {

using testing::DistinctCanvas;
using testing::DistinctTable;
using testing::kDistinctBackground;
using testing::SlotColor;

TEST(ScanPlane, DefaultViewPixels) {
  RenderSettings settings;  // n = 2, 1024 x 768, maxRepeat 511
  const ColorTable table = DistinctTable();
  Canvas canvas = DistinctCanvas(settings.width, settings.height);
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
      {0, 0, kDistinctBackground}, {512, 384, SlotColor(139)}, {1023, 767, SlotColor(61)},
      {311, 746, SlotColor(292)},  {610, 658, SlotColor(337)},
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
    Canvas canvas = DistinctCanvas(4, 4);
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
    Canvas canvas = DistinctCanvas(8, 6);
    ScanState state;
    int calls = 0;
    ScanPlane(settings, table, canvas, state, [&](int) {
      ++calls;
      return true;
    });
    EXPECT_EQ(calls, 0) << exponent;
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 8; ++x) ASSERT_EQ(canvas.Pixel(x, y), kDistinctBackground) << exponent;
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
  Canvas canvas = DistinctCanvas(5, 3);
  ScanState state;
  ScanPlane(settings, table, canvas, state, nullptr);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) EXPECT_EQ(canvas.Pixel(x, y), SlotColor(0)) << x << "," << y;
  }
}

// With the typed range -1e400..1e400 the step is infinite: column 0 is
// -DBL_MAX and every later column is +infinity; all of them escape at count
// 0 and take slot 0's colour. Nothing is left in the background.
TEST(ScanPlane, InfiniteStepPaintsEveryPixelWithSlotZero) {
  RenderSettings s;
  s.realStart = ParseNumber("-1e400");
  s.realEnd = ParseNumber("1e400");
  s.imagStart = ParseNumber("-1e400");
  s.imagEnd = ParseNumber("1e400");
  s.width = 64;
  s.height = 48;
  Canvas canvas = DistinctCanvas(64, 48);
  ScanState state;
  int columns = 0;
  ScanPlane(s, DistinctTable(), canvas, state, [&](int) { return ++columns, true; });
  EXPECT_EQ(columns, 64);
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) ASSERT_EQ(canvas.Pixel(x, y), SlotColor(0)) << x << "," << y;
  }
}

// The plain scan's colours: slot k for 511 and 255, field colour
// (k / 2) mod 256 for every other limit, nothing where the point stays.
TEST(ScanPlane, ColoursOfEveryLimit) {
  const ColorTable table = DistinctTable();
  // Rows from 2.5e-5 (about 125000 repetitions) to 4e-3 (about 800).
  for (int maxRepeat : {255, 511, 512, 4096, 100000}) {
    RenderSettings settings;
    settings.realStart = -0.7500004;
    settings.realEnd = -0.7499996;
    settings.imagStart = 2.5e-5;
    settings.imagEnd = 4.025e-3;
    settings.maxRepeat = maxRepeat;
    settings.width = 3;
    settings.height = 40;
    Canvas canvas = DistinctCanvas(3, 40);
    ScanState state;
    ScanPlane(settings, table, canvas, state, nullptr);
    int beyond511 = 0;
    for (int x = 0; x < 3; ++x) {
      double cr = settings.realStart;
      for (int k = 0; k < x; ++k) cr = cr + state.dx;
      double ci = settings.imagStart;
      for (int y = 0; y < 40; ++y, ci = ci + state.dy) {
        const int count = EscapeCount(2, cr, ci, maxRepeat);
        PackedColor want = kDistinctBackground;
        if (count != kNoEscape) {
          want = maxRepeat == 511 || maxRepeat == 255
                     ? static_cast<PackedColor>(table[static_cast<std::size_t>(count)])
                     : table.fieldColors[static_cast<std::size_t>((count / 2) % 256)];
        }
        beyond511 += count > 511;
        ASSERT_EQ(canvas.Pixel(x, y), want) << "max=" << maxRepeat << " at " << x << "," << y;
      }
    }
    if (maxRepeat >= 4096) {
      EXPECT_GT(beyond511, 0) << maxRepeat;
    }
  }
}

}  // namespace
}  // namespace zelvar
