// Supersampling: each pixel is the mean of the N x N pixels of the same view
// drawn at N*W x N*H, channel by channel, rounded half up. The expected
// picture is averaged here from the whole scan at that size, however the
// bands are cut; and the field goes through the view text.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "canvas/canvas.h"
#include "core/color_table.h"
#include "core/png_poster.h"
#include "core/scan.h"
#include "core/view_text.h"

namespace zelvar {
namespace {

View Sample(int n, bool mono) {
  View view;
  view.plane = {-2.2, 1.0, 1.2, -1.2};
  view.exponent = 3;
  view.maxRepeat = 200;
  view.width = 13;
  view.height = 9;
  view.supersample = n;
  view.palette.mono = mono;
  view.palette.backgroundRed = 7;
  view.palette.backgroundGreen = 130;
  view.palette.backgroundBlue = 255;
  if (!mono) {
    for (int k = 0; k < kPaletteWords; ++k) {
      view.palette.words.push_back(static_cast<ColorWord>(k * 2731 + 977));
    }
  }
  return view;
}

// The expected picture, B, G, R rows without padding, from the whole plain
// scan at N times the size.
std::vector<std::uint8_t> BoxAverage(const View& view) {
  const int n = view.supersample;
  View big = view;
  big.width *= n;
  big.height *= n;
  big.supersample = 1;
  const RenderSettings settings = SettingsOf(big);
  ColorTable table{};
  BuildColorTable(big.palette, big.maxRepeat, table);
  Canvas canvas;
  EXPECT_TRUE(canvas.Resize(big.width, big.height).ok());
  canvas.FillBox(0, 0, big.width, big.height, EffectiveBackground(settings));
  ScanState state;
  ScanPlane(settings, table, canvas, state, nullptr);
  std::vector<std::uint8_t> out;
  for (int y = 0; y < view.height; ++y) {
    for (int x = 0; x < view.width; ++x) {
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int sy = 0; sy < n; ++sy) {
          for (int sx = 0; sx < n; ++sx) {
            sum += canvas.data()[static_cast<std::size_t>(y * n + sy) * canvas.stride() +
                                 3 * static_cast<std::size_t>(x * n + sx) + c];
          }
        }
        // Half up: a mean of k + 0.5 gives k + 1.
        const double mean = static_cast<double>(sum) / (n * n);
        out.push_back(static_cast<std::uint8_t>(static_cast<int>(mean + 0.5)));
      }
    }
  }
  return out;
}

std::vector<std::uint8_t> Rendered(const View& view, const BandScanOptions& scan,
                                   std::size_t budget) {
  std::vector<std::uint8_t> out(3 * static_cast<std::size_t>(view.width) * view.height, 0xAB);
  const Status s = RenderBands(
      view, scan,
      [&](const std::uint8_t* pixels, std::size_t stride, int firstRow, int rows) {
        for (int y = 0; y < rows; ++y) {
          std::copy_n(pixels + static_cast<std::size_t>(y) * stride, 3 * view.width,
                      out.begin() + 3 * static_cast<std::ptrdiff_t>((firstRow + y) * view.width));
        }
        return Status::Ok();
      },
      budget);
  EXPECT_TRUE(s.ok()) << s.message();
  return out;
}

TEST(Supersample, EachPixelIsTheMeanOfItsSamples) {
  for (const int n : {1, 2, 3, 8}) {
    for (const bool mono : {true, false}) {
      const View view = Sample(n, mono);
      const std::vector<std::uint8_t> expected = BoxAverage(view);
      // One row a band, a few rows, and the whole picture at once; the
      // reference scan and the fast one on two threads.
      for (const std::size_t budget : {std::size_t{1}, std::size_t{3000}, kBandBudgetBytes}) {
        for (const bool fast : {false, true}) {
          BandScanOptions scan;
          scan.fast = fast;
          scan.threads = 2;
          EXPECT_EQ(Rendered(view, scan, budget), expected)
              << "N " << n << (mono ? " B/W" : " colours") << " budget " << budget << " fast "
              << fast;
        }
      }
    }
  }
}

TEST(Supersample, KeptByTheViewTextOnlyWhenAbove1) {
  View view = Sample(3, false);
  const std::string text = ViewText(view);
  EXPECT_NE(text.find("\nsupersample 3\n"), std::string::npos) << text;
  View back;
  ASSERT_EQ(ParseViewText(text, "v", &back).message(), "");
  EXPECT_EQ(back, view);
  view.supersample = 1;
  EXPECT_EQ(ViewText(view).find("supersample"), std::string::npos);
  std::string bad = text;
  bad.replace(bad.find("supersample 3"), 13, "supersample 9");
  EXPECT_EQ(ParseViewText(bad, "v", &back).message(),
            "v: damaged view (line 10: supersample: must be a whole number from 1 to 8, got '9')");
}

}  // namespace
}  // namespace zelvar
