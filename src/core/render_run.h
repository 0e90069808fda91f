// The render run: what "Run(&R)" does. It sizes the window and the canvas,
// fills the background, builds the colour table, scans the picture with a
// progress caption after every column, and beeps. Everything it needs from
// the platform comes through RenderHost, which the main window implements
// with Qt, the command-line renderer with a terminal, and tests with fakes.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "base/status.h"
#include "canvas/canvas.h"
#include "core/color_table.h"
#include "core/palette.h"
#include "core/scan.h"
#include "core/settings.h"

namespace zelvar {

/// "Zelvar " + the percentage right-aligned in three characters + "% " +
/// ElapsedText(elapsed).
std::string ProgressCaption(double percentage, double elapsed);

/// A run's progress, reported after every column.
struct Progress {
  /// Columns done, as a whole percentage of the picture's width (rounded
  /// down; outside 0..100 when the width changes in the middle of a run).
  double percentage = 0;
  /// Time since the run began, as a fraction of a day; negative when the
  /// run crossed midnight.
  double elapsed = 0;
};

class RenderHost {
 public:
  virtual ~RenderHost() = default;
  /// Writes the main window's caption.
  virtual void SetCaption(const std::string& text) = 0;
  /// The progress after a column. The default writes it as the caption,
  /// ProgressCaption(percentage, elapsed); a host without a caption shows the
  /// numbers its own way.
  virtual void ShowProgress(const Progress& progress) {
    SetCaption(ProgressCaption(progress.percentage, progress.elapsed));
  }
  /// Sizes the main window so that its client area is width x height pixels.
  virtual void SetClientSize(int width, int height) = 0;
  /// The canvas changed inside this rectangle; show it no later than the next
  /// ProcessEvents.
  virtual void CanvasChanged(int x, int y, int width, int height) = 0;
  /// Lets pending window events run once and returns. Returns false when the
  /// program is ending: the run then stops at once, without a beep.
  virtual bool ProcessEvents() = 0;
  /// The time of day as a fraction of a day (0 midnight, 0.5 noon).
  virtual double TimeOfDay() = 0;
  /// One short audible beep.
  virtual void Beep() = 0;
};

/// Which scan paints the picture.
struct ScanOptions {
  /// false: the plain reference ScanPlane; true: the fast vector kernels on
  /// worker threads, with identical pixels.
  bool fast = true;
  /// Worker threads for the fast scan; 0 means one per processor.
  int threads = 0;
  /// The host's promise that nothing it does between columns (events,
  /// progress) changes the settings, the canvas or the program state, as on
  /// the command line: the fast scan's workers then paint the columns
  /// themselves. The window, whose events may start a nested run or change a
  /// setting mid-run, leaves it false.
  bool hostChangesNothing = false;
  /// When not null, a deep picture drawn in bands adds here the pixels
  /// counted by brute force because perturbation could not vouch for them.
  std::atomic<long long>* recomputed = nullptr;
};

/// The values that exist once in the program and that every run shares
/// (a nested run included). The main window owns the one instance.
struct ProgramState {
  RenderSettings settings;
  Canvas canvas;
  /// Every slot 0 at program start; never cleared.
  ColorTable colorTable{};
  ScanState scan;
  /// Time of day at which the current run began, fraction of a day.
  double startTime = 0;
  /// When not empty: the colour data file's 256 colour words, read by the
  /// caller, which runs take instead of reading settings.colorFile
  /// (zelvar-render reads them once, for the picture and the view stored
  /// with it).
  std::vector<ColorWord> colorWords;
  /// The palette of the last run that built its colour table: the colours
  /// on the canvas, words included, for a view of the picture.
  Palette runPalette;
  /// A picture to start the next run from instead of the background fill:
  /// the picture before, scaled into the run's view by the window, so that
  /// something is on screen at once. Used when it has the run's size and the
  /// run paints every pixel of its columns (the fast scan or the deep
  /// arithmetic, a supported exponent); every run empties it.
  Canvas preview;
  /// The share of the pixels that reached the limit (never escaped) in
  /// the last run that completed a picture in the deep arithmetic; -1 after
  /// any other run.
  double deepShareAtLimit = -1;
  /// Runs in progress, nested ones included.
  int runsInProgress = 0;
  /// Runs begun since the program started, nested ones included: a run
  /// that sees it change has had a run nested inside it.
  long long runsBegun = 0;
  /// Set when a nested run has failed: every run around it stops at its
  /// next event-handling point, without painting on or beeping, so that the
  /// failed run's background stays as it left it. Cleared when the next
  /// outermost run starts.
  bool abandonRuns = false;
};

/// How a run ended.
enum class RunOutcome {
  kCompleted,  ///< painted (or skipped an unknown exponent) and beeped
  kFailed,     ///< stopped after the background fill; see the Status
  kEnded,      ///< the host said the program is ending; no beep
  kAbandoned,  ///< a run nested inside this one failed; no beep
};

struct RunResult {
  RunOutcome outcome = RunOutcome::kCompleted;
  Status status;  ///< the failure's message for kFailed
};

/// One render run on the calling thread. A view in the deep arithmetic
/// (UsesDeepArithmetic) is counted on worker threads (core/deep_columns.h)
/// while the calling thread lets events run, showing the caption at 0%
/// with the time running until the first column is in, and then paints it
/// column by column with the caption after every column; its colours are
/// the bands' (ColorOfCount), smooth or not, exactly as the bands of
/// zelvar-render. Returns after the beep, or early on
/// a failure (colour data file, canvas memory), when the host reports the
/// program ending, or when a run started inside this one (from its event
/// handling) failed: only that inner run reports the failure.
RunResult RenderRun(ProgramState& program, RenderHost& host, const ScanOptions& options = {});

/// A fraction of a day as "H:MM:SS" (24-hour, seconds rounded down); a
/// negative value, as after midnight, as "-H:MM:SS".
std::string ElapsedText(double fractionOfDay);

}  // namespace zelvar
