// The window's deep runs, timed without a window: a render run of a deep
// view through a host that lets "events" run as the window's does, against
// zelvar-render's bands of the same view; the longest time between two
// event-handling points (how long the window could not answer); and how
// soon a run stops when the next view is asked for in the middle of a long
// reference orbit.
// With "wheel", instead: the time from each wheel step (half as wide and
// high about the pixel nearest a Misiurewicz point) to the finished picture,
// from the whole set (4 wide) down to about 1e-40, at 640 x 480 with limit 511.
//   deep_run_time [THREADS] [wheel]
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/deep/mp_real.h"
#include "core/deep_view.h"
#include "core/deep_view_step.h"
#include "core/png_poster.h"
#include "core/render_run.h"
#include "core/view.h"

namespace {

using Clock = std::chrono::steady_clock;
using zelvar::MpReal;

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

class TimingHost : public zelvar::RenderHost {
 public:
  Clock::time_point last = Clock::now();
  Clock::duration longest{};
  Clock::time_point stopAt = Clock::time_point::max();
  Clock::time_point stopped{};
  void SetCaption(const std::string&) override {}
  void SetClientSize(int, int) override {}
  void CanvasChanged(int, int, int, int) override {}
  bool ProcessEvents() override {
    const Clock::time_point now = Clock::now();
    longest = std::max(longest, now - last);
    last = now;
    if (now >= stopAt) {
      stopped = now;
      return false;
    }
    return true;
  }
  double TimeOfDay() override { return 0; }
  void Beep() override {}
};

zelvar::View Centred(const char* real, const char* imag, double height, int limit) {
  zelvar::View view;
  view.width = 640;
  view.height = 480;
  view.palette.mono = true;
  view.maxRepeat = limit;
  const double width = height * 4 / 3;
  MpReal cr(600), ci(600), edge(600);
  (void)zelvar::SetDecimal(cr, real);
  (void)zelvar::SetDecimal(ci, imag);
  std::array<std::string, 4> edges;
  mpfr_sub_d(edge.get(), cr.get(), width / 2, MPFR_RNDN);
  edges[0] = zelvar::DecimalOf(edge, 80);
  mpfr_add_d(edge.get(), cr.get(), width / 2, MPFR_RNDN);
  edges[1] = zelvar::DecimalOf(edge, 80);
  mpfr_sub_d(edge.get(), ci.get(), height / 2, MPFR_RNDN);
  edges[2] = zelvar::DecimalOf(edge, 80);
  mpfr_add_d(edge.get(), ci.get(), height / 2, MPFR_RNDN);
  edges[3] = zelvar::DecimalOf(edge, 80);
  zelvar::SetEdgeTexts(&view, edges);
  return view;
}

void Compare(const char* name, const zelvar::View& view, int threads) {
  zelvar::ProgramState program;
  program.settings = zelvar::SettingsOf(view);
  TimingHost host;
  const Clock::time_point began = Clock::now();
  (void)zelvar::RenderRun(program, host, {true, threads, false});
  const double run = Seconds(Clock::now() - began);
  const Clock::time_point bandsBegan = Clock::now();
  bool same = true;
  (void)zelvar::RenderBands(
      view, zelvar::BandOptionsOf({true, threads}),
      [&](const std::uint8_t* pixels, std::size_t stride, int firstRow, int count) {
        for (int y = 0; y < count; ++y) {
          same = same && std::memcmp(program.canvas.PixelBytes(0, firstRow + y),
                                     pixels + static_cast<std::size_t>(y) * stride, stride) == 0;
        }
        return zelvar::Status::Ok();
      });
  const double bands = Seconds(Clock::now() - bandsBegan);
  std::printf("%-28s window run %6.3f s  bands %6.3f s  longest wait %5.1f ms  %s\n", name, run,
              bands, 1000 * Seconds(host.longest), same ? "same picture" : "DIFFERENT");
}

// The pixel of `settings` nearest the point (real, imag), by the doubles
// (enough to keep the point within a pixel or two of it).
void NearestPixel(const zelvar::RenderSettings& settings, double real, double imag, int* x,
                  int* y) {
  const zelvar::View view = zelvar::ViewOf(settings);
  const std::array<std::string, 4> edges = zelvar::EdgeTexts(view);
  MpReal start(400), end(400), point(400);
  auto index = [&](const std::string& a, const std::string& b, double p, int pixels) {
    (void)zelvar::SetDecimal(start, a);
    (void)zelvar::SetDecimal(end, b);
    mpfr_set_d(point.get(), p, MPFR_RNDN);
    mpfr_sub(point.get(), point.get(), start.get(), MPFR_RNDN);
    mpfr_sub(end.get(), end.get(), start.get(), MPFR_RNDN);
    mpfr_div(point.get(), point.get(), end.get(), MPFR_RNDN);
    mpfr_mul_si(point.get(), point.get(), pixels, MPFR_RNDN);
    return std::clamp(static_cast<int>(mpfr_get_d(point.get(), MPFR_RNDN) + 0.5), 0, pixels - 1);
  };
  *x = index(edges[0], edges[1], real, settings.width);
  *y = index(edges[2], edges[3], imag, settings.height);
}

// Wheel steps from the whole set towards a Misiurewicz point (n = 2,
// M(4,2)), each timed from the step to the finished picture.
void WheelPath(int threads) {
  const double pointReal = -0.50629445819588922;
  const double pointImag = 0.68399196808937302;
  zelvar::ProgramState program;
  program.settings.width = 640;
  program.settings.height = 480;
  program.settings.mono = true;
  program.settings.realStart = -2.5;
  program.settings.realEnd = 1.5;
  program.settings.imagStart = -1.5;
  program.settings.imagEnd = 1.5;
  double total = 0;
  double slowest = 0;
  Clock::duration longestWait{};
  std::printf("%5s %12s %10s %9s %10s\n", "step", "width", "arithmetic", "seconds", "wait ms");
  for (int step = 0; step <= 136; ++step) {
    if (step > 0) {
      int x = 0, y = 0;
      NearestPixel(program.settings, pointReal, pointImag, &x, &y);
      const Clock::time_point began = Clock::now();
      zelvar::SetEdges(program.settings, zelvar::ScaledEdges(program.settings, x, y, 0.5));
      total += Seconds(Clock::now() - began);
    }
    TimingHost host;
    const Clock::time_point began = Clock::now();
    (void)zelvar::RenderRun(program, host, {true, threads, false});
    const double seconds = Seconds(Clock::now() - began);
    total += seconds;
    slowest = std::max(slowest, seconds);
    longestWait = std::max(longestWait, host.longest);
    const zelvar::View view = zelvar::ViewOf(program.settings);
    if (step % 8 == 0 || step == 136) {
      std::printf("%5d %12.3g %10s %9.3f %10.1f\n", step, std::ldexp(4.0, -step),
                  zelvar::UsesDeepArithmetic(view) ? "deep" : "double", seconds,
                  1000 * Seconds(host.longest));
    }
  }
  std::printf("137 pictures: %.1f s in all, slowest %.3f s, longest wait between events %.1f ms\n",
              total, slowest, 1000 * Seconds(longestWait));
}

}  // namespace

int main(int argc, char** argv) {
  const int threads = argc > 1 ? std::atoi(argv[1]) : 2;
  if (argc > 2 && std::strcmp(argv[2], "wheel") == 0) {
    WheelPath(threads);
    return 0;
  }
  const char* mr =
      "-0.50629445819588922204047510099703515174147644279672614603160199673718570532639";
  const char* mi =
      "0.68399196808937301921751210428608861018491149122904107556499071684814785801368";
  Compare("M(4,2) n2 1e-40 limit 511", Centred(mr, mi, 1e-40, 511), threads);
  Compare("M(4,2) n2 1e-100 limit 1023", Centred(mr, mi, 1e-100, 1023), threads);
  Compare("kf2 e14 limit 4095",
          Centred("-1.759817130804847813610825010561798238244",
                  "-0.01259331079974986538374663184326485845034", 4e-14, 4095),
          threads);

  // A reference that never ends in a test's time: an inner point with the
  // deepest limit. The next view is asked for after 1 s.
  zelvar::ProgramState program;
  program.settings = zelvar::SettingsOf(Centred("-0.1", "0.1", 1e-30, 2147483647));
  TimingHost host;
  host.stopAt = Clock::now() + std::chrono::seconds(1);
  (void)zelvar::RenderRun(program, host, {true, threads, false});
  std::printf("long reference: longest wait %.1f ms, stopped %.1f ms after the next view\n",
              1000 * Seconds(host.longest), 1000 * Seconds(Clock::now() - host.stopped));
  return 0;
}
