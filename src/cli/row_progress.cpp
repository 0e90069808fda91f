/*
 * Keeps the progress line of a picture written in bands. Begin resets the rows and the start time
 * and draws at once. Update records the rows done and redraws only once kRedrawInterval has passed
 * since the last draw. Finish draws the final count if it was not yet shown, then ends the line.
 */
#include "cli/row_progress.h"

#include <utility>

namespace zelvar::cli {

RowProgress::RowProgress(std::ostream* stream, Clock clock)
    : stream_(stream), clock_(std::move(clock)), line_(stream) {}

void RowProgress::Begin(const std::string& label, std::int64_t total) {
  label_ = label;
  total_ = total;
  done_ = 0;
  begun_ = true;
  start_ = clock_();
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
  line_.End();
  begun_ = false;
}

void RowProgress::Draw() {
  const auto now = clock_();
  lastDraw_ = now;
  drawnDone_ = done_;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  // Whole percents and whole seconds, rounded down, as the window shows them.
  const double percentage = total_ > 0 ? static_cast<double>(done_ * 100 / total_) : 100.0;
  // Progress takes the elapsed time as a fraction of a day, so 90 seconds are passed as 90/86400.
  line_.Show(ProgressLine({percentage, seconds / 86400}, label_));
}

}  // namespace zelvar::cli
