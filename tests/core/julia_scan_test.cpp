// Julia pictures against the test's own Julia reference: the plain scan,
// the fast scan with every kernel this machine runs and 1 or 3 threads, and
// band scans (plain and fast, bands of a few rows, the whole picture, the
// bottom band first) must all give the picture that the reference's counts
// paint, byte for byte, for n = 2, 3, 4 and 6.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "core/band_scan.h"
#include "core/color_table.h"
#include "core/fast_scan.h"
#include "core/kernels/kernels.h"
#include "core/scan.h"
#include "core/settings.h"
#include "core/view.h"
#include "support/julia_reference.h"
#include "support/picture.h"

namespace zelvar {
namespace {

using testing::DistinctTable;
using testing::PictureDifference;

struct JuliaView {
  const char* name;
  int n;
  double re0, re1, im0, im1;
  double kr, ki;
};

// Whole sets (mirrored on one), and windows on their boundaries where the
// orbits are long and the order of every operation shows.
const JuliaView kViews[] = {
    {"n2 whole", 2, -1.6, 1.6, -1.2, 1.2, -0.8, 0.156},
    {"n2 boundary", 2, 0.31, 0.33, 0.04, 0.02, -0.8, 0.156},
    {"n3 whole", 3, 1.4, -1.4, -1.4, 1.4, -0.1, 0.65},
    {"n3 boundary", 3, 0.50, 0.52, 0.30, 0.32, -0.1, 0.65},
    {"n4 whole", 4, -1.3, 1.3, -1.3, 1.3, 0.48, 0.53},
    {"n4 boundary", 4, -0.71, -0.69, 0.40, 0.42, 0.48, 0.53},
    {"n6 whole", 6, -1.2, 1.2, -1.2, 1.2, 0.76, -0.3},
    {"n6 boundary", 6, 0.60, 0.62, 0.52, 0.54, 0.76, -0.3},
};

constexpr int kWidth = 61;
constexpr int kHeight = 47;

RenderSettings Settings(const JuliaView& v, int maxRepeat) {
  RenderSettings s;
  s.realStart = v.re0;
  s.realEnd = v.re1;
  s.imagStart = v.im0;
  s.imagEnd = v.im1;
  s.exponent = v.n;
  s.maxRepeat = maxRepeat;
  s.width = kWidth;
  s.height = kHeight;
  s.backgroundRed = 12;
  s.backgroundGreen = 34;
  s.backgroundBlue = 56;
  s.julia = true;
  s.juliaReal = v.kr;
  s.juliaImag = v.ki;
  return s;
}

Canvas BackgroundCanvas(const RenderSettings& s) {
  Canvas canvas;
  EXPECT_TRUE(canvas.Resize(s.width, s.height).ok());
  canvas.FillBox(0, 0, s.width, s.height, EffectiveBackground(s));
  return canvas;
}

// The picture the reference's counts paint with the table's colours.
Canvas ReferenceCanvas(const JuliaView& v, const RenderSettings& s, const ColorTable& table) {
  const std::vector<int> counts = testing::JuliaReferencePicture(
      v.n, v.re0, v.re1, v.im0, v.im1, s.width, s.height, v.kr, v.ki, s.maxRepeat);
  Canvas canvas = BackgroundCanvas(s);
  for (int x = 0; x < s.width; ++x) {
    for (int y = 0; y < s.height; ++y) {
      const int count = counts[static_cast<std::size_t>(x) * s.height + y];
      if (count == testing::kJuliaNoEscape) continue;
      if (const auto color = ColorOfCount(table, s.maxRepeat, count)) canvas.SetPixel(x, y, *color);
    }
  }
  return canvas;
}

// The picture from bands of `bandRows` rows, pasted into a canvas.
Canvas BandedCanvas(const RenderSettings& s, const ColorTable& table,
                    const BandScanOptions& options, int bandRows, bool bottomFirst) {
  BandScanner scanner(ViewOf(s), table, options);
  Canvas canvas = BackgroundCanvas(s);
  std::vector<int> starts;
  for (int y = 0; y < s.height; y += bandRows) starts.push_back(y);
  if (bottomFirst) std::reverse(starts.begin(), starts.end());
  for (int y : starts) {
    const int rows = std::min(bandRows, s.height - y);
    std::vector<std::uint8_t> band(scanner.stride() * static_cast<std::size_t>(rows));
    scanner.ScanRows(y, rows, band.data());
    for (int r = 0; r < rows; ++r) {
      std::memcpy(canvas.PixelBytes(0, y + r), band.data() + scanner.stride() * r,
                  scanner.stride());
    }
  }
  return canvas;
}

TEST(JuliaScan, EveryScanKernelThreadCountAndBandGivesTheReferencePicture) {
  const ColorTable table = DistinctTable();
  for (const JuliaView& v : kViews) {
    for (int maxRepeat : {511, 255}) {
      SCOPED_TRACE(::testing::Message() << v.name << " max=" << maxRepeat);
      const RenderSettings s = Settings(v, maxRepeat);
      const Canvas expected = ReferenceCanvas(v, s, table);

      Canvas plain = BackgroundCanvas(s);
      ScanState state;
      ScanPlane(s, table, plain, state, nullptr);
      EXPECT_EQ(PictureDifference(expected, plain), "") << "plain scan";

      for (Kernel kernel : RunnableKernels()) {
        for (int threads : {1, 3}) {
          SCOPED_TRACE(::testing::Message() << KernelName(kernel) << " threads " << threads);
          for (bool workersPaint : {false, true}) {
            FastScanOptions options;
            options.threads = threads;
            options.kernel = kernel;
            options.cheapColumnsHere = false;
            options.nothingChangesDuringScan = workersPaint;
            options.background = EffectiveBackground(s);
            Canvas fast = BackgroundCanvas(s);
            ScanState fastState;
            ScanPlaneFast(s, table, fast, fastState, nullptr, options);
            EXPECT_EQ(PictureDifference(expected, fast), "") << "fast scan, paint " << workersPaint;
          }
          const BandScanOptions band{true, threads, kernel};
          EXPECT_EQ(PictureDifference(expected, BandedCanvas(s, table, band, kHeight, false)), "")
              << "one band";
          EXPECT_EQ(PictureDifference(expected, BandedCanvas(s, table, band, 4, false)), "")
              << "bands of 4";
          EXPECT_EQ(PictureDifference(expected, BandedCanvas(s, table, band, 5, true)), "")
              << "bands of 5, bottom first";
        }
      }
      const BandScanOptions plainBands{false, 1, Kernel::kPlain};
      EXPECT_EQ(PictureDifference(expected, BandedCanvas(s, table, plainBands, 3, false)), "")
          << "plain bands";
    }
  }
}

// The same settings without the Julia flag give the Mandelbrot picture, not
// the Julia one: the flag, not the plane, decides which set is drawn.
TEST(JuliaScan, TheFlagDecidesTheSet) {
  const ColorTable table = DistinctTable();
  RenderSettings s = Settings(kViews[0], 511);
  Canvas julia = BackgroundCanvas(s);
  ScanState state;
  ScanPlane(s, table, julia, state, nullptr);
  s.julia = false;
  Canvas plain = BackgroundCanvas(s);
  ScanPlane(s, table, plain, state, nullptr);
  EXPECT_NE(PictureDifference(julia, plain), "");
}

}  // namespace
}  // namespace zelvar
