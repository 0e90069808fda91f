// Band scans against the whole-picture scan: however a picture is cut into
// bands (one row, odd heights, bands in any order), with every kernel and
// thread count, every exponent, several limits and mirrored views, the rows
// must be byte for byte those of ScanPlane's canvas.
#include "core/band_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "core/color_table.h"
#include "core/kernels/kernels.h"
#include "core/scan.h"
#include "core/settings.h"
#include "core/view.h"
#include "support/picture.h"

namespace zelvar {
namespace {

using testing::DistinctTable;

// The whole picture as the plain scan paints it over the background.
Canvas WholeScan(const RenderSettings& settings, const ColorTable& table) {
  Canvas canvas;
  EXPECT_TRUE(canvas.Resize(settings.width, settings.height).ok());
  canvas.FillBox(0, 0, settings.width, settings.height, EffectiveBackground(settings));
  ScanState state;
  ScanPlane(settings, table, canvas, state, nullptr);
  return canvas;
}

// The picture from bands of `bandRows` rows, the bands taken in `order`
// (top first, or bottom first), pasted into one buffer in canvas layout.
std::vector<std::uint8_t> BandedScan(BandScanner& scanner, int bandRows, bool bottomFirst) {
  const std::size_t stride = scanner.stride();
  std::vector<std::uint8_t> picture(stride * static_cast<std::size_t>(scanner.height()), 0xAB);
  std::vector<int> starts;
  for (int y = 0; y < scanner.height(); y += bandRows) starts.push_back(y);
  if (bottomFirst) std::reverse(starts.begin(), starts.end());
  for (int y : starts) {
    const int rows = std::min(bandRows, scanner.height() - y);
    std::vector<std::uint8_t> band(stride * static_cast<std::size_t>(rows), 0xCD);
    scanner.ScanRows(y, rows, band.data());
    std::memcpy(&picture[stride * static_cast<std::size_t>(y)], band.data(), band.size());
  }
  return picture;
}

// The first differing pixel, or "" when the bytes are the same.
std::string Difference(const Canvas& expected, const std::vector<std::uint8_t>& actual) {
  if (actual.size() != expected.stride() * static_cast<std::size_t>(expected.height())) {
    return "sizes differ";
  }
  if (std::memcmp(expected.data(), actual.data(), actual.size()) == 0) return "";
  for (std::size_t i = 0; i < actual.size(); ++i) {
    if (expected.data()[i] != actual[i]) {
      return "row " + std::to_string(i / expected.stride()) + ", byte " +
             std::to_string(i % expected.stride());
    }
  }
  return "";
}

struct View {
  const char* name;
  double realStart, realEnd, imagStart, imagEnd;
};

// A view at the boundary of the set (long, chaotic orbits: a row's
// imaginary part off by one rounding changes counts), the whole set, and
// both mirrored.
const View kViews[] = {
    {"boundary", -1.255, -1.253, 0.0237, 0.0257},
    {"whole", -2.5, 1.5, -1.5, 1.5},
    {"mirrored boundary", -1.253, -1.255, 0.0257, 0.0237},
    {"mirrored whole", 1.5, -2.5, 1.5, -1.5},
};

RenderSettings Settings(const View& view, int exponent, int maxRepeat, int width, int height) {
  RenderSettings s;
  s.realStart = view.realStart;
  s.realEnd = view.realEnd;
  s.imagStart = view.imagStart;
  s.imagEnd = view.imagEnd;
  s.exponent = exponent;
  s.maxRepeat = maxRepeat;
  s.width = width;
  s.height = height;
  s.backgroundRed = 12;
  s.backgroundGreen = 34;
  s.backgroundBlue = 56;
  return s;
}

std::vector<BandScanOptions> EveryWayToCount() {
  std::vector<BandScanOptions> ways;
  ways.push_back({false, 1, Kernel::kPlain});
  for (Kernel kernel : RunnableKernels()) {
    for (int threads : {1, 3}) ways.push_back({true, threads, kernel});
  }
  return ways;
}

TEST(BandScanner, BandsEqualTheWholeScan) {
  const ColorTable table = DistinctTable();
  for (const View& view : kViews) {
    for (int exponent : {2, 3, 4, 6}) {
      for (int maxRepeat : {511, 255, 1000}) {
        const RenderSettings settings = Settings(view, exponent, maxRepeat, 23, 37);
        const Canvas whole = WholeScan(settings, table);
        for (const BandScanOptions& way : EveryWayToCount()) {
          BandScanner scanner(ViewOf(settings), table, way);
          for (int bandRows : {1, 4, 37}) {
            SCOPED_TRACE(::testing::Message()
                         << view.name << " n=" << exponent << " max=" << maxRepeat << " "
                         << (way.fast ? KernelName(way.kernel) : "plain") << " threads "
                         << way.threads << " bands of " << bandRows);
            EXPECT_EQ(Difference(whole, BandedScan(scanner, bandRows, false)), "");
          }
          EXPECT_EQ(Difference(whole, BandedScan(scanner, 5, true)), "")
              << view.name << " bottom band first";
        }
      }
    }
  }
}

// A tall, narrow picture at the boundary: thousands of rows, so a band
// start formed any other way than by the scan's own additions lands on
// other values and other counts.
TEST(BandScanner, TallPictureInBandsOfOddHeights) {
  const ColorTable table = DistinctTable();
  const RenderSettings settings = Settings(kViews[0], 2, 511, 3, 4001);
  const Canvas whole = WholeScan(settings, table);
  for (int bandRows : {97, 1000, 4001}) {
    BandScanner scanner(ViewOf(settings), table, {true, 2, Kernel::kBest});
    EXPECT_EQ(Difference(whole, BandedScan(scanner, bandRows, false)), "") << bandRows;
  }
}

// A band taller than the count budget holds is counted in pieces: each
// piece must start from the row the one before it reached, on every path.
TEST(BandScanner, BandsCountedInPiecesEqualTheWholeScan) {
  const ColorTable table = DistinctTable();
  const RenderSettings settings = Settings(kViews[0], 2, 511, 5, 1201);
  const Canvas whole = WholeScan(settings, table);
  for (BandScanOptions way : EveryWayToCount()) {
    // One row at a time, and pieces of a few hundred rows that do not
    // divide the band.
    for (const std::size_t budget : {std::size_t{1}, std::size_t{150000}}) {
      way.countBudget = budget;
      BandScanner scanner(ViewOf(settings), table, way);
      EXPECT_EQ(Difference(whole, BandedScan(scanner, 1201, false)), "")
          << (way.fast ? KernelName(way.kernel) : "plain") << " threads " << way.threads
          << " budget " << budget;
    }
  }
}

// An exponent the scan does not know paints nothing: the band is the
// background, with zero padding.
TEST(BandScanner, UnknownExponentLeavesTheBackground) {
  const ColorTable table = DistinctTable();
  const RenderSettings settings = Settings(kViews[1], 5, 511, 5, 3);
  BandScanner scanner(ViewOf(settings), table);
  const Canvas whole = WholeScan(settings, table);
  EXPECT_EQ(Difference(whole, BandedScan(scanner, 2, false)), "");
}

TEST(BandRows, FitTheBudgetWithinOneRowAndTheHeight) {
  EXPECT_EQ(BandRows(100000, 100000, kBandBudgetBytes),
            static_cast<int>(kBandBudgetBytes / 300000));
  EXPECT_EQ(BandRows(100000, 100000, 10), 1);
  EXPECT_EQ(BandRows(10, 7, kBandBudgetBytes), 7);
  EXPECT_EQ(BandRows(1, 1, 0), 1);
}

}  // namespace
}  // namespace zelvar
