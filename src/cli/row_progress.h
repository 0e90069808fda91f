// RowProgress: the progress line (cli/progress_line.h) of a picture written
// a band of rows at a time, the percentage of its rows done, redrawn in
// place on a terminal at most every kRedrawInterval.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "cli/progress_line.h"

namespace zelvar::cli {

class RowProgress {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  /// Shortest time between two redraws.
  static constexpr std::chrono::milliseconds kRedrawInterval{250};

  /// stream: where the line goes, or nullptr for none. clock: the time
  /// source (tests pass a fake).
  explicit RowProgress(std::ostream* stream, Clock clock = std::chrono::steady_clock::now);

  /// Starts a picture of `total` rows, its line headed by `label` (none when
  /// empty); its time counts from here.
  void Begin(const std::string& label, std::int64_t total);
  /// `done` rows of the picture are finished; drawn when the throttle allows.
  void Update(std::int64_t done);
  /// Draws the last state and ends the line (nothing when nothing was begun).
  void Finish();

 private:
  void Draw();

  std::ostream* stream_;
  Clock clock_;
  std::string label_;
  std::int64_t total_ = 0;
  std::int64_t done_ = 0;
  std::int64_t drawnDone_ = -1;  // rows shown by the last draw
  bool begun_ = false;
  std::chrono::steady_clock::time_point start_{};
  std::chrono::steady_clock::time_point lastDraw_{};
  InPlaceLine line_;
};

}  // namespace zelvar::cli
