// A Julia picture against a Mandelbrot picture of similar counts: each
// kernel on one thread (columns in batches as the scan's workers take them)
// and the whole fast scan on every core.
//
//   julia_bench
//
// Pictures of 1024 x 768, limit 511, n = 2:
//   Julia-outside/<kernel>: K = 0.255, a point just outside the Mandelbrot
//     set, over -1.6..1.6 x -1.2..1.2: every pixel escapes, many after long
//     orbits through the gap near z = 0.5;
//   Mandelbrot-outside/<kernel>: 0.255..0.355 x -0.0375..0.0375, right of
//     the cusp: every pixel escapes, slowly near the cusp;
//   Julia-whole: K = -0.8 + 0.156i over the same plane, with inside pixels;
//   Mandelbrot-whole: -2.5..1.5 x -1.5..1.5.
// "evals/s" counts the evaluations the plain loop does (maxRepeat + 1 for a
// point that never escapes), so pictures compare by rate; "evals" is that
// number for one picture. Where every pixel escapes it is the kernels' own
// work too; on pictures with inside pixels the fast kernels stop orbits that
// repeat exactly, and their figure depends on how many do.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "core/color_table.h"
#include "core/column_pipeline.h"
#include "core/fast_scan.h"
#include "core/kernels/escape.h"
#include "core/kernels/kernels.h"
#include "core/scan.h"
#include "core/settings.h"

namespace zelvar {
namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kMaxRepeat = 511;

struct Picture {
  const char* name;
  double res, ree, ims, ime;
  bool julia;
  double kr, ki;
};

const Picture kPictures[] = {
    {"Julia-outside", 0.45, 0.55, -0.0375, 0.0375, true, 0.255, 0},
    {"Mandelbrot-outside", 0.28, 0.38, -0.0375, 0.0375, false, 0, 0},
    {"Julia-whole", -1.6, 1.6, -1.2, 1.2, true, -0.8, 0.156},
    {"Mandelbrot-whole", -2.5, 1.5, -1.5, 1.5, false, 0, 0},
};

struct Points {
  std::vector<double> cr, ci;
  explicit Points(const Picture& p) {
    const double dx = (p.ree - p.res) / kWidth;
    const double dy = (p.ime - p.ims) / kHeight;
    double c = p.res;
    for (int i = 0; i < kWidth; ++i, c = c + dx) cr.push_back(c);
    c = p.ims;
    for (int i = 0; i < kHeight; ++i, c = c + dy) ci.push_back(c);
  }
};

double Evaluations(const Picture& p) {
  const Points points(p);
  double total = 0;
  for (double r : points.cr) {
    for (double i : points.ci) {
      const int count = PixelCount(2, p.julia, p.kr, p.ki, r, i, kMaxRepeat);
      total += count == kNoEscape ? kMaxRepeat + 1 : count + 1;
    }
  }
  return total;
}

void KernelBench(benchmark::State& state, Kernel kernel, Picture picture) {
  const Points p(picture);
  std::vector<StoredCount> counts(static_cast<std::size_t>(kWidth) * kHeight);
  std::vector<StoredCount*> columns;
  for (int k = 0; k < kWidth; ++k) columns.push_back(&counts[std::size_t(k) * kHeight]);
  for (auto _ : state) {
    for (int first = 0; first < kWidth; first += kColumnsPerClaim) {
      ColumnBatch batch;
      batch.exponent = 2;
      batch.maxRepeat = kMaxRepeat;
      batch.ci = p.ci.data();
      batch.rows = kHeight;
      batch.cr = p.cr.data() + first;
      batch.columns = std::min(kColumnsPerClaim, kWidth - first);
      batch.counts = columns.data() + first;
      batch.julia = picture.julia;
      batch.juliaReal = picture.kr;
      batch.juliaImag = picture.ki;
      CountColumns(kernel, batch);
    }
    benchmark::DoNotOptimize(counts.data());
  }
  const double evaluations = Evaluations(picture);
  state.counters["evals"] = evaluations;
  state.counters["evals/s"] = benchmark::Counter(
      evaluations * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void ScanBench(benchmark::State& state, Picture picture) {
  RenderSettings settings;
  settings.realStart = picture.res;
  settings.realEnd = picture.ree;
  settings.imagStart = picture.ims;
  settings.imagEnd = picture.ime;
  settings.width = kWidth;
  settings.height = kHeight;
  settings.julia = picture.julia;
  settings.juliaReal = picture.kr;
  settings.juliaImag = picture.ki;
  ColorTable table{};
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<double>(i * 0x10101);
  Canvas canvas;
  if (!canvas.Resize(kWidth, kHeight).ok()) {
    state.SkipWithError("no canvas");
    return;
  }
  FastScanOptions options;
  options.nothingChangesDuringScan = true;
  options.background = 0;
  for (auto _ : state) {
    ScanState scan;
    ScanPlaneFast(settings, table, canvas, scan, nullptr, options);
  }
  state.counters["evals/s"] = benchmark::Counter(
      Evaluations(picture) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void RegisterAll() {
  for (const Picture& picture : kPictures) {
    for (Kernel kernel : RunnableKernels()) {
      const std::string name = std::string(picture.name) + "/" + KernelName(kernel);
      benchmark::RegisterBenchmark(name.c_str(), KernelBench, kernel, picture)
          ->Unit(benchmark::kMillisecond);
    }
    const std::string name = std::string(picture.name) + "/scan/all-threads";
    benchmark::RegisterBenchmark(name.c_str(), ScanBench, picture)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
}

}  // namespace
}  // namespace zelvar

int main(int argc, char** argv) {
  zelvar::RegisterAll();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
