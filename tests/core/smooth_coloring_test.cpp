// Smooth colouring: every scan paints the same smooth picture, no count or
// background changes against the bands, the colours lie between
// neighbouring palette fields, and the value runs on across the bands.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/band_scan.h"
#include "core/color_table.h"
#include "core/fast_scan.h"
#include "core/kernels/escape.h"
#include "core/palette_file.h"
#include "core/scan.h"
#include "core/smooth_colors.h"
#include "core/view.h"
#include "core/view_step.h"

namespace zelvar {
namespace {

const std::string kColorDat = std::string(ZELVAR_SOURCE_DIR) + "/tests/data/cli/COLOR.DAT";

// The default view's plane at a small size.
RenderSettings DefaultViewSmall(bool smooth) {
  RenderSettings s;
  s.width = 256;
  s.height = 192;
  s.backgroundRed = 1;
  s.backgroundGreen = 2;
  s.backgroundBlue = 3;
  s.colorFile = kColorDat;
  s.smooth = smooth;
  return s;
}

ColorTable TableOf(const RenderSettings& s) {
  View view = ViewOf(s);
  EXPECT_EQ(ReadPaletteWords(view.palette).message(), "");
  ColorTable table{};
  BuildColorTable(view.palette, s.maxRepeat, table);
  table.smooth = s.smooth;
  return table;
}

// Each pixel's count, from the scan's positions (repeated addition).
std::vector<int> Counts(const RenderSettings& s, std::vector<double>* value = nullptr) {
  std::vector<int> counts;
  double cr = s.realStart;
  for (int x = 0; x < s.width; ++x, cr = NextPosition(cr, ColumnStep(s))) {
    double ci = s.imagStart;
    for (int y = 0; y < s.height; ++y, ci = NextPosition(ci, RowStep(s))) {
      counts.push_back(EscapeCount(s.exponent, cr, ci, s.maxRepeat));
      if (value) value->push_back(EscapeValue(s.exponent, cr, ci, counts.back()));
    }
  }
  return counts;  // column by column
}

Canvas PlainPicture(const RenderSettings& s, const ColorTable& table) {
  Canvas canvas;
  EXPECT_TRUE(canvas.Resize(s.width, s.height).ok());
  canvas.FillBox(0, 0, s.width, s.height, EffectiveBackground(s));
  ScanState state;
  ScanPlane(s, table, canvas, state, {});
  return canvas;
}

// The whole Julia set of K = -0.8 + 0.156i, smooth, at the same size.
RenderSettings JuliaSmall() {
  RenderSettings s = DefaultViewSmall(true);
  s.julia = true;
  s.juliaReal = -0.8;
  s.juliaImag = 0.156;
  s.realStart = -1.6;
  s.realEnd = 1.6;
  s.imagStart = 1.2;
  s.imagEnd = -1.2;
  return s;
}

TEST(SmoothColoring, EveryScanPaintsTheSamePicture) {
  for (const RenderSettings& s : {DefaultViewSmall(true), JuliaSmall()}) {
    SCOPED_TRACE(s.julia ? "Julia set" : "Mandelbrot set");
    const ColorTable table = TableOf(s);
    const Canvas plain = PlainPicture(s, table);
    const std::vector<std::uint8_t> want(
        plain.data(), plain.data() + plain.stride() * static_cast<std::size_t>(s.height));
    for (const bool workersPaint : {false, true}) {
      for (const Kernel kernel : RunnableKernels()) {
        Canvas fast;
        ASSERT_TRUE(fast.Resize(s.width, s.height).ok());
        fast.FillBox(0, 0, s.width, s.height,
                     workersPaint ? PackColor(9, 9, 9) : EffectiveBackground(s));
        FastScanOptions options;
        options.threads = 2;
        options.kernel = kernel;
        options.cheapColumnsHere = false;
        options.nothingChangesDuringScan = workersPaint;
        if (workersPaint) options.background = EffectiveBackground(s);
        ScanState state;
        ScanPlaneFast(s, table, fast, state, {}, options);
        EXPECT_EQ(std::vector<std::uint8_t>(fast.data(), fast.data() + want.size()), want)
            << workersPaint << " " << KernelName(kernel);
      }
    }
    // The reference bands, and the fast ones with every kernel, one to three
    // workers, and a count budget that splits each band into pieces.
    std::vector<BandScanOptions> bandOptions = {{false, 2, Kernel::kBest}};
    for (const Kernel kernel : RunnableKernels()) {
      bandOptions.push_back({true, 2, kernel});
      bandOptions.push_back({true, 1, kernel, 20000});
      bandOptions.push_back({true, 3, kernel, 30000});
    }
    for (const BandScanOptions& options : bandOptions) {
      View view = ViewOf(s);
      ASSERT_EQ(ReadPaletteWords(view.palette).message(), "");
      BandScanner scanner(view, options);
      std::vector<std::uint8_t> bands(scanner.stride() * static_cast<std::size_t>(s.height));
      for (int y = 0; y < s.height; y += 50) {
        scanner.ScanRows(y, std::min(50, s.height - y), bands.data() + scanner.stride() * y);
      }
      EXPECT_EQ(bands, want) << options.fast << " " << KernelName(options.kernel) << " "
                             << options.threads << " " << options.countBudget;
    }
  }
}

TEST(SmoothColoring, NoCountOrBackgroundChangesAndColoursComeFromThePalette) {
  for (const int limit : {511, 255, 2047}) {
    SCOPED_TRACE(limit);
    RenderSettings banded = DefaultViewSmall(false);
    banded.maxRepeat = limit;
    RenderSettings smooth = banded;
    smooth.smooth = true;
    const ColorTable table = TableOf(smooth);
    const Canvas bandedPicture = PlainPicture(banded, TableOf(banded));
    const Canvas smoothPicture = PlainPicture(smooth, table);
    const std::vector<int> counts = Counts(smooth);
    const PackedColor background = EffectiveBackground(smooth);
    int escaping = 0;
    for (int x = 0; x < smooth.width; ++x) {
      for (int y = 0; y < smooth.height; ++y) {
        const int count = counts[static_cast<std::size_t>(x * smooth.height + y)];
        const PackedColor got = smoothPicture.Pixel(x, y);
        if (count < 0) {
          EXPECT_EQ(got, background) << x << "," << y;
          EXPECT_EQ(bandedPicture.Pixel(x, y), background) << x << "," << y;
          continue;
        }
        ++escaping;
        // Between two neighbouring fields near the banded one (the value
        // lies within two counts of the count), channel by channel.
        const int field = limit == 255 ? count : count / 2;
        bool between = false;
        for (int f = field - 1; f <= field + 1 && !between; ++f) {
          const PackedColor a = table.fieldColors[static_cast<std::size_t>((f + 256) % 256)];
          const PackedColor b = table.fieldColors[static_cast<std::size_t>((f + 257) % 256)];
          auto in = [](int c, int p, int q) { return c >= std::min(p, q) && c <= std::max(p, q); };
          between = in(RedOf(got), RedOf(a), RedOf(b)) &&
                    in(GreenOf(got), GreenOf(a), GreenOf(b)) &&
                    in(BlueOf(got), BlueOf(a), BlueOf(b));
        }
        EXPECT_TRUE(between) << x << "," << y << " count " << count;
      }
    }
    EXPECT_GT(escaping, smooth.width * smooth.height / 2);
  }
}

// The largest step of the continuous value between neighbouring escaping
// pixels whose counts differ by at most 1 (pairs with a larger count jump
// left out), with the number of such pairs whose counts differ.
struct Steps {
  double largest = 0;
  int countSteps = 0;
};

Steps NeighbourSteps(const RenderSettings& s) {
  std::vector<double> values;
  const std::vector<int> counts = Counts(s, &values);
  Steps steps;
  auto check = [&](std::size_t a, std::size_t b) {
    if (counts[a] < 0 || counts[b] < 0 || std::abs(counts[a] - counts[b]) > 1) return;
    if (counts[a] != counts[b]) ++steps.countSteps;
    steps.largest = std::max(steps.largest, std::fabs(values[a] - values[b]));
  };
  const auto h = static_cast<std::size_t>(s.height);
  for (std::size_t x = 0; x < static_cast<std::size_t>(s.width); ++x) {
    for (std::size_t y = 0; y < h; ++y) {
      if (y + 1 < h) check(x * h + y, x * h + y + 1);
      if (x + 1 < static_cast<std::size_t>(s.width)) check(x * h + y, (x + 1) * h + y);
    }
  }
  for (std::size_t i = 0; i < counts.size(); ++i) {
    if (counts[i] < 0) continue;
    EXPECT_GT(values[i], counts[i] - 0.5);
    EXPECT_LT(values[i], counts[i] + 2.0);
  }
  return steps;
}

TEST(SmoothColoring, TheValueRunsOnAcrossTheBands) {
  // The default view at its own size: neighbours whose counts differ by at
  // most 1 differ by at most 2.75 in value (a little over one palette field
  // at the limit 511). The view is steep there: the value follows the
  // potential, which the counts (escape at |z| > 2) follow only within
  // about two counts.
  RenderSettings whole;
  const Steps onDefault = NeighbourSteps(whole);
  EXPECT_GT(onDefault.countSteps, 10000);
  EXPECT_LE(onDefault.largest, 2.75);
  // Pixels 100 times closer inside it: the value moves by under 0.01 from
  // pixel to pixel, also across the band edges, where the bands jump by a
  // whole count.
  RenderSettings close;
  close.width = 128;
  close.height = 96;
  close.realStart = -1.2535;
  close.realEnd = close.realStart + (whole.realEnd - whole.realStart) / 800;
  close.imagStart = 0.025;
  close.imagEnd = close.imagStart + (whole.imagEnd - whole.imagStart) / 800;
  const Steps inside = NeighbourSteps(close);
  EXPECT_GT(inside.countSteps, 20);
  EXPECT_LT(inside.largest, 0.01);
}

TEST(SmoothColoring, ColumnValuesAreThePixelsValuesBitForBit) {
  for (const int n : {2, 3, 4, 6}) {
    SCOPED_TRACE(n);
    const int rows = 301;
    std::vector<double> ci(rows);
    for (int r = 0; r < rows; ++r) ci[r] = -1.2 + r * (2.4 / rows);
    for (const double cr : {-1.9, -0.75, 0.0, 0.3, 0.45}) {
      std::vector<std::int32_t> counts(rows);
      for (int r = 0; r < rows; ++r) counts[r] = EscapeCount(n, cr, ci[r], 700);
      std::vector<double> values(rows);
      EscapeValues(n, cr, ci.data(), counts.data(), rows, values.data());
      for (int r = 0; r < rows; ++r) {
        const double want = EscapeValue(n, cr, ci[r], counts[r]);
        EXPECT_EQ(std::memcmp(&values[r], &want, sizeof want), 0) << cr << " " << ci[r];
      }
    }
  }
}

// For a Julia set the values follow the pixel's own orbit (from its point,
// K in C's place): a column's values are the pixels' bit for bit, and each
// lies by its count as the Mandelbrot values do.
TEST(SmoothColoring, JuliaValuesFollowTheJuliaOrbit) {
  const JuliaConstant k{true, -0.8, 0.156};
  for (const int n : {2, 3, 4, 6}) {
    SCOPED_TRACE(n);
    const int rows = 257;
    std::vector<double> ci(rows);
    for (int r = 0; r < rows; ++r) ci[r] = -1.2 + r * (2.4 / rows);
    for (const double cr : {-1.5, -0.3, 0.0, 0.7}) {
      std::vector<std::int32_t> counts(rows);
      for (int r = 0; r < rows; ++r)
        counts[r] = JuliaEscapeCount(n, cr, ci[r], k.real, k.imag, 700);
      std::vector<double> values(rows);
      EscapeValues(n, cr, ci.data(), counts.data(), rows, values.data(), k);
      for (int r = 0; r < rows; ++r) {
        const double want = EscapeValue(n, cr, ci[r], counts[r], k);
        EXPECT_EQ(std::memcmp(&values[r], &want, sizeof want), 0) << cr << " " << ci[r];
        if (counts[r] >= 0) {
          EXPECT_GT(want, counts[r] - 0.5) << cr << " " << ci[r];
          EXPECT_LT(want, counts[r] + 2.0) << cr << " " << ci[r];
        }
      }
    }
  }
}

// A column's colours at once are SmoothColorOf's, value by value: below 0,
// at whole numbers and between them, over the wrap of the 256 fields, for
// the limit 255 (p = value) and others (p = value / 2), a column length
// that is not a whole number of vectors.
TEST(SmoothColoring, ColumnColoursAreThePixelsColours) {
  const ColorTable table = TableOf(DefaultViewSmall(true));
  std::vector<double> values;
  for (double v = -0.75; v < 1100; v += 0.3125) values.push_back(v);
  for (const double v : {0.0, 1.0, 255.5, 256.0, 511.999999, 512.0, 1e-300, 3.0000000000000004})
    values.push_back(v);
  for (const int limit : {255, 511, 1000}) {
    std::vector<PackedColor> colors(values.size());
    SmoothColorsOf(table, limit, values.data(), static_cast<int>(values.size()), colors.data());
    for (std::size_t k = 0; k < values.size(); ++k) {
      EXPECT_EQ(colors[k], SmoothColorOf(table, limit, values[k])) << limit << " " << values[k];
    }
  }
}

TEST(SmoothColoring, FixedLog2IsCloseToTheLibrarysAndExactAtPowersOfTwo) {
  for (int e = -1000; e <= 1000; e += 7) EXPECT_EQ(FixedLog2(std::ldexp(1.0, e)), e);
  for (double x = 1e-300; x < 1e300; x *= 1.37) {
    EXPECT_NEAR(FixedLog2(x), std::log2(x), 1e-14 * std::max(1.0, std::fabs(std::log2(x)))) << x;
  }
  EXPECT_EQ(FixedLog2(0), 0);
  EXPECT_EQ(FixedLog2(-1), 0);
}

}  // namespace
}  // namespace zelvar
