#include "cli/render_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "base/file_replace.h"
#include "base/regular_file.h"
#include "canvas/bmp_file.h"
#include "canvas/png_file.h"
#include "cli/poster_render.h"
#include "cli/row_progress.h"
#include "cli/terminal_host.h"
#include "core/deep_view.h"
#include "core/png_poster.h"
#include "core/render_run.h"
#include "core/view_text.h"

namespace zelvar::cli {
namespace {

// The second line of a colour data file failure: the ways out of it.
constexpr const char* kColorFileHint =
    "choose another colour data file with --colors FILE, or none with --mono";

// The edges the command line gave, kept as their texts where a double cannot
// hold them (SetEdgeTexts); the edges it did not give stay the view's.
void ApplyEdgeTexts(const RenderOptions& options, View* view) {
  if (!options.given.real && !options.given.imag) return;
  std::array<std::string, 4> texts;
  if (!view->precise.empty()) texts = EdgeTexts(*view);
  for (std::size_t i = 0; i < 4; ++i) {
    if (i < 2 ? options.given.real : options.given.imag) texts[i] = options.edgeTexts[i];
  }
  SetEdgeTexts(view, texts);
}

}  // namespace

Status CheckOutputPath(const std::string& path) {
  // The save's own checks, so that nothing the save would accept is refused
  // here (a writable file in a folder the user may not write is written in
  // place) and the reasons are the save's.
  return CheckReplaceable(path);
}

Status ResolveView(const RenderOptions& options, View* view, bool* colorFileFailed) {
  *colorFileFailed = false;
  View result;
  if (!options.fromFile.empty()) {
    if (Status s = LoadView(options.fromFile, &result); !s.ok()) return s;
    ApplyGiven(options.settings, options.given, &result);
    if (options.given.supersample) result.supersample = options.supersample;
  } else {
    result = ViewOf(options.settings);
    result.supersample = options.supersample;
  }
  ApplyEdgeTexts(options, &result);
  if (result.palette.mono) {
    result.palette.words.clear();
  } else if (result.palette.words.empty()) {
    if (Status s = ReadPaletteWords(result.palette); !s.ok()) {
      *colorFileFailed = true;
      return s;
    }
  }
  *view = std::move(result);
  return Status::Ok();
}

int RunRender(const RenderOptions& options, std::ostream& errors, std::ostream* progress) {
  auto fail = [&errors](const Status& s) {
    errors << kProgramName << ": " << s.message() << '\n' << std::flush;
    return kExitFailure;
  };
  const bool picture = !options.outputFile.empty();
  // The -o of a sequence is a pattern, not a file: each frame's own name is
  // checked as that frame comes.
  if (picture && !options.sequence.zoomTo) {
    if (Status s = CheckOutputPath(options.outputFile); !s.ok()) return fail(s);
  }
  if (!options.saveViewFile.empty()) {
    if (Status s = CheckOutputPath(options.saveViewFile); !s.ok()) return fail(s);
  }

  // The colours are read once, before the render: the picture and the view
  // stored with it come from the same words.
  View view;
  bool colorFileFailed = false;
  if (Status s = ResolveView(options, &view, &colorFileFailed); !s.ok()) {
    fail(s);
    if (colorFileFailed) errors << kProgramName << ": " << kColorFileHint << '\n' << std::flush;
    return kExitFailure;
  }

  // Pixels of a deep picture counted by brute force instead of
  // perturbation, reported when there are any.
  std::atomic<long long> recomputed{0};
  RenderOptions counted = options;
  counted.scan.recomputed = &recomputed;
  if (picture && options.sequence.zoomTo) {
    if (const int code = RunZoomSequence(counted, view, errors, progress); code != kExitOk) {
      return code;
    }
  } else if (picture && options.format == PictureFormat::kPng) {
    // Band by band into the encoder; the file only takes its place once
    // complete, so a failure on the way leaves any existing file alone.
    RowProgress rows(progress);
    rows.Begin("", view.height);
    const Status saved = WritePngPoster(options.outputFile, view, BandOptionsOf(counted.scan),
                                        [&rows](int done) { rows.Update(done); });
    rows.Finish();
    if (!saved.ok()) return fail(saved);
  } else if (picture && (view.supersample > 1 || UsesDeepArithmetic(view))) {
    // Supersampled or deep: drawn in bands (as a PNG is) into the canvas,
    // which is then saved.
    Canvas canvas;
    if (Status s = canvas.Resize(view.width, view.height); !s.ok()) return fail(s);
    RowProgress rows(progress);
    rows.Begin("", view.height);
    const Status drawn =
        RenderBands(view, BandOptionsOf(counted.scan),
                    [&](const std::uint8_t* pixels, std::size_t stride, int firstRow, int count) {
                      for (int y = 0; y < count; ++y) {
                        std::memcpy(canvas.PixelBytes(0, firstRow + y),
                                    pixels + static_cast<std::size_t>(y) * stride, stride);
                      }
                      rows.Update(firstRow + count);
                      return Status::Ok();
                    });
    rows.Finish();
    if (!drawn.ok()) return fail(drawn);
    if (Status s = SaveBmp(canvas, options.outputFile); !s.ok()) return fail(s);
  } else if (picture) {
    // The whole picture is rendered before the file is touched: a failure
    // on the way (memory) leaves any existing file alone.
    ProgramState program;
    program.settings = SettingsOf(view);
    program.colorWords = view.palette.words;
    TerminalHost host(progress);
    // The terminal only draws progress between columns.
    ScanOptions scan = options.scan;
    scan.hostChangesNothing = true;
    const RunResult run = RenderRun(program, host, scan);
    host.Finish();
    if (run.outcome == RunOutcome::kFailed) return fail(run.status);
    if (Status s = SaveBmp(program.canvas, options.outputFile); !s.ok()) return fail(s);
  }
  if (!options.saveViewFile.empty()) {
    if (Status s = SaveViewFile(options.saveViewFile, view); !s.ok()) return fail(s);
  }
  if (const long long n = recomputed.load(); n > 0) {
    errors << kProgramName << ": " << n
           << (n == 1 ? " pixel was" : " pixels were")
           << " counted by brute force: perturbation could not vouch for them\n"
           << std::flush;
  }
  return kExitOk;
}

}  // namespace zelvar::cli
