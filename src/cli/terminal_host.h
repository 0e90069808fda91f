// TerminalHost: the render run's platform for zelvar-render. There is no
// window: the client size, caption and canvas updates are ignored, the
// progress becomes a one-line progress bar on a terminal, and the run goes on
// until its last column.
#pragma once

#include <chrono>
#include <ctime>
#include <functional>
#include <ostream>
#include <string>

#include "core/render_run.h"

namespace zelvar::cli {

/// The local time of day now, as a fraction of a day (0 midnight, 0.5 noon).
double LocalTimeOfDay();

/// LocalTimeOfDay for a caller that asks once a column: the local second of
/// day of the last whole second asked about is kept, so the time zone is
/// looked up (a file status check in the C library) once a second, not once
/// a call. Gives exactly LocalTimeOfDay's values.
class LocalTimeOfDayClock {
 public:
  double Now();

 private:
  std::time_t second_ = -1;
  double secondOfDay_ = 0;
};

class TerminalHost : public RenderHost {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  /// Shortest time between two redraws of the progress line.
  static constexpr std::chrono::milliseconds kRedrawInterval{100};

  /// progress: the stream the progress line goes to, or nullptr to show
  /// none. clock: the time source of the redraw throttle (tests pass a fake).
  explicit TerminalHost(std::ostream* progress, Clock clock = std::chrono::steady_clock::now);

  void SetCaption(const std::string&) override {}
  /// Remembers the progress; it is drawn by the next ProcessEvents that the
  /// throttle allows, so a run of many narrow columns does not flood the
  /// terminal.
  void ShowProgress(const Progress& progress) override;
  void SetClientSize(int, int) override {}
  void CanvasChanged(int, int, int, int) override {}
  /// Redraws the progress line when it changed and at least kRedrawInterval
  /// has passed since the last redraw. Always returns true: nothing ends a
  /// command-line run early.
  bool ProcessEvents() override;
  /// The local time of day from the system clock (LocalTimeOfDayClock).
  double TimeOfDay() override;
  void Beep() override {}

  /// Draws the last progress (so the line ends at its final percentage) and
  /// ends the line. Does nothing when no progress was ever shown.
  void Finish();

  /// The number of times the progress line has been drawn.
  int redraws() const { return redraws_; }

 private:
  void Draw();

  std::ostream* stream_;
  Clock clock_;
  Progress progress_{};
  bool anyProgress_ = false;
  bool progressPending_ = false;
  bool drawnOnce_ = false;
  std::chrono::steady_clock::time_point lastDraw_{};
  std::size_t lastLength_ = 0;
  int redraws_ = 0;
  LocalTimeOfDayClock timeOfDay_;
};

/// The progress line: a carriage return, a bar of kBarWidth cells filled to
/// the percentage (clamped to 0..100), and the percentage and elapsed time as
/// the window's caption shows them: "\r[########        ]  42% 0:00:03".
std::string ProgressLine(const Progress& progress);

/// Cells of the progress bar.
inline constexpr int kBarWidth = 40;


}  // namespace zelvar::cli
