// The fast scan against the plain one: for every kernel this machine runs,
// every exponent, both repetition limits, mirrored ranges, several sizes and
// thread counts, the canvas must be byte for byte the plain scan's; and
// settings changed from columnDone, a nested run and an early stop must have
// exactly the plain scan's effect on the canvas, the shared state and the
// sequence of columnDone calls.
#include "core/fast_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "core/color_table.h"
#include "core/kernels/kernels.h"
#include "core/number_text.h"
#include "core/scan.h"
#include "core/settings.h"
#include "support/picture.h"

namespace zelvar {
namespace {

// Options that hand every column after the first to the worker threads,
// however cheap the columns are, so that small pictures drive the workers.
FastScanOptions OnWorkers(int threads, Kernel kernel = Kernel::kBest) {
  FastScanOptions options;
  options.threads = threads;
  options.kernel = kernel;
  options.cheapColumnsHere = false;
  return options;
}

// The ways the fast scan can share out its columns.
struct ScanMode {
  const char* name;
  bool workersPaint;
  bool cheapColumnsHere;
};
constexpr ScanMode kScanModes[] = {
    {"workers", false, false},
    {"workers paint", true, false},
    {"cheap columns here", false, true},
};

constexpr double kMax = DBL_MAX;

using testing::DistinctTable;
using testing::kDistinctBackground;
using testing::PictureDifference;

Canvas FilledCanvas(int width, int height) {
  return testing::DistinctCanvas(width, height);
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

// Views straddling the boundary of the sets, one mostly inside them (whose
// orbits end in exact cycles), one with most points far outside (|C| > 2,
// escape at the first evaluation), and one whose squares overflow to
// infinity and not-a-number.
const View kViews[] = {
    {"default", -1.255, -1.253, 0.0237, 0.0257}, {"whole", -2.5, 1.5, -1.5, 1.5},
    {"inside", -0.6, 0.2, -0.45, 0.45},          {"outside", -4.5, 4.5, -3.5, 3.5},
    {"overflow", -1e160, 1e160, 1e150, -1e150},
};

struct Size {
  int width, height;
};
const Size kSizes[] = {{1, 1}, {7, 5}, {97, 61}};

RenderSettings MakeSettings(const View& view, bool mirrored, int exponent, int maxRepeat,
                            Size size) {
  RenderSettings s;
  s.realStart = mirrored ? view.ree : view.res;
  s.realEnd = mirrored ? view.res : view.ree;
  s.imagStart = mirrored ? view.ime : view.ims;
  s.imagEnd = mirrored ? view.ims : view.ime;
  s.exponent = exponent;
  s.maxRepeat = maxRepeat;
  s.width = size.width;
  s.height = size.height;
  return s;
}

// Any repetition limit: every kernel and thread count paints what the plain
// scan paints, with counts beyond 16 bits and the colours of limits other
// than 511 and 255.
TEST(ScanPlaneFast, SameCanvasAsPlainScanForAnyLimit) {
  struct LimitView {
    View view;
    Size size;
  };
  const LimitView views[] = {
      {kViews[0], {23, 17}},  // default: counts up to 511 and beyond
      {kViews[1], {19, 13}},  // whole: orbits that repeat
      {{"neck", -0.7500004, -0.7499996, 2.5e-5, 1.2e-4}, {6, 9}},  // counts of 26000 to 130000
  };
  const ColorTable table = DistinctTable();
  for (const LimitView& v : views) {
    for (int maxRepeat : {1, 2, 255, 256, 511, 512, 4096, 100000}) {
      const RenderSettings settings = MakeSettings(v.view, false, 2, maxRepeat, v.size);
      Canvas expected = FilledCanvas(v.size.width, v.size.height);
      ScanState plainState;
      ScanPlane(settings, table, expected, plainState, nullptr);
      for (Kernel kernel : RunnableKernels()) {
        for (int threads : {1, 2, 3}) {
          SCOPED_TRACE(::testing::Message() << v.view.name << " max=" << maxRepeat << " "
                                            << KernelName(kernel) << " threads=" << threads);
          Canvas actual = FilledCanvas(v.size.width, v.size.height);
          ScanState state;
          ScanPlaneFast(settings, table, actual, state, nullptr, OnWorkers(threads, kernel));
          ASSERT_EQ(PictureDifference(expected, actual), "");
          ExpectSameState(plainState, state);
        }
      }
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
                for (const ScanMode& mode : kScanModes) {
                  SCOPED_TRACE(::testing::Message()
                               << view.name << (mirrored ? " mirrored" : "") << " n=" << exponent
                               << " max=" << maxRepeat << " " << size.width << "x" << size.height
                               << " " << KernelName(kernel) << " threads=" << threads << " "
                               << mode.name);
                  Canvas actual = FilledCanvas(size.width, size.height);
                  ScanState state;
                  int calls = 0;
                  FastScanOptions options;
                  options.threads = threads;
                  options.kernel = kernel;
                  options.nothingChangesDuringScan = mode.workersPaint;
                  options.cheapColumnsHere = mode.cheapColumnsHere;
                  ScanPlaneFast(
                      settings, table, actual, state,
                      [&](int px) {
                        EXPECT_EQ(px, calls);
                        ++calls;
                        // The column reported is painted, whoever painted it.
                        for (int py = 0; py < size.height; ++py) {
                          EXPECT_EQ(actual.Pixel(px, py), expected.Pixel(px, py))
                              << "column " << px << " row " << py;
                        }
                        return true;
                      },
                      options);
                  ASSERT_EQ(PictureDifference(expected, actual), "");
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
  }
  EXPECT_GT(compared, 0);
}

// Views so large that the squares, their sum or the steps overflow: every
// kernel and both scans give the same pixels (the points escape at once,
// or the step is infinite and later columns or rows are infinite).
TEST(ScanPlaneFast, HugeViewsGiveThePlainScansPicture) {
  struct View {
    const char* name;
    double res, ree, ims, ime;
  };
  // Each range as the dialog would store it from the typed text.
  const View views[] = {
      {"1e154 square", -1e154, 1e154, -1e154, 1e154},
      {"1e300 square", ParseNumber("-1e300"), ParseNumber("1e300"), -1e300, 1e300},
      {"typed 1e400 both ways", ParseNumber("-1e400"), ParseNumber("1e400"), ParseNumber("-1e400"),
       ParseNumber("1e400")},
      {"mirrored full range", kMax, -kMax, kMax, -kMax},
      {"set with huge rows", -2.0, 1.0, -1e308, 1e308},
      {"huge columns over the set", -1e308, 1e308, -1.5, 1.5},
      {"edge of overflow", 1e154, 1.0000001e154, -1, 1},
      {"DBL_MAX point", kMax, kMax, kMax, kMax},
  };
  for (const View& v : views) {
    for (int n : {2, 3, 4, 6}) {
      RenderSettings s;
      s.realStart = v.res;
      s.realEnd = v.ree;
      s.imagStart = v.ims;
      s.imagEnd = v.ime;
      s.exponent = n;
      s.width = 64;
      s.height = 48;
      const ColorTable table = DistinctTable();
      Canvas plain = FilledCanvas(64, 48);
      Canvas fast = FilledCanvas(64, 48);
      ScanState plainState;
      ScanState fastState;
      int plainColumns = 0;
      int fastColumns = 0;
      ScanPlane(s, table, plain, plainState, [&](int) { return ++plainColumns, true; });
      ScanPlaneFast(
          s, table, fast, fastState, [&](int) { return ++fastColumns, true; }, OnWorkers(2));
      EXPECT_EQ(plainColumns, 64) << v.name;
      EXPECT_EQ(fastColumns, 64) << v.name;
      EXPECT_EQ(PictureDifference(plain, fast), "") << v.name << " n=" << n;
    }
  }
}

// A view whose column 128 and row 96 lie exactly on the axes (-1.5 plus
// multiples of 3/256 and 3/192 are exact): there one coordinate of z stays
// 0 while the other moves (the imaginary axis for n = 3, the real axis for
// every n), which a repeat check on one coordinate takes for a cycle.
TEST(ScanPlaneFast, ViewWithAColumnAtZeroGivesThePlainScansPicture) {
  const ColorTable table = DistinctTable();
  for (int exponent : {2, 3, 4, 6}) {
    for (int maxRepeat : {255, 511}) {
      RenderSettings settings;
      settings.exponent = exponent;
      settings.maxRepeat = maxRepeat;
      settings.realStart = -1.5;
      settings.realEnd = 1.5;
      settings.imagStart = -1.5;
      settings.imagEnd = 1.5;
      settings.width = 256;
      settings.height = 192;
      Canvas expected = FilledCanvas(settings.width, settings.height);
      ScanState plainState;
      ScanPlane(settings, table, expected, plainState, [&](int px) {
        // After column 127 the shared real part is column 128's.
        if (px == 127) {
          EXPECT_EQ(plainState.cr, 0.0);
        }
        return true;
      });
      for (Kernel kernel : RunnableKernels()) {
        Canvas actual = FilledCanvas(settings.width, settings.height);
        ScanState state;
        ScanPlaneFast(settings, table, actual, state, nullptr, OnWorkers(2, kernel));
        EXPECT_EQ(PictureDifference(expected, actual), "")
            << "n=" << exponent << " max=" << maxRepeat << " " << KernelName(kernel);
      }
    }
  }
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
    ScanPlaneFast(settings, table, actual, state, nullptr, OnWorkers(threads));
    EXPECT_EQ(PictureDifference(expected, actual), "") << threads;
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
  EXPECT_EQ(PictureDifference(before, canvas), "");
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
  Outcome out{FilledCanvas(settings.width, settings.height), {}, {}};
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
      for (bool cheapColumnsHere : {false, true}) {
        SCOPED_TRACE(::testing::Message() << KernelName(kernel) << " threads=" << threads
                                          << (cheapColumnsHere ? " cheap columns here" : ""));
        const Scan fast = [&](const RenderSettings& s, const ColorTable& t, Canvas& c,
                              ScanState& st, const ColumnDoneFn& f) {
          FastScanOptions options = OnWorkers(threads, kernel);
          options.cheapColumnsHere = cheapColumnsHere;
          ScanPlaneFast(s, t, c, st, f, options);
        };
        const Outcome actual = RunScripted(fast, settings, script);
        EXPECT_EQ(PictureDifference(expected.canvas, actual.canvas), "");
        EXPECT_EQ(expected.calls, actual.calls);
        ExpectSameState(expected.state, actual.state);
      }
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
                      if (px == 40) s.maxRepeat = 255;
                      if (px == 90) s.maxRepeat = 511;
                      return true;
                    });
}

TEST(ScanPlaneFast, ImsChangedMidRun) {
  ExpectSameAsPlain(ScriptSettings(),
                    [](int px, int, RenderSettings& s, ScanState&, Canvas&, const Scan&) {
                      if (px == 10) s.imagStart = -0.75;  // dy stays the one of the start
                      if (px == 70) s.imagStart = 1.0;
                      return true;
                    });
}

TEST(ScanPlaneFast, ScreenHeightRaisedAndLowered) {
  ExpectSameAsPlain(ScriptSettings(),
                    [](int px, int, RenderSettings& s, ScanState&, Canvas&, const Scan&) {
                      if (px == 20) s.height = 150;  // rows below the canvas
                      if (px == 60) s.height = 30;
                      if (px == 61) s.height = 1;
                      return true;
                    });
}

TEST(ScanPlaneFast, SettingsChangedEveryColumn) {
  ExpectSameAsPlain(ScriptSettings(),
                    [](int px, int, RenderSettings& s, ScanState&, Canvas&, const Scan&) {
                      s.maxRepeat = px % 3 == 0 ? 255 : 511;
                      s.imagStart = px % 5 == 0 ? -1.5 : -1.25;
                      return true;
                    });
}

// Settings the plain scan reads only at its start take effect with the next
// run: a dialog changing them mid-run changes nothing.
TEST(ScanPlaneFast, StartOnlySettingsChangedMidRun) {
  ExpectSameAsPlain(ScriptSettings(),
                    [](int px, int, RenderSettings& s, ScanState&, Canvas&, const Scan&) {
                      if (px == 30) {
                        s.realStart = 0.1;
                        s.realEnd = 0.2;
                        s.imagEnd = 7;
                        s.exponent = 6;
                        s.width = 640;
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
      c.FillBox(0, 0, c.width(), c.height(), kDistinctBackground);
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
      s.width = 50;
      s.height = 70;
      s.realStart = -0.8;
      s.realEnd = -0.6;
      s.imagStart = 0.1;
      s.imagEnd = 0.3;
      s.maxRepeat = 255;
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
  settings.realEnd = settings.realStart;
  ExpectSameAsPlain(
      settings, [](int, int call, RenderSettings& s, ScanState& st, Canvas& c, const Scan& scan) {
        if (call == 90) {
          s.width = 20;
          int inner = 0;
          scan(s, DistinctTable(), c, st, [&](int) {
            if (++inner == 5) s.maxRepeat = 255;
            return true;
          });
        }
        return true;
      });
}

}  // namespace
}  // namespace zelvar
