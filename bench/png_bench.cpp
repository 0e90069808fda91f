// The PNG file against the render it stores: the encoder must cost no more
// than rendering the picture. Both on the default view with the shipped
// colour data file.
//
//   png_bench                        (from the build folder; needs data/COLOR.DAT)
//
// Render/default/threads:N   the fast scan with painting, as zelvar-render runs it
// Png/default/encode         PngWriter into memory (no file), "bytes" = file size
// Png/default/save           SavePng to a file: encode, write, flush, rename
// Bmp/default/save           SaveBmp to a file, for comparison
//
// Render and encode report the CPU time of the whole process (all threads).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "canvas/bmp_file.h"
#include "canvas/canvas.h"
#include "canvas/png_file.h"
#include "core/color_table.h"
#include "core/fast_scan.h"
#include "core/settings.h"

namespace zelvar {
namespace {

RenderSettings DefaultView() {
  RenderSettings s;
  s.colorFile = std::string(ZELVAR_SOURCE_DIR) + "/data/COLOR.DAT";
  return s;
}

// The default view, rendered once for the file benchmarks.
const Canvas& DefaultPicture() {
  static const Canvas picture = [] {
    const RenderSettings s = DefaultView();
    Canvas c;
    if (!c.Resize(s.width, s.height).ok()) std::abort();
    c.FillBox(0, 0, s.width, s.height, EffectiveBackground(s));
    ColorTable table{};
    if (!BuildColorTable(s, table).ok()) std::abort();
    ScanState state;
    ScanPlaneFast(s, table, c, state, [](int) { return true; });
    return c;
  }();
  return picture;
}

void RenderBench(benchmark::State& st) {
  const RenderSettings s = DefaultView();
  ColorTable table{};
  if (!BuildColorTable(s, table).ok()) {
    st.SkipWithError("data/COLOR.DAT cannot be read");
    return;
  }
  Canvas c;
  for (auto _ : st) {
    if (!c.Resize(s.width, s.height).ok()) std::abort();
    c.FillBox(0, 0, s.width, s.height, EffectiveBackground(s));
    ScanState state;
    ScanPlaneFast(
        s, table, c, state, [](int) { return true; }, static_cast<int>(st.range(0)));
    benchmark::DoNotOptimize(c.data());
  }
}

void EncodeBench(benchmark::State& st) {
  const Canvas& c = DefaultPicture();
  std::size_t bytes = 0;
  for (auto _ : st) {
    bytes = 0;
    PngWriter w([&bytes](const std::uint8_t*, std::size_t size) {
      bytes += size;
      return Status::Ok();
    });
    Status s = w.Begin(c.width(), c.height(), "zelvar-view 1\n");
    if (s.ok()) s = w.WriteRows(c.data(), c.stride(), c.height());
    if (s.ok()) s = w.Finish();
    if (!s.ok()) st.SkipWithError(s.message().c_str());
  }
  st.counters["bytes"] = static_cast<double>(bytes);
}

void SaveBench(benchmark::State& st, bool png) {
  const Canvas& c = DefaultPicture();
  const std::string path =
      "/tmp/zelvar-png-bench-" + std::to_string(::getpid()) + (png ? ".png" : ".bmp");
  for (auto _ : st) {
    const Status s = png ? SavePng(c, path, "zelvar-view 1\n") : SaveBmp(c, path);
    if (!s.ok()) st.SkipWithError(s.message().c_str());
  }
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f) {
    std::fseek(f, 0, SEEK_END);
    st.counters["bytes"] = static_cast<double>(std::ftell(f));
    std::fclose(f);
  }
  std::remove(path.c_str());
}

// CPU time of the whole process (every thread), so that the figures hold on
// a machine busy with other work too; the real time is shown beside it.
BENCHMARK(RenderBench)
    ->Name("Render/default")
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(EncodeBench)
    ->Name("Png/default/encode")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(SaveBench, png, true)
    ->Name("Png/default/save")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(SaveBench, bmp, false)
    ->Name("Bmp/default/save")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace zelvar

BENCHMARK_MAIN();
