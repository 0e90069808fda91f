#include "cli/terminal_host.h"

#include <algorithm>
#include <ctime>
#include <utility>

namespace zelvar::cli {

std::string ProgressLine(const Progress& progress) {
  // Outside 0..100 (a width changed in the middle of a run; never on the
  // command line) the bar only fills to its ends.
  const double percentage = std::clamp(progress.percentage, 0.0, 100.0);
  const int filled = static_cast<int>(percentage * kBarWidth / 100);
  const std::string caption = ProgressCaption(progress.percentage, progress.elapsed);
  std::string line = "\r[";
  line.append(static_cast<std::size_t>(filled), '#');
  line.append(static_cast<std::size_t>(kBarWidth - filled), ' ');
  line += "] ";
  line += caption.substr(caption.find(' ') + 1);
  return line;
}

namespace {

// The local hour, minute and second of `seconds` as seconds since midnight.
double LocalSecondOfDay(std::time_t seconds) {
  std::tm local{};
  localtime_r(&seconds, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
}

// The sub-second part of `now` after its whole second `seconds`: to_time_t
// truncates, and the elapsed time must not be stuck a whole second behind.
double FractionOfSecond(std::chrono::system_clock::time_point now, std::time_t seconds) {
  return std::chrono::duration<double>(now - std::chrono::system_clock::from_time_t(seconds))
      .count();
}

}  // namespace

double LocalTimeOfDay() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  return (LocalSecondOfDay(seconds) + FractionOfSecond(now, seconds)) / 86400.0;
}

double LocalTimeOfDayClock::Now() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  if (seconds != second_) {
    secondOfDay_ = LocalSecondOfDay(seconds);
    second_ = seconds;
  }
  return (secondOfDay_ + FractionOfSecond(now, seconds)) / 86400.0;
}

TerminalHost::TerminalHost(std::ostream* progress, Clock clock)
    : stream_(progress), clock_(std::move(clock)) {}

void TerminalHost::ShowProgress(const Progress& progress) {
  progress_ = progress;
  anyProgress_ = true;
  progressPending_ = true;
}

bool TerminalHost::ProcessEvents() {
  if (stream_ == nullptr || !progressPending_) return true;
  const auto now = clock_();
  if (!drawnOnce_ || now - lastDraw_ >= kRedrawInterval) {
    lastDraw_ = now;
    Draw();
  }
  return true;
}

double TerminalHost::TimeOfDay() {
  return timeOfDay_.Now();
}

void TerminalHost::Finish() {
  if (stream_ == nullptr || !anyProgress_) return;
  if (progressPending_) Draw();
  *stream_ << '\n' << std::flush;
}

void TerminalHost::Draw() {
  std::string line = ProgressLine(progress_);
  // A shorter line than the last one must blank the old line's tail.
  const std::size_t length = line.size();
  if (length < lastLength_) line.append(lastLength_ - length, ' ');
  lastLength_ = std::max(lastLength_, length);
  *stream_ << line << std::flush;
  progressPending_ = false;
  drawnOnce_ = true;
  ++redraws_;
}

}  // namespace zelvar::cli
