// The counts of a deep view's picture, column by column, computed away from
// the caller's thread: one worker makes the reference orbit and its table
// (DeepScene), then every worker counts whole columns (with the lanes of
// the best kernel) a little ahead of the caller, who takes them in order (Column) and paints them.
// The caller's thread never waits longer than it asks to, so a window can answer its events while
// the reference is made; dropping the object cancels the reference at once and leaves any column in
// progress to finish on its own.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "core/view.h"

namespace zelvar {

class DeepColumns {
 public:
  /// Starts counting `view` (UsesDeepArithmetic, an exponent of 2, 3, 4 or
  /// 6). bruteForce: every pixel in MPFR (the plain kernel). threads:
  /// workers, 0 or less one per processor.
  DeepColumns(const View& view, bool bruteForce, int threads);
  /// Cancels whatever is still being counted.
  ~DeepColumns();
  DeepColumns(const DeepColumns&) = delete;
  DeepColumns& operator=(const DeepColumns&) = delete;

  /// The counts of column x (height values, top row first, as EscapeCount)
  /// once they are ready, waiting at most `wait`; null when they are not
  /// ready by then. Columns are taken in order, from 0 to width - 1, each
  /// once: taking column x hands the room of the columns before it back to
  /// the workers, so its counts stay valid until the next call.
  const std::int32_t* Column(int x, std::chrono::milliseconds wait);

  /// True once the reference orbit and its table are made.
  bool prepared() const;

  /// Counts of any DeepColumns still running on worker threads, cancelled
  /// ones included, in the whole program: 0 once every one has returned.
  static int CountsRunning();

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

}  // namespace zelvar
