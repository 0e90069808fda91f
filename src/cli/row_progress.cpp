#include "cli/row_progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace zelvar::cli {
namespace {

std::string Duration(double seconds) {
  const long long whole = std::llround(std::max(seconds, 0.0));
  char text[48];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, (whole / 60) % 60,
                whole % 60);
  return text;
}

}  // namespace

std::string RowProgressText(const std::string& label, std::int64_t done, std::int64_t total,
                            double seconds) {
  const std::int64_t percent = total > 0 ? done * 100 / total : 100;
  std::string text = label.empty() ? "" : label + ": ";
  text += "rows " + std::to_string(done) + "/" + std::to_string(total) + " (" +
          std::to_string(percent) + "%)";
  if (seconds > 0 && done > 0) {
    const double rate = static_cast<double>(done) / seconds;
    char rateText[48];
    std::snprintf(rateText, sizeof rateText, rate < 10 ? "%.1f" : "%.0f", rate);
    text += std::string(", ") + rateText + " rows/s, " +
            Duration(static_cast<double>(total - done) / rate) + " left";
  }
  return text;
}

RowProgress::RowProgress(std::ostream* stream, Clock clock)
    : stream_(stream), clock_(std::move(clock)) {}

void RowProgress::Begin(const std::string& label, std::int64_t total) {
  label_ = label;
  total_ = total;
  done_ = 0;
  begun_ = true;
  start_ = clock_();
  lastLength_ = 0;
  if (stream_) Draw();
}

void RowProgress::Update(std::int64_t done) {
  done_ = done;
  if (!stream_ || !begun_) return;
  if (clock_() - lastDraw_ >= kRedrawInterval) Draw();
}

void RowProgress::Finish() {
  if (!stream_ || !begun_) return;
  if (drawnDone_ != done_) Draw();
  *stream_ << '\n' << std::flush;
  begun_ = false;
}

void RowProgress::Draw() {
  const auto now = clock_();
  lastDraw_ = now;
  drawnDone_ = done_;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  std::string line = "\r" + RowProgressText(label_, done_, total_, seconds);
  // A shorter line than the last one must blank the old line's tail.
  if (line.size() < lastLength_) line.append(lastLength_ - line.size(), ' ');
  lastLength_ = std::max(lastLength_, line.size());
  *stream_ << line << std::flush;
}

}  // namespace zelvar::cli
