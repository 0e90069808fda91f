#include "core/render_run.h"

#include <cmath>
#include <cstdio>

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
  const bool scanPaintsBackground =
      options.fast && options.hostChangesNothing && IsSupportedExponent(settings.exponent);
  if (!scanPaintsBackground) canvas.FillBox(0, 0, settings.width, settings.height, background);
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
    if (scanPaintsBackground) canvas.FillBox(0, 0, settings.width, settings.height, background);
    return {RunOutcome::kFailed, s};
  }
  BuildColorTable(palette, settings.maxRepeat, program.colorTable);
  program.colorTable.smooth = settings.smooth;
  program.runPalette = std::move(palette);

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
    if (scanPaintsBackground) fast.background = background;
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
