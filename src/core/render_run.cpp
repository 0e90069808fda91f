#include "core/render_run.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "core/deep_columns.h"
#include "core/deep_view.h"
#include "core/fast_scan.h"
#include "core/kernels/escape.h"
#include "core/number_text.h"
#include "core/view.h"

namespace zelvar {

std::string ElapsedText(double fractionOfDay) {
  const bool negative = fractionOfDay < 0;
  // Whole milliseconds first, so that a value a hair below a whole second
  // (the rounding of a difference of two fractions of a day) shows that second.
  const long long ms = std::llround(std::fabs(fractionOfDay) * 86400000.0);
  const long long seconds = ms / 1000;
  char text[32];
  std::snprintf(text, sizeof text, "%s%lld:%02lld:%02lld", negative && seconds > 0 ? "-" : "",
                seconds / 3600, (seconds / 60) % 60, seconds % 60);
  return text;
}

std::string ProgressCaption(double percentage, double elapsed) {
  const std::string field = "  " + NumberText(percentage);
  return "Zelvar " + field.substr(field.size() - 3) + "% " + ElapsedText(elapsed);
}

namespace {

// How long the calling thread waits for a deep column before it lets
// events run again: well within a frame.
constexpr std::chrono::milliseconds kDeepPoll{10};

// The deep arithmetic's part of a run: the counts of `view` from worker
// threads, painted column by column. The background is on the canvas.
RunResult RunDeep(ProgramState& program, RenderHost& host, const ScanOptions& options,
                  const View& view, PackedColor background) {
  const long long runsBegun = program.runsBegun;
  DeepColumns columns(view, !options.fast, options.threads);
  const int width = view.width;
  const int height = view.height;
  const int maxRepeat = view.maxRepeat;
  double percentage = 0;
  std::string shownElapsed;
  long long atLimit = 0;  // pixels that never escaped
  // What every wait and every column ends with: the events, and whether
  // the run goes on. A run nested inside this one has painted its own
  // picture over this one, maybe at another size: this one stops there,
  // and beeps as a scan that found its columns done.
  auto carryOn = [&]() -> std::optional<RunResult> {
    if (!host.ProcessEvents()) return RunResult{RunOutcome::kEnded, Status::Ok()};
    if (program.abandonRuns) return RunResult{RunOutcome::kAbandoned, Status::Ok()};
    if (program.runsBegun != runsBegun) {
      host.Beep();
      return RunResult{RunOutcome::kCompleted, Status::Ok()};
    }
    return std::nullopt;
  };
  for (int x = 0; x < width; ++x) {
    const std::int32_t* counts = nullptr;
    while ((counts = columns.Column(x, kDeepPoll)) == nullptr) {
      // The time runs on in the caption while the reference is made or a
      // slow column is counted; the caption changes only when its text does.
      const Progress progress{percentage, host.TimeOfDay() - program.startTime};
      const std::string elapsed = ElapsedText(progress.elapsed);
      if (elapsed != shownElapsed) {
        shownElapsed = elapsed;
        host.ShowProgress(progress);
      }
      if (std::optional<RunResult> stop = carryOn()) return *stop;
    }
    // Every pixel, background included: the column may lie over a preview.
    const ColorTable& table = program.colorTable;
    for (int y = 0; y < height; ++y) {
      if (counts[y] < 0) ++atLimit;
      const std::optional<PackedColor> color = ColorOfCount(table, maxRepeat, counts[y]);
      program.canvas.SetPixel(x, y, color ? *color : background);
    }
    percentage = width > 1 ? std::floor(100.0 * x / (width - 1)) : 100.0;
    host.CanvasChanged(x, 0, 1, height);
    const Progress progress{percentage, host.TimeOfDay() - program.startTime};
    shownElapsed = ElapsedText(progress.elapsed);
    host.ShowProgress(progress);
    if (std::optional<RunResult> stop = carryOn()) return *stop;
  }
  program.deepShareAtLimit =
      static_cast<double>(atLimit) / (static_cast<double>(width) * static_cast<double>(height));
  host.Beep();
  return {RunOutcome::kCompleted, Status::Ok()};
}

RunResult RunOnce(ProgramState& program, RenderHost& host, const ScanOptions& options) {
  RenderSettings& settings = program.settings;
  program.startTime = host.TimeOfDay();

  host.SetClientSize(settings.width, settings.height);
  Canvas& canvas = program.canvas;
  if (Status s = canvas.Resize(settings.width, settings.height); !s.ok()) {
    return {RunOutcome::kFailed, s};
  }
  const PackedColor background = EffectiveBackground(settings);
  // Where no one sees the canvas before the scan and the scan covers all of
  // it, the fast scan's workers paint the background with the picture, in
  // parallel and touching the memory once, instead of a fill beforehand.
  // A preview stands in for the fill where the scan paints every pixel of
  // its columns over it, so the finished picture is the same.
  Canvas preview = std::move(program.preview);
  program.preview = Canvas();
  const bool paintsEveryPixel = IsSupportedExponent(settings.exponent) &&
                                (options.fast || UsesDeepArithmetic(ViewOf(settings)));
  const bool fromPreview =
      paintsEveryPixel && preview.width() == settings.width && preview.height() == settings.height;
  const bool scanPaintsBackground =
      options.fast && options.hostChangesNothing && IsSupportedExponent(settings.exponent);
  if (fromPreview) {
    std::memcpy(canvas.PixelBytes(0, 0), preview.data(),
                canvas.stride() * static_cast<std::size_t>(canvas.height()));
  } else if (!scanPaintsBackground) {
    canvas.FillBox(0, 0, settings.width, settings.height, background);
  }
  host.CanvasChanged(0, 0, canvas.width(), canvas.height());
  if (!host.ProcessEvents()) return {RunOutcome::kEnded, Status::Ok()};
  if (program.abandonRuns) return {RunOutcome::kAbandoned, Status::Ok()};

  // The colour data file is read whole before the table changes, so a file
  // that fails leaves the table as it was.
  Palette palette = ViewOf(settings).palette;
  if (!program.colorWords.empty()) {
    if (!palette.mono) palette.words = program.colorWords;
  } else if (Status s = ReadPaletteWords(palette); !s.ok()) {
    // A failed run leaves the background, as it does everywhere.
    if (scanPaintsBackground || fromPreview)
      canvas.FillBox(0, 0, settings.width, settings.height, background);
    return {RunOutcome::kFailed, s};
  }
  BuildColorTable(palette, settings.maxRepeat, program.colorTable);
  program.colorTable.smooth = settings.smooth;
  program.runPalette = std::move(palette);

  if (IsSupportedExponent(settings.exponent)) {
    const View view = ViewOf(settings);
    if (UsesDeepArithmetic(view)) {
      return RunDeep(program, host, options, view, background);
    }
  }

  bool ending = false;
  bool abandoned = false;
  auto columnDone = [&](int px) {
    // width is read afresh: a size changed mid-run moves the percentage.
    const int width = settings.width;
    const double percentage =
        width > 1 ? std::floor(100.0 * px / (width - 1)) : 100.0;  // one column: done
    host.CanvasChanged(px, 0, 1, program.canvas.height());
    host.ShowProgress({percentage, host.TimeOfDay() - program.startTime});
    if (!host.ProcessEvents()) ending = true;
    abandoned = program.abandonRuns;
    return !ending && !abandoned;
  };
  if (options.fast) {
    FastScanOptions fast;
    fast.threads = options.threads;
    fast.nothingChangesDuringScan = options.hostChangesNothing;
    if (scanPaintsBackground || fromPreview) fast.background = background;
    ScanPlaneFast(settings, program.colorTable, canvas, program.scan, columnDone, fast);
  } else {
    ScanPlane(settings, program.colorTable, canvas, program.scan, columnDone);
  }
  if (ending) return {RunOutcome::kEnded, Status::Ok()};
  if (abandoned) return {RunOutcome::kAbandoned, Status::Ok()};
  host.Beep();
  return {RunOutcome::kCompleted, Status::Ok()};
}

}  // namespace

RunResult RenderRun(ProgramState& program, RenderHost& host, const ScanOptions& options) {
  if (program.runsInProgress == 0) program.abandonRuns = false;
  ++program.runsInProgress;
  ++program.runsBegun;
  program.deepShareAtLimit = -1;
  const RunResult result = RunOnce(program, host, options);
  --program.runsInProgress;
  // The runs around a failed one must not paint on over the background it
  // left, nor beep as if a picture were finished.
  if (result.outcome == RunOutcome::kFailed && program.runsInProgress > 0) {
    program.abandonRuns = true;
  }
  return result;
}

}  // namespace zelvar
