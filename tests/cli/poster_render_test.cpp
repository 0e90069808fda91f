// PNG posters written a band at a time, in process: the file is byte for
// byte the PNG of the whole-picture render, however small the bands; a
// frame counts as complete only when it is whole and holds the expected
// view; and the progress line's words.
#include "cli/poster_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "canvas/png_file.h"
#include "cli/progress_line.h"
#include "cli/row_progress.h"
#include "core/color_table.h"
#include "core/png_poster.h"
#include "core/scan.h"
#include "core/view_text.h"
#include "support/scratch_dir.h"

namespace zelvar::testing {
namespace {

using cli::FrameComplete;
using cli::ProgressLine;
using cli::RowProgress;

RenderSettings Settings(double realStart, double realEnd, double imagStart, double imagEnd,
                        int exponent, int width, int height) {
  RenderSettings s;
  s.realStart = realStart;
  s.realEnd = realEnd;
  s.imagStart = imagStart;
  s.imagEnd = imagEnd;
  s.exponent = exponent;
  s.width = width;
  s.height = height;
  s.mono = true;
  s.backgroundRed = 90;
  return s;
}

TEST(PngPoster, BandsGiveTheWholePicturesFile) {
  ScratchDir dir;
  const RenderSettings views[] = {
      Settings(-2.5, 1.5, -1.5, 1.5, 2, 41, 37),
      Settings(1.5, -2.5, 1.5, -1.5, 3, 40, 29),  // mirrored
      Settings(-1.255, -1.253, 0.0237, 0.0257, 4, 17, 53),
      Settings(-1.5, 1.5, -1.5, 1.5, 6, 33, 1),
  };
  for (const RenderSettings& settings : views) {
    ColorTable table{};
    ASSERT_TRUE(BuildColorTable(settings, table).ok());
    Canvas canvas;
    ASSERT_TRUE(canvas.Resize(settings.width, settings.height).ok());
    canvas.FillBox(0, 0, settings.width, settings.height, EffectiveBackground(settings));
    ScanState state;
    ScanPlane(settings, table, canvas, state, nullptr);
    const View view = ViewOf(settings);
    ASSERT_TRUE(SavePng(canvas, dir / "whole.png", ViewText(view)).ok());
    const std::string whole = ReadBytes(dir / "whole.png");
    // One row a band, three rows a band, and everything in one band.
    for (const std::size_t budget : {std::size_t{1}, 3 * canvas.stride(), kBandBudgetBytes}) {
      for (const bool fast : {false, true}) {
        BandScanOptions scan;
        scan.fast = fast;
        scan.threads = 2;
        ASSERT_TRUE(WritePngPoster(dir / "bands.png", view, scan, {}, budget).ok());
        EXPECT_EQ(ReadBytes(dir / "bands.png"), whole) << settings << " budget " << budget;
      }
    }
  }
}

TEST(PngPoster, FailureNamesTheFileAndLeavesNothing) {
  ScratchDir dir;
  const RenderSettings settings = Settings(-2.5, 1.5, -1.5, 1.5, 2, 8, 8);
  const Status s = WritePngPoster(dir / "missing/p.png", ViewOf(settings), {});
  EXPECT_EQ(s.message(), dir / "missing/p.png" + ": No such file or directory");
  EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{});
}

TEST(PngPoster, FrameIsCompleteOnlyWhenWholeWithItsView) {
  ScratchDir dir;
  const RenderSettings settings = Settings(-2.5, 1.5, -1.5, 1.5, 2, 16, 9);
  const View view = ViewOf(settings);
  const std::string viewA = ViewText(view);
  ASSERT_TRUE(WritePngPoster(dir / "f.png", view, {}).ok());
  EXPECT_TRUE(FrameComplete(dir / "f.png", viewA));
  EXPECT_FALSE(FrameComplete(dir / "f.png", "view B"));
  EXPECT_FALSE(FrameComplete(dir / "none.png", viewA));
  const std::string bytes = ReadBytes(dir / "f.png");
  ASSERT_TRUE(WriteBytes(dir / "cut.png", bytes.substr(0, bytes.size() - 1)));
  EXPECT_FALSE(FrameComplete(dir / "cut.png", viewA));
  ASSERT_TRUE(WriteBytes(dir / "cut.png", bytes.substr(0, 40)));
  EXPECT_FALSE(FrameComplete(dir / "cut.png", viewA));
}

// The line of a PNG is the same as a BMP's (the window's caption with a
// bar): the share of rows done in whole percents, the elapsed time.
TEST(RowProgress, ShowsTheShareOfRowsAsTheBmpLineDoes) {
  auto now = std::chrono::steady_clock::time_point{};
  std::ostringstream out;
  RowProgress progress(&out, [&now] { return now; });
  progress.Begin("frame 3 (1/2)", 4000);
  EXPECT_EQ(out.str(), ProgressLine({0, 0}, "frame 3 (1/2)"));
  now += std::chrono::seconds(2);
  progress.Update(1299);  // 32.475 %: shown as 32
  EXPECT_TRUE(out.str().ends_with(ProgressLine({32, 2.0 / 86400}, "frame 3 (1/2)")));
  EXPECT_NE(out.str().find("]  32% 0:00:02"), std::string::npos) << out.str();
}

// Updates come after every band; the line is drawn at most every
// kRedrawInterval, and Finish shows the end.
TEST(RowProgress, RedrawsAreThrottledAndTheLastStateShown) {
  auto now = std::chrono::steady_clock::time_point{};
  std::ostringstream out;
  RowProgress progress(&out, [&now] { return now; });
  progress.Begin("", 10);
  for (int done = 1; done <= 10; ++done) {
    now += std::chrono::milliseconds(100);
    progress.Update(done);
  }
  progress.Finish();
  const std::string text = out.str();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 5);  // begin, at 3, 6, 9, and the end
  EXPECT_TRUE(text.ends_with(ProgressLine({100, 1.0 / 86400}) + "\n")) << text;
  RowProgress silent(nullptr);
  silent.Begin("", 10);
  silent.Update(10);
  silent.Finish();
}

}  // namespace
}  // namespace zelvar::testing
