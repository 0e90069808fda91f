/*
 * Turns the render run's progress calls into a throttled line on a terminal. ShowProgress only
 * stores the latest progress and marks it pending. ProcessEvents draws it when the throttle
 * allows, and Finish draws whatever is still pending and ends the line.
 */
#include "cli/terminal_host.h"

#include <algorithm>
#include <utility>

namespace zelvar::cli {

TerminalHost::TerminalHost(std::ostream* progress, Clock clock)
    : stream_(progress), clock_(std::move(clock)), line_(progress) {}

void TerminalHost::ShowProgress(const Progress& progress) {
  progress_ = progress;
  anyProgress_ = true;
  progressPending_ = true;
}

bool TerminalHost::ProcessEvents() {
  if (stream_ == nullptr || !progressPending_) return true;
  const auto now = clock_();
  // The first pending progress is drawn at once, whatever lastDraw_ holds.
  if (!drawnOnce_ || now - lastDraw_ >= kRedrawInterval) {
    lastDraw_ = now;
    Draw();
  }
  return true;
}

double TerminalHost::TimeOfDay() {
  return timeOfDay_.fractionOfDay();
}

void TerminalHost::Finish() {
  if (stream_ == nullptr || !anyProgress_) return;
  if (progressPending_) Draw();
  line_.End();
}

void TerminalHost::Draw() {
  line_.Show(ProgressLine(progress_));
  progressPending_ = false;
  drawnOnce_ = true;
  ++redraws_;
}

}  // namespace zelvar::cli
