// TerminalHost: the render run's platform for zelvar-render. There is no
// window: the client size, caption and canvas updates are ignored, the
// progress becomes a one-line progress bar on a terminal, and the run goes on
// until its last column.
#pragma once

#include <chrono>
#include <functional>
#include <ostream>
#include <string>

#include "base/time_of_day.h"
#include "cli/progress_line.h"
#include "core/render_run.h"

namespace zelvar::cli {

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
  /// The local time of day from the system clock (TimeOfDayClock).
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
  InPlaceLine line_;
  int redraws_ = 0;
  TimeOfDayClock timeOfDay_;
};

}  // namespace zelvar::cli
