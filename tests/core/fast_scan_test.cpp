// The fast scan against the plain one: for every kernel this machine runs,
// every exponent, both repetition limits, mirrored ranges, several sizes and
// thread counts, the canvas must be byte for byte the plain scan's; and
// settings changed from columnDone, a nested run and an early stop must have
// exactly the plain scan's effect on the canvas, the shared state and the
// sequence of columnDone calls.
#include "core/fast_scan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "core/color_table.h"
#include "core/escape.h"
#include "core/kernels.h"
#include "core/scan.h"
#include "core/settings.h"

namespace zelvar {
namespace {

constexpr PackedColor kBackground = 0xFFFFFF;

ColorTable DistinctTable() {
  ColorTable table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    table[i] = static_cast<double>(i | (i << 12));
  }
  return table;
}

Canvas FilledCanvas(int width, int height) {
  Canvas canvas;
  EXPECT_TRUE(canvas.Resize(width, height).ok());
  canvas.FillBox(0, 0, width, height, kBackground);
  return canvas;
}

// The first differing pixel, or "" when the pictures are the same bytes.
std::string CanvasDifference(const Canvas& expected, const Canvas& actual) {
  if (expected.width() != actual.width() || expected.height() != actual.height()) {
    return "sizes differ";
  }
  if (std::memcmp(expected.data(), actual.data(), expected.stride() * expected.height()) == 0) {
    return "";
  }
  for (int y = 0; y < expected.height(); ++y) {
    for (int x = 0; x < expected.width(); ++x) {
      if (expected.Pixel(x, y) != actual.Pixel(x, y)) {
        return "pixel " + std::to_string(x) + "," + std::to_string(y) + ": expected " +
               std::to_string(expected.Pixel(x, y)) + ", got " + std::to_string(actual.Pixel(x, y));
      }
    }
  }
  return "padding bytes differ";
}

void ExpectSameState(const ScanState& expected, const ScanState& actual) {
  EXPECT_EQ(expected.px, actual.px);
  EXPECT_EQ(expected.py, actual.py);
  // Bit for bit (EXPECT_EQ on doubles would also accept 0 for -0).
  for (auto field : {&ScanState::dx, &ScanState::dy, &ScanState::cr, &ScanState::ci}) {
    EXPECT_EQ(std::memcmp(&(expected.*field), &(actual.*field), sizeof(double)), 0);
  }
}

struct View {
  const char* name;
  double res, ree, ims, ime;
};

// Views straddling the boundary of the sets, one with most points far
// outside (|C| > 2, escape at the first evaluation), and one whose squares
// overflow to infinity and not-a-number.
const View kViews[] = {
    {"default", -1.255, -1.253, 0.0237, 0.0257},
    {"whole", -2.5, 1.5, -1.5, 1.5},
    {"outside", -4.5, 4.5, -3.5, 3.5},
    {"overflow", -1e160, 1e160, 1e150, -1e150},
};

struct Size {
  int width, height;
};
const Size kSizes[] = {{1, 1}, {7, 5}, {97, 61}};

RenderSettings MakeSettings(const View& view, bool mirrored, int exponent, int maxRepeat,
                            Size size) {
  RenderSettings s;
  s.Res = mirrored ? view.ree : view.res;
  s.Ree = mirrored ? view.res : view.ree;
  s.Ims = mirrored ? view.ime : view.ims;
  s.Ime = mirrored ? view.ims : view.ime;
  s.Jyou = exponent;
  s.MaxRepeat = maxRepeat;
  s.ScreenWidth = size.width;
  s.ScreenHeight = size.height;
  return s;
}

// Windows full of long, chaotic orbits, one per exponent: there a product
// rounded in another order changes some counts (each window catches swapping
// the factors of one product of its formula), while elsewhere it hardly shows.
TEST(ColumnKernels, MatchEscapeCountNearTheBoundary) {
  struct Window {
    int exponent;
    double res, ree, ims, ime;
  };
  const Window windows[] = {
      {2, -1.255, -1.253, 0.0237, 0.0257},
      {3, -0.42, -0.40, 0.61, 0.63},
      {4, -0.13, -0.11, 0.66, 0.68},
      {6, 0.06, 0.08, 0.73, 0.75},
  };
  constexpr int kWidth = 160;
  constexpr int kHeight = 120;
  for (const Window& w : windows) {
    std::vector<double> cr(kWidth);
    std::vector<double> ci(kHeight);
    double value = w.res;
    for (double& c : cr) c = value, value = value + (w.ree - w.res) / kWidth;
    value = w.ims;
    for (double& c : ci) c = value, value = value + (w.ime - w.ims) / kHeight;
    std::vector<int> expected;
    for (double r : cr) {
      for (double i : ci) expected.push_back(EscapeCount(w.exponent, r, i, 511));
    }
    for (Kernel kernel : RunnableKernels()) {
      SCOPED_TRACE(testing::Message() << "n=" << w.exponent << " " << KernelName(kernel));
      std::vector<StoredCount> counts(kWidth * kHeight, 9999);
      std::vector<StoredCount*> columns;
      for (int k = 0; k < kWidth; ++k) columns.push_back(&counts[k * kHeight]);
      ColumnBatch batch;
      batch.exponent = w.exponent;
      batch.maxRepeat = 511;
      batch.ci = ci.data();
      batch.rows = kHeight;
      batch.cr = cr.data();
      batch.columns = kWidth;
      batch.counts = columns.data();
      CountColumns(kernel, batch);
      int differing = 0;
      for (std::size_t p = 0; p < counts.size(); ++p) differing += counts[p] != expected[p];
      EXPECT_EQ(differing, 0);
    }
  }
}

TEST(ScanPlaneFast, SameCanvasAsPlainScan) {
  const ColorTable table = DistinctTable();
  const std::vector<Kernel> kernels = RunnableKernels();
  int compared = 0;
  for (const View& view : kViews) {
    for (int exponent : {2, 3, 4, 6}) {
      for (int maxRepeat : {511, 255}) {
        for (bool mirrored : {false, true}) {
          for (Size size : kSizes) {
            const RenderSettings settings = MakeSettings(view, mirrored, exponent, maxRepeat, size);
            Canvas expected = FilledCanvas(size.width, size.height);
            ScanState plainState;
            ScanPlane(settings, table, expected, plainState, nullptr);
            for (Kernel kernel : kernels) {
              for (int threads : {1, 2, 3}) {
                SCOPED_TRACE(testing::Message()
                             << view.name << (mirrored ? " mirrored" : "") << " n=" << exponent
                             << " max=" << maxRepeat << " " << size.width << "x" << size.height
                             << " " << KernelName(kernel) << " threads=" << threads);
                Canvas actual = FilledCanvas(size.width, size.height);
                ScanState state;
                int calls = 0;
                ScanPlaneFast(
                    settings, table, actual, state,
                    [&](int px) {
                      EXPECT_EQ(px, calls);
                      ++calls;
                      return true;
                    },
                    FastScanOptions{threads, kernel});
                ASSERT_EQ(CanvasDifference(expected, actual), "");
                EXPECT_EQ(calls, size.width);
                ExpectSameState(plainState, state);
                ++compared;
              }
            }
          }
        }
      }
    }
  }
  EXPECT_GT(compared, 0);
}

// A bigger picture, so that the workers run far ahead and wrap the ring.
TEST(ScanPlaneFast, DefaultViewFullSize) {
  const ColorTable table = DistinctTable();
  RenderSettings settings;
  Canvas expected = FilledCanvas(1024, 768);
  ScanState plainState;
  ScanPlane(settings, table, expected, plainState, nullptr);
  for (int threads : {0, 2}) {
    Canvas actual = FilledCanvas(1024, 768);
    ScanState state;
    ScanPlaneFast(settings, table, actual, state, nullptr, threads);
    EXPECT_EQ(CanvasDifference(expected, actual), "") << threads;
    ExpectSameState(plainState, state);
  }
}

TEST(ScanPlaneFast, UnknownExponentTouchesNothing) {
  const ColorTable table = DistinctTable();
  RenderSettings settings = MakeSettings(kViews[1], false, 5, 511, {7, 5});
  Canvas canvas = FilledCanvas(7, 5);
  const Canvas before = canvas;
  ScanState state;
  int calls = 0;
  ScanPlaneFast(settings, table, canvas, state, [&](int) { return ++calls, true; });
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(CanvasDifference(before, canvas), "");
}

// What happens in columnDone: a function of the column, of how many times
// the outer scan has called columnDone before (a nested run can send the
// outer scan back to columns it has done), of the settings and the shared
// state, and of the scan to use for a nested run. Both scans get the same
// script; the calls, the canvas and the state must come out the same.
using Scan = std::function<void(const RenderSettings&, const ColorTable&, Canvas&, ScanState&,
                                const ColumnDoneFn&)>;
using Script =
    std::function<bool(int px, int call, RenderSettings&, ScanState&, Canvas&, const Scan&)>;

struct Outcome {
  Canvas canvas;
  ScanState state;
  std::vector<int> calls;
};

Outcome RunScripted(const Scan& scan, RenderSettings settings, const Script& script) {
  const ColorTable table = DistinctTable();
  Outcome out{FilledCanvas(settings.ScreenWidth, settings.ScreenHeight), {}, {}};
  int depth = 0;
  int outerCalls = 0;
  scan(settings, table, out.canvas, out.state, [&](int px) {
    // Calls of a nested run are recorded as -1 - px.
    out.calls.push_back(depth == 0 ? px : -1 - px);
    if (depth > 0) return true;
    ++depth;
    const bool goOn = script(px, outerCalls++, settings, out.state, out.canvas, scan);
    --depth;
    return goOn;
  });
  return out;
}

void ExpectSameAsPlain(const RenderSettings& settings, const Script& script) {
  const Scan plain = [](const RenderSettings& s, const ColorTable& t, Canvas& c, ScanState& st,
                        const ColumnDoneFn& f) { ScanPlane(s, t, c, st, f); };
  const Outcome expected = RunScripted(plain, settings, script);
  for (Kernel kernel : RunnableKernels()) {
    for (int threads : {1, 2, 3}) {
      SCOPED_TRACE(testing::Message() << KernelName(kernel) << " threads=" << threads);
      const Scan fast = [&](const RenderSettings& s, const ColorTable& t, Canvas& c, ScanState& st,
                            const ColumnDoneFn& f) {
        ScanPlaneFast(s, t, c, st, f, FastScanOptions{threads, kernel});
      };
      const Outcome actual = RunScripted(fast, settings, script);
      EXPECT_EQ(CanvasDifference(expected.canvas, actual.canvas), "");
      EXPECT_EQ(expected.calls, actual.calls);
      ExpectSameState(expected.state, actual.state);
    }
  }
}

RenderSettings ScriptSettings() {
  // The whole set at 120 x 90: many columns with long and short counts.
  return MakeSettings(kViews[1], false, 2, 511, {120, 90});
}

TEST(ScanPlaneFast, MaxRepeatChangedMidRun) {
  ExpectSameAsPlain(ScriptSettings(),
                    [](int px, int, RenderSettings& s, ScanState&, Canvas&, const Scan&) {
                      if (px == 40) s.MaxRepeat = 255;
                      if (px == 90) s.MaxRepeat = 511;
                      return true;
                    });
}

TEST(ScanPlaneFast, ImsChangedMidRun) {
  ExpectSameAsPlain(ScriptSettings(),
                    [](int px, int, RenderSettings& s, ScanState&, Canvas&, const Scan&) {
                      if (px == 10) s.Ims = -0.75;  // dy stays the one of the start
                      if (px == 70) s.Ims = 1.0;
                      return true;
                    });
}

TEST(ScanPlaneFast, ScreenHeightRaisedAndLowered) {
  ExpectSameAsPlain(ScriptSettings(),
                    [](int px, int, RenderSettings& s, ScanState&, Canvas&, const Scan&) {
                      if (px == 20) s.ScreenHeight = 150;  // rows below the canvas
                      if (px == 60) s.ScreenHeight = 30;
                      if (px == 61) s.ScreenHeight = 1;
                      return true;
                    });
}

TEST(ScanPlaneFast, SettingsChangedEveryColumn) {
  ExpectSameAsPlain(ScriptSettings(),
                    [](int px, int, RenderSettings& s, ScanState&, Canvas&, const Scan&) {
                      s.MaxRepeat = px % 3 == 0 ? 255 : 511;
                      s.Ims = px % 5 == 0 ? -1.5 : -1.25;
                      return true;
                    });
}

// Settings the plain scan reads only at its start take effect with the next
// run: a dialog changing them mid-run changes nothing.
TEST(ScanPlaneFast, StartOnlySettingsChangedMidRun) {
  ExpectSameAsPlain(ScriptSettings(),
                    [](int px, int, RenderSettings& s, ScanState&, Canvas&, const Scan&) {
                      if (px == 30) {
                        s.Res = 0.1;
                        s.Ree = 0.2;
                        s.Ime = 7;
                        s.Jyou = 6;
                        s.ScreenWidth = 640;
                      }
                      return true;
                    });
}

TEST(ScanPlaneFast, StopsAtOnceWhenColumnDoneSaysSo) {
  for (int stopAt : {0, 1, 57, 119}) {
    SCOPED_TRACE(stopAt);
    ExpectSameAsPlain(ScriptSettings(), [stopAt](int px, int, RenderSettings&, ScanState&, Canvas&,
                                                 const Scan&) { return px != stopAt; });
  }
}

// A run nested in columnDone: the same settings leave the outer scan past
// its last column, so it ends at once.
TEST(ScanPlaneFast, NestedRunEndsOuterScan) {
  ExpectSameAsPlain(ScriptSettings(), [](int, int call, RenderSettings& s, ScanState& st, Canvas& c,
                                         const Scan& scan) {
    if (call == 33) {
      c.FillBox(0, 0, c.width(), c.height(), kBackground);
      scan(s, DistinctTable(), c, st, nullptr);
    }
    return true;
  });
}

// A narrower nested run with another view: the outer scan continues from
// the shared px and cr, with the nested run's steps and settings.
TEST(ScanPlaneFast, NarrowerNestedRunRedirectsOuterScan) {
  ExpectSameAsPlain(ScriptSettings(), [](int, int call, RenderSettings& s, ScanState& st, Canvas& c,
                                         const Scan& scan) {
    if (call == 80) {
      s.ScreenWidth = 50;
      s.ScreenHeight = 70;
      s.Res = -0.8;
      s.Ree = -0.6;
      s.Ims = 0.1;
      s.Ime = 0.3;
      s.MaxRepeat = 255;
      scan(s, DistinctTable(), c, st, nullptr);
    }
    return true;
  });
}

// A nested run with columnDone of its own that changes settings, in a scan
// whose real step is zero: every column has the same cr, so only the column
// position tells the outer scan's columns apart.
TEST(ScanPlaneFast, NestedRunWithZeroStep) {
  RenderSettings settings = ScriptSettings();
  settings.Ree = settings.Res;
  ExpectSameAsPlain(
      settings, [](int, int call, RenderSettings& s, ScanState& st, Canvas& c, const Scan& scan) {
        if (call == 90) {
          s.ScreenWidth = 20;
          int inner = 0;
          scan(s, DistinctTable(), c, st, [&](int) {
            if (++inner == 5) s.MaxRepeat = 255;
            return true;
          });
        }
        return true;
      });
}

}  // namespace
}  // namespace zelvar
