// The render run against a fake host that records what the run asks of the
// window (captions, client sizes, event handling, beeps) and scripts the time
// of day, so every check is exact and needs no display.
#include "core/render_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/color_table.h"
#include "core/deep_columns.h"
#include "core/deep_view.h"
#include "core/png_poster.h"
#include "core/scan.h"
#include "core/view.h"
#include "support/picture.h"
#include "support/scratch_dir.h"

namespace zelvar {
namespace {

using testing::PictureDifference;
using testing::ReferencePicture;

class FakeHost : public RenderHost {
 public:
  std::vector<std::string> captions;
  std::vector<std::pair<int, int>> clientSizes;
  int eventsRun = 0;
  int beeps = 0;
  /// Times of day returned in turn; the last one repeats.
  std::vector<double> times = {0.5};
  /// Called at every ProcessEvents with its index (0 is the one right after
  /// the background fill, k the one after column k - 1 of a single run);
  /// returns false to say the program is ending.
  std::function<bool(int call)> onEvents;

  void SetCaption(const std::string& text) override { captions.push_back(text); }
  void SetClientSize(int width, int height) override { clientSizes.emplace_back(width, height); }
  void CanvasChanged(int, int, int, int) override {}
  bool ProcessEvents() override {
    const int call = eventsRun++;
    return onEvents ? onEvents(call) : true;
  }
  double TimeOfDay() override {
    const double t = times[std::min(timeCalls_, times.size() - 1)];
    ++timeCalls_;
    return t;
  }
  void Beep() override { ++beeps; }

 private:
  std::size_t timeCalls_ = 0;
};

// A small view with escaping and non-escaping pixels, painted with the grey
// ramp so that no file is needed.
void SmallMonoView(RenderSettings& s, int width = 64, int height = 48) {
  SetDefaults(s);
  s.realStart = -2.0;
  s.realEnd = 0.6;
  s.imagStart = -1.2;
  s.imagEnd = 1.2;
  s.width = width;
  s.height = height;
  s.mono = true;
}

bool AllPixels(const Canvas& c, PackedColor color) {
  for (int y = 0; y < c.height(); ++y) {
    for (int x = 0; x < c.width(); ++x) {
      if (c.Pixel(x, y) != color) return false;
    }
  }
  return true;
}

// 256 hexadecimal colour words, comma-separated, eight to a line.
std::string ColourFileText() {
  std::string text;
  for (int i = 0; i < 256; ++i) {
    char word[8];
    std::snprintf(word, sizeof word, "%X", (i * 2731 + 977) & 0xFFFF);
    text += word;
    text += i % 8 == 7 ? "\n" : ",";
  }
  return text;
}

TEST(RenderRun, CaptionsEventsAndOneBeep) {
  ProgramState program;
  SmallMonoView(program.settings);
  FakeHost host;
  // The run takes its start time first; every caption then reads 3.5 s later.
  host.times = {0.25, 0.25 + 3.5 / 86400};

  const RunResult result = RenderRun(program, host, {false, 0});

  EXPECT_EQ(result.outcome, RunOutcome::kCompleted);
  ASSERT_EQ(host.captions.size(), 64u);
  EXPECT_EQ(host.captions.front(), "Zelvar   0% 0:00:03");
  EXPECT_EQ(host.captions.back(), "Zelvar 100% 0:00:03");
  EXPECT_EQ(host.eventsRun, 64 + 1);
  EXPECT_EQ(host.beeps, 1);
  EXPECT_EQ(host.clientSizes, (std::vector<std::pair<int, int>>{{64, 48}}));
  EXPECT_EQ(program.canvas.width(), 64);
  EXPECT_EQ(program.canvas.height(), 48);
  EXPECT_EQ(PictureDifference(ReferencePicture(program.settings), program.canvas), "");
}

TEST(RenderRun, PercentageAfterChosenColumns) {
  struct Case {
    int width, column;
    const char* field;
  };
  const Case cases[] = {{640, 1, "  0"},   {640, 7, "  1"},     {640, 638, " 99"},
                        {640, 639, "100"}, {1024, 1022, " 99"}, {1024, 1023, "100"},
                        {1024, 0, "  0"}};
  for (const Case& c : cases) {
    ProgramState program;
    SmallMonoView(program.settings, c.width, 2);
    FakeHost host;
    RenderRun(program, host, {false, 0});
    ASSERT_EQ(host.captions.size(), static_cast<std::size_t>(c.width));
    EXPECT_EQ(host.captions[c.column].substr(0, 12), std::string("Zelvar ") + c.field + "% ")
        << "width " << c.width << " column " << c.column;
  }
}

TEST(RenderRun, ElapsedTextForms) {
  struct Case {
    double seconds;
    const char* text;
  };
  const Case cases[] = {{0, "0:00:00"},   {0.999, "0:00:00"},   {1, "0:00:01"},
                        {59, "0:00:59"},  {3725, "1:02:05"},    {86399, "23:59:59"},
                        {-1, "-0:00:01"}, {-86398, "-23:59:58"}};
  for (const Case& c : cases) {
    EXPECT_EQ(ElapsedText(c.seconds / 86400), c.text) << c.seconds << " s";
  }
}

TEST(RenderRun, RunPassingMidnightShowsNegativeElapsedTime) {
  ProgramState program;
  SmallMonoView(program.settings);
  FakeHost host;
  host.times = {86399.0 / 86400, 1.0 / 86400};  // 23:59:59, then 00:00:01
  RenderRun(program, host, {false, 0});
  EXPECT_EQ(host.captions.back(), "Zelvar 100% -23:59:58");
}

TEST(RenderRun, MissingColourFileFailsAfterTheBackgroundFill) {
  testing::ScratchDir dir;
  ProgramState program;
  SmallMonoView(program.settings, 80, 60);
  program.settings.mono = false;
  program.settings.backgroundRed = 10;
  program.settings.backgroundGreen = 20;
  program.settings.backgroundBlue = 30;
  program.settings.colorFile = dir / "nowhere/NOPE.DAT";
  FakeHost host;

  const RunResult result = RenderRun(program, host, {false, 0});

  EXPECT_EQ(result.outcome, RunOutcome::kFailed);
  EXPECT_NE(result.status.message().find("NOPE.DAT"), std::string::npos) << result.status.message();
  EXPECT_EQ(host.clientSizes, (std::vector<std::pair<int, int>>{{80, 60}}));
  EXPECT_EQ(program.canvas.width(), 80);
  EXPECT_TRUE(AllPixels(program.canvas, PackColor(10, 20, 30)));
  EXPECT_EQ(host.beeps, 0);
  EXPECT_TRUE(host.captions.empty());
}

TEST(RenderRun, EffectiveBackground) {
  testing::ScratchDir dir;
  ASSERT_TRUE(testing::WriteBytes(dir / "COLOR.DAT", ColourFileText()));
  struct Case {
    std::int16_t mono;
    PackedColor background;
  };
  for (const Case& c : {Case{1, PackColor(100, 100, 100)}, Case{0, PackColor(100, 20, 30)}}) {
    ProgramState program;
    SmallMonoView(program.settings, 32, 24);
    // A view inside the main body: no pixel escapes, all show background.
    program.settings.realStart = -0.1;
    program.settings.realEnd = 0.1;
    program.settings.imagStart = -0.1;
    program.settings.imagEnd = 0.1;
    program.settings.mono = c.mono;
    program.settings.backgroundRed = 100;
    program.settings.backgroundGreen = 20;
    program.settings.backgroundBlue = 30;
    program.settings.colorFile = dir / "COLOR.DAT";
    FakeHost host;
    EXPECT_EQ(RenderRun(program, host).outcome, RunOutcome::kCompleted);
    EXPECT_TRUE(AllPixels(program.canvas, c.background)) << "Mono " << c.mono;
  }
}

// A host that changes nothing lets the fast scan paint the background with
// the picture instead of filling the canvas first: the canvas comes out as
// the plain scan's after its fill, for pictures with and without pixels
// that never escape, a background colour of their own, B/W, an exponent the
// scan does not know (nothing but background) and a colour file that cannot
// be read (the run fails after the background).
TEST(RenderRun, HostThatChangesNothingGetsTheSamePicture) {
  testing::ScratchDir dir;
  ASSERT_TRUE(testing::WriteBytes(dir / "COLOR.DAT", ColourFileText()));
  struct Case {
    const char* name;
    double realStart, realEnd;
    int exponent;
    bool mono;
    const char* colorFile;
  };
  const Case cases[] = {
      {"set and outside", -2.0, 0.6, 2, false, "COLOR.DAT"},
      {"set and outside, B/W", -2.0, 0.6, 3, true, "COLOR.DAT"},
      {"all inside", -0.1, 0.1, 2, false, "COLOR.DAT"},
      {"all escape at once", 10.0, 11.0, 6, false, "COLOR.DAT"},
      {"exponent 5 paints nothing", -2.0, 0.6, 5, false, "COLOR.DAT"},
      {"colour file missing", -2.0, 0.6, 2, false, "NOPE.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto run = [&](ScanOptions options) {
      ProgramState program;
      SmallMonoView(program.settings, 61, 47);
      program.settings.realStart = c.realStart;
      program.settings.realEnd = c.realEnd;
      program.settings.exponent = c.exponent;
      program.settings.mono = c.mono;
      program.settings.backgroundRed = 90;
      program.settings.backgroundGreen = 20;
      program.settings.backgroundBlue = 200;
      program.settings.colorFile = dir / c.colorFile;
      // A canvas that held another picture: the run must not show it.
      program.canvas = testing::DistinctCanvas(61, 47);
      FakeHost host;
      const RunOutcome outcome = RenderRun(program, host, options).outcome;
      return std::make_pair(outcome, program.canvas);
    };
    const auto [plainOutcome, plain] = run({false, 0});
    for (int threads : {1, 2}) {
      ScanOptions options{true, threads};
      options.hostChangesNothing = true;
      const auto [outcome, fast] = run(options);
      EXPECT_EQ(outcome, plainOutcome) << threads;
      EXPECT_EQ(PictureDifference(plain, fast), "") << threads;
    }
  }
}

TEST(RenderRun, SecondRunWipesTheFinishedPicture) {
  ProgramState program;
  SmallMonoView(program.settings);
  FakeHost host;
  RenderRun(program, host);
  ASSERT_FALSE(AllPixels(program.canvas, 0));

  program.settings.realStart = -0.1;
  program.settings.realEnd = 0.1;
  program.settings.imagStart = -0.1;
  program.settings.imagEnd = 0.1;
  program.settings.backgroundRed = 5;
  RenderRun(program, host);
  EXPECT_TRUE(AllPixels(program.canvas, PackColor(5, 5, 5)));
  EXPECT_EQ(host.beeps, 2);
}

class RenderRunEachScan : public ::testing::TestWithParam<bool> {};

// "Run" at a column's event handling: the nested run paints the whole
// picture and beeps; the outer one then finds its column past the last and
// beeps too. The picture is the nested run's.
TEST_P(RenderRunEachScan, NestedRunGivesTwoBeepsAndTheSecondRunsPicture) {
  const ScanOptions options{GetParam(), 2};
  ProgramState program;
  SmallMonoView(program.settings);
  FakeHost host;
  bool started = false;
  host.onEvents = [&](int call) {
    if (call == 6 && !started) {
      started = true;
      program.settings.backgroundRed = 77;  // the nested run's own background
      EXPECT_EQ(RenderRun(program, host, options).outcome, RunOutcome::kCompleted);
    }
    return true;
  };

  EXPECT_EQ(RenderRun(program, host, options).outcome, RunOutcome::kCompleted);

  EXPECT_EQ(host.beeps, 2);
  EXPECT_EQ(host.captions.size(), 6u + 64u);
  EXPECT_EQ(PictureDifference(ReferencePicture(program.settings), program.canvas), "");
}

// "Run" at the outer run's event handling (right after its background fill,
// or after a column) with a colour data file that cannot be read: the nested
// run fails after its own background fill, and the outer run stops there
// too, without painting on or beeping; only the nested run reports the
// failure. The next run starts afresh.
TEST_P(RenderRunEachScan, NestedRunThatFailsStopsTheRunAroundIt) {
  const ScanOptions options{GetParam(), 2};
  testing::ScratchDir dir;
  for (const int nestAt : {0, 6}) {
    ProgramState program;
    SmallMonoView(program.settings);
    FakeHost host;
    RunResult nested;
    host.onEvents = [&](int call) {
      if (call == nestAt) {
        program.settings.mono = false;
        program.settings.colorFile = dir / "nowhere/NOPE.DAT";
        program.settings.backgroundRed = 77;
        nested = RenderRun(program, host, options);
      }
      return true;
    };

    const RunResult outer = RenderRun(program, host, options);

    EXPECT_EQ(nested.outcome, RunOutcome::kFailed) << "nested at event call " << nestAt;
    EXPECT_EQ(outer.outcome, RunOutcome::kAbandoned) << "nested at event call " << nestAt;
    EXPECT_TRUE(outer.status.ok());
    EXPECT_EQ(host.beeps, 0);
    // Captions only of the columns before the nested run.
    EXPECT_EQ(host.captions.size(), nestAt == 0 ? 0u : 6u);
    EXPECT_EQ(host.eventsRun, nestAt + 2) << "no event handling after the failure but the one "
                                             "the nested run was started from";
    EXPECT_TRUE(AllPixels(program.canvas, PackColor(77, 0, 0))) << "nested at " << nestAt;

    // A run after that paints and beeps as ever.
    host.onEvents = {};
    program.settings.mono = true;
    EXPECT_EQ(RenderRun(program, host, options).outcome, RunOutcome::kCompleted);
    EXPECT_EQ(host.beeps, 1);
    EXPECT_EQ(PictureDifference(ReferencePicture(program.settings), program.canvas), "");
  }
}

// A change of maxRepeat at a column's event handling shows from the next
// column on, exactly as when the plain scan's own hook makes it.
TEST_P(RenderRunEachScan, MaxRepeatChangedMidRunTakesEffectFromTheNextColumn) {
  const ScanOptions options{GetParam(), 2};
  ProgramState program;
  SmallMonoView(program.settings);
  program.settings.realStart = -0.76;  // along the neck, where counts run high
  program.settings.realEnd = -0.74;
  program.settings.imagStart = 0.05;
  program.settings.imagEnd = 0.15;
  FakeHost host;
  host.onEvents = [&](int call) {
    if (call == 11) program.settings.maxRepeat = 255;  // after column 10
    return true;
  };
  RenderRun(program, host, options);

  RenderSettings changing = program.settings;
  changing.maxRepeat = 511;
  const Canvas expected = ReferencePicture(changing, [&](int px) {
    if (px == 10) changing.maxRepeat = 255;
    return true;
  });
  EXPECT_EQ(PictureDifference(expected, program.canvas), "");
  // The change is visible: the same view at a fixed 511 differs.
  RenderSettings fixed = program.settings;
  fixed.maxRepeat = 511;
  EXPECT_NE(PictureDifference(ReferencePicture(fixed), program.canvas), "");
}

INSTANTIATE_TEST_SUITE_P(PlainAndFast, RenderRunEachScan, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Fast" : "Plain"; });

TEST(RenderRun, EndingStopsWithoutABeep) {
  struct Case {
    int endAtCall;
    std::size_t captions;
  };
  // Call 0 is the event handling after the fill; call 4 comes after column 3.
  for (const Case& c : {Case{0, 0}, Case{4, 4}}) {
    ProgramState program;
    SmallMonoView(program.settings);
    FakeHost host;
    host.onEvents = [&](int call) { return call < c.endAtCall; };
    EXPECT_EQ(RenderRun(program, host).outcome, RunOutcome::kEnded);
    EXPECT_EQ(host.beeps, 0);
    EXPECT_EQ(host.captions.size(), c.captions);
    EXPECT_EQ(host.eventsRun, c.endAtCall + 1);
  }
}

// A deep view (the n = 2 Misiurewicz point M(4, 2) at a width of 4e-20)
// small enough for brute force.
RenderSettings DeepMonoView() {
  View view;
  view.width = 48;
  view.height = 36;
  view.palette.mono = true;
  SetEdgeTexts(
      &view,
      {"-0.50629445819588922206047510099703515174", "-0.50629445819588922202047510099703515174",
       "0.68399196808937301923251210428608861018", "0.68399196808937301920251210428608861018"});
  return SettingsOf(view);
}

// zelvar-render's picture of `settings`: its bands.
Canvas BandPicture(const RenderSettings& settings, const ScanOptions& scan) {
  const View view = ViewOf(settings);
  Canvas canvas;
  EXPECT_TRUE(canvas.Resize(view.width, view.height).ok());
  const Status drawn =
      RenderBands(view, BandOptionsOf(scan),
                  [&](const std::uint8_t* pixels, std::size_t stride, int firstRow, int count) {
                    for (int y = 0; y < count; ++y) {
                      std::memcpy(canvas.PixelBytes(0, firstRow + y),
                                  pixels + static_cast<std::size_t>(y) * stride, stride);
                    }
                    return Status::Ok();
                  });
  EXPECT_TRUE(drawn.ok());
  return canvas;
}

struct DeepRunCase {
  ScanOptions scan;
  const char* name;
};

class DeepRenderRun : public ::testing::TestWithParam<DeepRunCase> {};

// The deep run paints the bands' picture whatever its kernel and threads,
// with the caption of every column in order and one beep.
TEST_P(DeepRenderRun, PaintsTheBandsPictureColumnByColumn) {
  ProgramState program;
  program.settings = DeepMonoView();
  ASSERT_TRUE(UsesDeepArithmetic(ViewOf(program.settings)));
  FakeHost host;
  const RunResult result = RenderRun(program, host, GetParam().scan);
  EXPECT_EQ(result.outcome, RunOutcome::kCompleted);
  EXPECT_EQ(host.beeps, 1);
  EXPECT_EQ(PictureDifference(BandPicture(program.settings, GetParam().scan), program.canvas), "");
  EXPECT_FALSE(AllPixels(program.canvas, program.canvas.Pixel(0, 0)));
  // The last 48 captions are the columns' (waits before may add captions
  // at 0%).
  ASSERT_GE(host.captions.size(), 48u);
  const std::size_t first = host.captions.size() - 48;
  for (int x = 0; x < 48; ++x) {
    EXPECT_EQ(host.captions[first + static_cast<std::size_t>(x)],
              ProgressCaption(std::floor(100.0 * x / 47), 0));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Scans, DeepRenderRun,
    ::testing::Values(DeepRunCase{{true, 1, false}, "fast_one_thread"},
                      DeepRunCase{{true, 3, false}, "fast_three_threads"},
                      DeepRunCase{{true, 2, true}, "fast_host_changes_nothing"},
                      DeepRunCase{{false, 2, false}, "brute_force"}),
    [](const ::testing::TestParamInfo<DeepRunCase>& info) { return std::string(info.param.name); });

// The program's end in the middle of a deep run's columns stops it without
// a beep, and its workers return.
TEST(DeepRenderRunEnding, StopsWithoutABeepAndTheWorkersReturn) {
  ProgramState program;
  program.settings = DeepMonoView();
  FakeHost host;
  int columns = 0;
  host.onEvents = [&](int) { return ++columns < 10; };
  const RunResult result = RenderRun(program, host, {true, 2, false});
  EXPECT_EQ(result.outcome, RunOutcome::kEnded);
  EXPECT_EQ(host.beeps, 0);
  for (int wait = 0; wait < 500 && DeepColumns::CountsRunning() > 0; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(DeepColumns::CountsRunning(), 0);
}

}  // namespace
}  // namespace zelvar
