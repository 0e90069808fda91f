// A tall, narrow poster at the boundary of the set written a band at a
// time, against the PNG of the whole-picture scan: thousands of rows, so a
// band that starts from any other imaginary part than the scan's own
// additions reach paints other counts, and a height that no band size
// divides, so the last, shorter band must be written too.
#include <gtest/gtest.h>

#include <string>

#include "canvas/png_file.h"
#include "cli/poster_render.h"
#include "core/color_table.h"
#include "core/png_poster.h"
#include "core/scan.h"
#include "core/view_text.h"
#include "support/picture.h"
#include "support/scratch_dir.h"

namespace zelvar::testing {
namespace {

TEST(PngPoster, TallPosterInBandsIsTheWholeScansFile) {
  ScratchDir dir;
  RenderSettings settings;
  settings.realStart = -1.255;
  settings.realEnd = -1.253;
  settings.imagStart = 0.0237;
  settings.imagEnd = 0.0257;
  settings.exponent = 2;
  // Limit 255 and a colour for every count: a count off by one anywhere
  // changes a pixel.
  settings.maxRepeat = 255;
  settings.width = 3;
  settings.height = 4001;
  View view = ViewOf(settings);
  for (int k = 0; k < kPaletteWords; ++k) {
    view.palette.words.push_back(static_cast<ColorWord>(2 * k * 101));
  }
  ColorTable table{};
  BuildColorTable(view.palette, view.maxRepeat, table);
  Canvas canvas;
  ASSERT_TRUE(canvas.Resize(settings.width, settings.height).ok());
  canvas.FillBox(0, 0, settings.width, settings.height, EffectiveBackground(settings));
  ScanState state;
  ScanPlane(settings, table, canvas, state, nullptr);
  ASSERT_TRUE(SavePng(canvas, dir / "whole.png", ViewText(view)).ok());
  const std::string whole = ReadBytes(dir / "whole.png");

  // Bands of 97 rows (the last one 24 rows) and of 1000 (the last one 1).
  for (const int bandRows : {97, 1000}) {
    for (const bool fast : {false, true}) {
      SCOPED_TRACE(::testing::Message() << bandRows << " rows a band, fast " << fast);
      BandScanOptions scan;
      scan.fast = fast;
      scan.threads = 2;
      ASSERT_EQ(
          WritePngPoster(dir / "bands.png", view, scan, {}, bandRows * canvas.stride()).message(),
          "");
      EXPECT_TRUE(ReadBytes(dir / "bands.png") == whole);
    }
  }
}

}  // namespace
}  // namespace zelvar::testing
