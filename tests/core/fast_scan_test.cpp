// The fast scan against the plain one: for every kernel this machine runs,
// every exponent, both repetition limits, mirrored ranges, several sizes and
// thread counts, the canvas must be byte for byte the plain scan's; and
// settings changed from columnDone, a nested run and an early stop must have
// exactly the plain scan's effect on the canvas, the shared state and the
// sequence of columnDone calls.
#include "core/fast_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "core/color_table.h"
#include "core/kernels/escape.h"
#include "core/kernels/kernels.h"
#include "core/scan.h"
#include "core/settings.h"

namespace zelvar {
namespace {

constexpr PackedColor kBackground = 0xFFFFFF;

// Every slot and every field colour different from all others.
ColorTable DistinctTable() {
  ColorTable table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    table[i] = static_cast<double>(i | (i << 12));
  }
  for (std::size_t k = 0; k < table.fieldColors.size(); ++k) {
    table.fieldColors[k] = static_cast<PackedColor>((k << 4) | 0x800000);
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

// EscapeCount of every point of a batch, column after column.
std::vector<int> ReferenceCounts(int exponent, const std::vector<double>& cr,
                                 const std::vector<double>& ci, int maxRepeat) {
  std::vector<int> counts;
  for (double r : cr) {
    for (double i : ci) counts.push_back(EscapeCount(exponent, r, i, maxRepeat));
  }
  return counts;
}

// The counts the kernel stores for the batch of columns cr and rows ci, in
// the same order; slots it leaves alone keep 9999.
std::vector<int> KernelCounts(Kernel kernel, int exponent, const std::vector<double>& cr,
                              const std::vector<double>& ci, int maxRepeat) {
  const int columns = static_cast<int>(cr.size());
  const int rows = static_cast<int>(ci.size());
  std::vector<StoredCount> counts(cr.size() * ci.size(), 9999);
  std::vector<StoredCount*> starts;
  for (int k = 0; k < columns; ++k) starts.push_back(&counts[static_cast<std::size_t>(k) * rows]);
  ColumnBatch batch;
  batch.exponent = exponent;
  batch.maxRepeat = maxRepeat;
  batch.ci = ci.data();
  batch.rows = rows;
  batch.cr = cr.data();
  batch.columns = columns;
  batch.counts = starts.data();
  CountColumns(kernel, batch);
  return std::vector<int>(counts.begin(), counts.end());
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
    const std::vector<int> expected = ReferenceCounts(w.exponent, cr, ci, 511);
    for (Kernel kernel : RunnableKernels()) {
      SCOPED_TRACE(testing::Message() << "n=" << w.exponent << " " << KernelName(kernel));
      const std::vector<int> counts = KernelCounts(kernel, w.exponent, cr, ci, 511);
      int differing = 0;
      for (std::size_t p = 0; p < counts.size(); ++p) differing += counts[p] != expected[p];
      EXPECT_EQ(differing, 0);
    }
  }
}

// The fast kernels finish a pixel as soon as its z repeats bit for bit.
// Points whose orbits repeat at once, after a while or never, mixed in
// different orders so that lanes change between repeating and escaping
// pixels, batches smaller than a kernel's lanes (idle lanes repeat z = 0
// and must never be finished), and repetition limits around the steps at
// which the kernels compare and save orbit points.
TEST(ColumnKernels, MatchEscapeCountForOrbitsThatRepeat) {
  struct Point {
    double cr, ci;
  };
  const Point points[] = {
      {0, 0},             // z = 0 at once
      {-1, 0},            // 0, -1, 0, ...
      {-2, 0},            // 0, -2, 2, 2, ...: |z|^2 is exactly 4
      {0, 1},             // 0, i, -1+i, -i, -1+i, ...
      {0, -1},            // and its mirror image
      {2, 0},             // 0, 2, 6: escapes at the second evaluation
      {1, 0},             // reaches 2 (the fixed point of C = -2), then escapes
      {-0.1, 0.1},        // inside: z repeats from step 29 on
      {-1.1, 0.05},       // inside: from step 89 on
      {-0.12, 0.75},      // inside, a cycle of 3: from step 37 on
      {0.25, 0},          // creeps toward 1/2: no repeat within 511
      {-0.75, 0},         // the same at the neck of the first bulb
      {0.3, 0},           // escapes at count 11
      {-1.2553, 0.0243},  // near the boundary: neither escapes nor repeats
      {-0.7453, 0.1127},  // escapes at count 73
      {-4, 3},            // |C| > 2: escapes at once
  };
  // A batch shares its rows' imaginary parts among its columns, so the real
  // parts go into columns and the imaginary parts into rows: the batch then
  // holds every point and every mix of one's real and another's imaginary
  // part. Layouts: as listed; shuffled copies, so that lanes go from one kind
  // of orbit to another; and tiny all-repeating batches.
  struct Layout {
    std::vector<double> cr, ci;
  };
  std::vector<Layout> layouts(2);
  for (const Point& p : points) {
    layouts[0].cr.push_back(p.cr);
    layouts[0].ci.push_back(p.ci);
  }
  unsigned random = 12345;
  const auto pick = [&] {
    random = random * 1103515245u + 12345u;
    return points[(random >> 16) % std::size(points)];
  };
  for (int k = 0; k < 61; ++k) layouts[1].cr.push_back(pick().cr);
  for (int k = 0; k < 37; ++k) layouts[1].ci.push_back(pick().ci);
  for (int rows = 1; rows <= 40; rows += 3) {
    layouts.push_back({{rows % 2 ? 0.0 : -1.0}, std::vector<double>(rows, 0.0)});
  }

  for (int exponent : {2, 3, 4, 6}) {
    for (int maxRepeat : {0, 1, 2, 7, 8, 9, 63, 64, 65, 255, 511, 1000}) {
      for (std::size_t l = 0; l < layouts.size(); ++l) {
        const Layout& layout = layouts[l];
        const std::size_t rows = layout.ci.size();
        const std::vector<int> expected =
            ReferenceCounts(exponent, layout.cr, layout.ci, maxRepeat);
        for (Kernel kernel : RunnableKernels()) {
          SCOPED_TRACE(testing::Message() << "n=" << exponent << " max=" << maxRepeat << " layout "
                                          << l << " " << KernelName(kernel));
          const std::vector<int> counts =
              KernelCounts(kernel, exponent, layout.cr, layout.ci, maxRepeat);
          for (std::size_t p = 0; p < counts.size(); ++p) {
            ASSERT_EQ(counts[p], expected[p])
                << "at C = " << layout.cr[p / rows] << " + " << layout.ci[p % rows] << "i";
          }
        }
      }
    }
  }
}

// Counts far beyond 16 bits: at the neck of the set near C = -0.75 a point
// at height y escapes after about pi / y repetitions, so these rows escape
// after some 30000 to 130000 repetitions, or not within the limit.
TEST(ColumnKernels, MatchEscapeCountForLongOrbits) {
  const std::vector<double> cr = {-0.75, -0.75 + 1e-7, -0.7500003};
  std::vector<double> ci;
  for (double y = 2.4e-5; y < 1.1e-4; y = y * 1.3) ci.push_back(y);
  for (int maxRepeat : {40000, 100000, 1048575}) {
    const std::vector<int> expected = ReferenceCounts(2, cr, ci, maxRepeat);
    EXPECT_GT(*std::max_element(expected.begin(), expected.end()), 32767);
    for (Kernel kernel : RunnableKernels()) {
      SCOPED_TRACE(testing::Message() << "max=" << maxRepeat << " " << KernelName(kernel));
      EXPECT_EQ(KernelCounts(kernel, 2, cr, ci, maxRepeat), expected);
    }
  }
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
          SCOPED_TRACE(testing::Message() << v.view.name << " max=" << maxRepeat << " "
                                          << KernelName(kernel) << " threads=" << threads);
          Canvas actual = FilledCanvas(v.size.width, v.size.height);
          ScanState state;
          ScanPlaneFast(settings, table, actual, state, nullptr, FastScanOptions{threads, kernel});
          ASSERT_EQ(CanvasDifference(expected, actual), "");
          ExpectSameState(plainState, state);
        }
      }
    }
  }
}

// The plain scan's colours: slot k for 511 and 255, field colour
// (k / 2) mod 256 for every other limit, nothing where the point stays.
TEST(ScanPlane, ColoursOfEveryLimit) {
  const ColorTable table = DistinctTable();
  // Rows from 2.5e-5 (about 125000 repetitions) to 4e-3 (about 800).
  const View neck = {"neck", -0.7500004, -0.7499996, 2.5e-5, 4.025e-3};
  for (int maxRepeat : {255, 511, 512, 4096, 100000}) {
    const RenderSettings settings = MakeSettings(neck, false, 2, maxRepeat, {3, 40});
    Canvas canvas = FilledCanvas(3, 40);
    ScanState state;
    ScanPlane(settings, table, canvas, state, nullptr);
    int beyond511 = 0;
    for (int x = 0; x < 3; ++x) {
      double cr = settings.realStart;
      for (int k = 0; k < x; ++k) cr = cr + state.dx;
      double ci = settings.imagStart;
      for (int y = 0; y < 40; ++y, ci = ci + state.dy) {
        const int count = EscapeCount(2, cr, ci, maxRepeat);
        PackedColor want = kBackground;
        if (count != kNoEscape) {
          want = maxRepeat == 511 || maxRepeat == 255
                     ? static_cast<PackedColor>(table[static_cast<std::size_t>(count)])
                     : table.fieldColors[static_cast<std::size_t>((count / 2) % 256)];
        }
        beyond511 += count > 511;
        ASSERT_EQ(canvas.Pixel(x, y), want) << "max=" << maxRepeat << " at " << x << "," << y;
      }
    }
    if (maxRepeat >= 4096) {
      EXPECT_GT(beyond511, 0) << maxRepeat;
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
