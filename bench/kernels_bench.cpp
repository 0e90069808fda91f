// Speed of the column kernels and of the threaded scan.
//
//   kernels_bench --benchmark_filter=default   (the default view, n = 2)
//   kernels_bench --benchmark_filter=escape    (every point escapes at once)
//   kernels_bench --benchmark_filter=deep      (1e-9 wide, limit 100000)
//
// Kernel/<kernel>/<view>/n<exponent>: one thread, all columns of the view in
// batches of kColumnsPerClaim columns as the scan's workers take them.
// .../z: the same, handing over each pixel's z as smooth colouring asks.
// Scan/...: the whole scan with painting, plain and fast with 1, 2 and all
// threads.
// "evals/s" counts the evaluations of z <- z^n + C that the plain loop does
// (maxRepeat + 1 for a point that never escapes). The fast kernels stop a
// point whose z repeats exactly, so on views with much of the set their
// figure exceeds their arithmetic rate.
//
// Ceiling/avx512/n2: the arithmetic alone, the n = 2 step, its sum and the
// comparison with 4 on 4 x 8 lanes, with no lane bookkeeping and no memory,
// as many evaluations as the default view needs: about the least time one
// core can take for that view.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

struct View {
  const char* name;
  double res, ree, ims, ime;
  int width, height;
};

const View kDefault = {"default", -1.255, -1.253, 0.0237, 0.0257, 1024, 768};
const View kWhole = {"whole", -2.5, 1.5, -1.5, 1.5, 1280, 960};
// Every point escapes at its first evaluation: the cost of handing lanes
// their next pixel, with almost no arithmetic.
const View kEscape = {"escape", 10.0, 11.0, 0.0, 1.0, 1024, 768};
// A deep view: 1e-9 wide in the valley between the main cardioid and the
// bulb to its left, with the repetition limit at 100000.
const View kDeep = {"deep", -0.7436438875, -0.7436438865, 0.1318259037, 0.13182590445, 256, 192};
constexpr int kDeepMaxRepeat = 100000;

// The points of a view, formed by repeated addition as the scan forms them.
struct Points {
  std::vector<double> cr, ci;
  explicit Points(const View& v) {
    const double dx = (v.ree - v.res) / v.width;
    const double dy = (v.ime - v.ims) / v.height;
    double c = v.res;
    for (int i = 0; i < v.width; ++i, c = c + dx) cr.push_back(c);
    c = v.ims;
    for (int i = 0; i < v.height; ++i, c = c + dy) ci.push_back(c);
  }
};

double Evaluations(const View& view, int exponent, int maxRepeat) {
  const Points p(view);
  double total = 0;
  for (double r : p.cr) {
    for (double i : p.ci) {
      const int count = EscapeCount(exponent, r, i, maxRepeat);
      total += count == kNoEscape ? maxRepeat + 1 : count + 1;
    }
  }
  return total;
}

void KernelBench(benchmark::State& state, Kernel kernel, View view, int exponent, bool keepZ) {
  const Points p(view);
  std::vector<StoredCount> counts(static_cast<std::size_t>(view.width) * view.height);
  std::vector<StoredCount*> columns;
  for (int k = 0; k < view.width; ++k) columns.push_back(&counts[std::size_t(k) * view.height]);
  std::vector<double> z(keepZ ? 2 * counts.size() : 0);
  std::vector<double*> zColumns;
  for (int k = 0; keepZ && k < view.width; ++k) {
    zColumns.push_back(&z[2 * std::size_t(k) * view.height]);
  }
  // As many columns a batch as a worker of the scan claims at a time.
  constexpr int kBatch = kColumnsPerClaim;
  for (auto _ : state) {
    for (int first = 0; first < view.width; first += kBatch) {
      ColumnBatch batch;
      batch.exponent = exponent;
      batch.maxRepeat = 511;
      batch.ci = p.ci.data();
      batch.rows = view.height;
      batch.cr = p.cr.data() + first;
      batch.columns = std::min(kBatch, view.width - first);
      batch.counts = columns.data() + first;
      if (keepZ) batch.escapeZ = zColumns.data() + first;
      CountColumns(kernel, batch);
    }
    benchmark::DoNotOptimize(counts.data());
  }
  state.counters["evals/s"] =
      benchmark::Counter(Evaluations(view, exponent, 511) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}

#if defined(__x86_64__)
using Vec8 = double __attribute__((vector_size(64)));

[[gnu::target("avx512f")]] [[gnu::noipa]] unsigned CeilingSteps(long steps) {
  // Points inside the main cardioid: their orbits stay bounded and never
  // reach subnormal numbers, which would slow the arithmetic down.
  Vec8 cr[4], ci[4], zr[4], zi[4], zr2[4], zi2[4];
  const __m512d four = _mm512_set1_pd(4.0);
  unsigned escaped = 0;
  for (int v = 0; v < 4; ++v) {
    for (int l = 0; l < 8; ++l) {
      cr[v][l] = -0.1 - 0.01 * l;
      ci[v][l] = 0.1 + 0.01 * v;
    }
    zr[v] = zi[v] = zr2[v] = zi2[v] = cr[v] - cr[v];
  }
  for (long s = 0; s < steps; ++s) {
#pragma GCC unroll 4
    for (int v = 0; v < 4; ++v) {
      const Vec8 nr = (zr2[v] - zi2[v]) + cr[v];
      const Vec8 ni = ((zr[v] + zr[v]) * zi[v]) + ci[v];
      zr[v] = nr;
      zi[v] = ni;
      zr2[v] = nr * nr;
      zi2[v] = ni * ni;
      escaped |= _mm512_cmp_pd_mask(zr2[v] + zi2[v], four, _CMP_NLE_UQ);
    }
  }
  return escaped;
}

void CeilingBench(benchmark::State& state) {
  const double evaluations = Evaluations(kDefault, 2, 511);
  const long steps = static_cast<long>(evaluations / 32);
  for (auto _ : state) benchmark::DoNotOptimize(CeilingSteps(steps));
  state.counters["evals/s"] = benchmark::Counter(
      evaluations * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
#endif

// threads < 0: the plain ScanPlane.
void ScanBench(benchmark::State& state, View view, int exponent, int maxRepeat, int threads) {
  RenderSettings settings;
  settings.realStart = view.res;
  settings.realEnd = view.ree;
  settings.imagStart = view.ims;
  settings.imagEnd = view.ime;
  settings.width = view.width;
  settings.height = view.height;
  settings.exponent = exponent;
  settings.maxRepeat = maxRepeat;
  ColorTable table{};
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<double>(i * 0x10101);
  Canvas canvas;
  if (!canvas.Resize(view.width, view.height).ok()) {
    state.SkipWithError("no canvas");
    return;
  }
  ScanState scan;
  const ColumnDoneFn columnDone = [](int) { return true; };
  for (auto _ : state) {
    if (threads < 0) {
      ScanPlane(settings, table, canvas, scan, columnDone);
    } else {
      ScanPlaneFast(settings, table, canvas, scan, columnDone, threads);
    }
    benchmark::DoNotOptimize(canvas.data());
  }
  // Counting the evaluations costs a plain scan: only for the usual limit.
  if (maxRepeat == 511) {
    state.counters["evals/s"] = benchmark::Counter(
        Evaluations(view, exponent, 511) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
  }
}

void RegisterAll() {
  for (Kernel kernel : RunnableKernels()) {
    for (const View& view : {kDefault, kWhole, kEscape}) {
      for (int exponent : {2, 3, 4, 6}) {
        for (bool keepZ : {false, true}) {
          const std::string name = std::string("Kernel/") + KernelName(kernel) + "/" +
                                   view.name + "/n" + std::to_string(exponent) +
                                   (keepZ ? "/z" : "");
          benchmark::RegisterBenchmark(name.c_str(), KernelBench, kernel, view, exponent, keepZ)
              ->Unit(benchmark::kMillisecond)
              ->UseRealTime();
        }
      }
    }
  }
#if defined(__x86_64__)
  if (KernelRunnable(Kernel::kAvx512)) {
    benchmark::RegisterBenchmark("Ceiling/avx512/n2", CeilingBench)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
#endif
  struct ScanCase {
    View view;
    int exponent;
    int maxRepeat = 511;
  };
  for (const ScanCase& c : {ScanCase{kDefault, 2}, ScanCase{kWhole, 2}, ScanCase{kWhole, 6},
                            ScanCase{kDeep, 2, kDeepMaxRepeat}}) {
    for (int threads : {-1, 1, 2, 0}) {
      const std::string how = threads < 0    ? "plain"
                              : threads == 0 ? "fast/all_threads"
                                             : "fast/threads:" + std::to_string(threads);
      const std::string name =
          std::string("Scan/") + how + "/" + c.view.name + "/n" + std::to_string(c.exponent);
      auto* bench = benchmark::RegisterBenchmark(name.c_str(), ScanBench, c.view, c.exponent,
                                                 c.maxRepeat, threads);
      bench->Unit(benchmark::kMillisecond)->UseRealTime();
      if (c.maxRepeat != 511) bench->Iterations(1);  // the plain scan takes seconds
    }
  }
}

}  // namespace
}  // namespace zelvar

int main(int argc, char** argv) {
  zelvar::RegisterAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::AddCustomContext("best kernel",
                              zelvar::KernelName(zelvar::ResolveKernel(zelvar::Kernel::kBest)));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
