// Deep pictures in bands: the same bytes for every thread count, band
// height and count budget, and the deep counts against the brute-force
// ones of the plain kernel.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/band_scan.h"
#include "core/deep_view.h"
#include "support/deep_frames.h"
#include "support/picture.h"

namespace zelvar {
namespace {

using testing::DistinctTable;

// KF2+'s published first benchmark location, 4e-14 high.
View KfView(int width, int height) {
  View view;
  SetEdgeTexts(&view, testing::EdgesAround("-1.759817130804847813610825010561798238244",
                                           "-0.01259331079974986538374663184326485845034", "4e-14",
                                           width, height));
  view.width = width;
  view.height = height;
  view.maxRepeat = 4036;
  view.palette.mono = true;
  return view;
}

std::vector<std::uint8_t> Render(const View& view, const BandScanOptions& options, int bandRows) {
  BandScanner scanner(view, DistinctTable(), options);
  std::vector<std::uint8_t> picture(scanner.stride() * static_cast<std::size_t>(view.height));
  for (int y = 0; y < view.height; y += bandRows) {
    const int rows = std::min(bandRows, view.height - y);
    scanner.ScanRows(y, rows, picture.data() + scanner.stride() * static_cast<std::size_t>(y));
  }
  return picture;
}

TEST(DeepScan, EveryThreadCountAndBandSplitGivesTheSameBytes) {
  const View view = KfView(40, 30);
  ASSERT_TRUE(UsesDeepArithmetic(view));
  BandScanOptions whole;
  whole.threads = 1;
  const std::vector<std::uint8_t> expected = Render(view, whole, view.height);
  for (int threads : {1, 2, 3}) {
    for (int bandRows : {1, 7, 30}) {
      for (std::size_t budget : {std::size_t{1}, kCountBudgetBytes}) {
        BandScanOptions options;
        options.threads = threads;
        options.countBudget = budget;
        EXPECT_EQ(Render(view, options, bandRows), expected)
            << threads << " threads, bands of " << bandRows << ", budget " << budget;
      }
    }
  }
}

TEST(DeepScan, AgreesWithTheBruteForceOfThePlainKernel) {
  const View view = KfView(32, 24);
  BandScanOptions fast;
  BandScanOptions plain;
  plain.fast = false;
  const std::vector<std::uint8_t> deep = Render(view, fast, view.height);
  const std::vector<std::uint8_t> brute = Render(view, plain, view.height);
  int differing = 0;
  for (std::size_t i = 0; i < deep.size(); i += 3) differing += deep[i] != brute[i];
  std::printf("1e14 location, 32x24: %d pixels differ from brute force\n", differing);
  EXPECT_EQ(differing, 0);
}

TEST(DeepScan, ADoubleViewIsTheDoubleScansUnderAuto) {
  // The documented default view: auto keeps the double arithmetic, so the
  // forced-double picture is the same.
  View view;
  view.width = 64;
  view.height = 48;
  view.palette.mono = true;
  View forced = view;
  forced.arithmetic = Arithmetic::kDouble;
  EXPECT_EQ(Render(view, {}, 48), Render(forced, {}, 48));
}

}  // namespace
}  // namespace zelvar
