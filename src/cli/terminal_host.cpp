#include "cli/terminal_host.h"

#include <algorithm>
#include <ctime>
#include <optional>
#include <string_view>
#include <utility>

#include "cli/strict_number.h"

namespace zelvar::cli {
namespace {

constexpr std::string_view kCaptionPrefix = "Zelvar ";

// The percentage of a progress caption ("Zelvar  42% ..." -> 42); nothing
// when the caption has another form.
std::optional<long long> CaptionPercentage(std::string_view caption) {
  if (caption.substr(0, kCaptionPrefix.size()) != kCaptionPrefix) return std::nullopt;
  caption.remove_prefix(kCaptionPrefix.size());
  const std::size_t percent = caption.find('%');
  if (percent == std::string_view::npos) return std::nullopt;
  std::string_view number = caption.substr(0, percent);
  while (!number.empty() && number.front() == ' ') number.remove_prefix(1);
  return StrictInteger(number);
}

}  // namespace

std::string ProgressLine(const std::string& caption) {
  std::string_view tail = caption;
  if (tail.substr(0, kCaptionPrefix.size()) == kCaptionPrefix)
    tail.remove_prefix(kCaptionPrefix.size());
  // A percentage outside 0..100 (it cannot happen on the command line, where
  // nothing changes the width mid-run) only fills the bar to its ends.
  const long long percentage = std::clamp(CaptionPercentage(caption).value_or(0), 0LL, 100LL);
  const int filled = static_cast<int>(percentage * kBarWidth / 100);
  std::string line = "\r[";
  line.append(static_cast<std::size_t>(filled), '#');
  line.append(static_cast<std::size_t>(kBarWidth - filled), ' ');
  line += "] ";
  line += tail;
  return line;
}

double LocalTimeOfDay() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  // to_time_t truncates; the sub-second part comes from the time point
  // itself so that the elapsed time is not stuck a whole second behind.
  const auto whole = std::chrono::system_clock::from_time_t(seconds);
  const double fraction = std::chrono::duration<double>(now - whole).count();
  const double secondOfDay = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
  return secondOfDay / 86400.0;
}

TerminalHost::TerminalHost(std::ostream* progress, Clock clock)
    : progress_(progress), clock_(std::move(clock)) {}

void TerminalHost::SetCaption(const std::string& text) {
  caption_ = text;
  captionPending_ = true;
}

bool TerminalHost::ProcessEvents() {
  if (progress_ == nullptr || !captionPending_) return true;
  const auto now = clock_();
  if (!drawnOnce_ || now - lastDraw_ >= kRedrawInterval) {
    lastDraw_ = now;
    Draw();
  }
  return true;
}

double TerminalHost::TimeOfDay() {
  return LocalTimeOfDay();
}

void TerminalHost::Finish() {
  if (progress_ == nullptr || caption_.empty()) return;
  if (captionPending_) Draw();
  *progress_ << '\n' << std::flush;
}

void TerminalHost::Draw() {
  std::string line = ProgressLine(caption_);
  // A shorter line than the last one must blank the old line's tail.
  const std::size_t length = line.size();
  if (length < lastLength_) line.append(lastLength_ - length, ' ');
  lastLength_ = std::max(lastLength_, length);
  *progress_ << line << std::flush;
  captionPending_ = false;
  drawnOnce_ = true;
  ++redraws_;
}

}  // namespace zelvar::cli
