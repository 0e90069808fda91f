// LaneScheduler: which pixel each lane of an interleaved kernel works on.
//
// A kernel runs L lanes in step: at every global step each active lane does
// one evaluation of its own pixel. A lane's pixel is finished when it escapes
// (its count is the number of steps since the lane took the pixel) or when it
// has used its maxRepeat + 1 evaluations. The kernel runs steps without any
// per-lane bookkeeping until some lane escapes or the step reaches limit(),
// the earliest step at which some lane runs out of evaluations; then Finish
// stores the finished pixels' counts and gives those lanes the next pixels of
// the batch, column after column. A lane with no pixel left gets C = 0, which
// keeps z at 0 forever, and is no longer watched.
//
// Internal to the kernels: include only from kernel_*.cpp. Plain scalar code,
// shared by every kernel; its work is per finished pixel, not per step.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>

#include "core/escape.h"
#include "core/kernels.h"

namespace zelvar::kernel_detail {

template <int L>
class LaneScheduler {
  static_assert(L >= 1 && L <= 64);

 public:
  using Bits = std::uint64_t;

  explicit LaneScheduler(const ColumnBatch& batch)
      : batch_(batch), lastStep_(batch.maxRepeat > 0 ? batch.maxRepeat : 0) {
    if (batch.rows <= 0) nextColumn_ = batch.columns;  // nothing to do
  }

  /// Gives every lane its first pixel at step 0 and returns the lanes whose
  /// z must be set to 0 (all of them).
  Bits Start() {
    for (int lane = 0; lane < L; ++lane) Load(lane, 0);
    UpdateLimit();
    return kAll;
  }

  /// True while some lane still works on a pixel.
  bool Busy() const { return active_ != 0; }

  /// The step at which the oldest lane does its last evaluation.
  std::int64_t limit() const { return limit_; }

  /// After step `step`: `escaped` has a bit for every lane whose sum at this
  /// step was not <= 4. Stores the counts of every finished pixel, loads the
  /// next pixels (first evaluated at step + 1) and returns the lanes whose z
  /// must be set to 0.
  Bits Finish(Bits escaped, std::int64_t step) {
    escaped &= active_;
    Bits done = escaped;
    bool oldestLeft = false;
    for (Bits b = escaped; b != 0; b &= b - 1) {
      const int lane = std::countr_zero(b);
      *slot_[lane] = Saturate(step - start_[lane]);
      if (start_[lane] == oldestStart_) oldestLeft = true;
    }
    if (step == limit_) {
      // Lanes whose last permitted evaluation this was, without escape.
      for (Bits b = active_ & ~escaped; b != 0; b &= b - 1) {
        const int lane = std::countr_zero(b);
        if (start_[lane] + lastStep_ == step) {
          *slot_[lane] = static_cast<StoredCount>(kNoEscape);
          done |= Bits{1} << lane;
          oldestLeft = true;
        }
      }
    }
    for (Bits b = done; b != 0; b &= b - 1) Load(std::countr_zero(b), step + 1);
    if (oldestLeft) UpdateLimit();
    return done;
  }

  /// Real and imaginary part of each lane's C, for the kernel to read.
  alignas(64) double cr[L];
  alignas(64) double ci[L];

 private:
  static constexpr Bits kAll = L == 64 ? ~Bits{0} : (Bits{1} << L) - 1;

  static StoredCount Saturate(std::int64_t count) {
    return static_cast<StoredCount>(count < kStoredCountMax ? count : kStoredCountMax);
  }

  // The lane takes the next pixel of the batch, first evaluated at `step`,
  // or goes idle with C = 0 when none is left.
  void Load(int lane, std::int64_t step) {
    const Bits bit = Bits{1} << lane;
    if (nextColumn_ >= batch_.columns) {
      active_ &= ~bit;
      cr[lane] = 0;
      ci[lane] = 0;
      return;
    }
    active_ |= bit;
    slot_[lane] = batch_.counts[nextColumn_] + nextRow_;
    cr[lane] = batch_.cr[nextColumn_];
    ci[lane] = batch_.ci[nextRow_];
    start_[lane] = step;
    if (++nextRow_ == batch_.rows) {
      nextRow_ = 0;
      ++nextColumn_;
    }
  }

  // Pixels are loaded in step order, so the oldest active lane is the one
  // that runs out of evaluations first; it changes only when it leaves.
  void UpdateLimit() {
    oldestStart_ = std::numeric_limits<std::int64_t>::max();
    for (Bits b = active_; b != 0; b &= b - 1) {
      const int lane = std::countr_zero(b);
      if (start_[lane] < oldestStart_) oldestStart_ = start_[lane];
    }
    limit_ = active_ != 0 ? oldestStart_ + lastStep_ : std::numeric_limits<std::int64_t>::max();
  }

  const ColumnBatch batch_;
  // Steps from a lane's first evaluation to its last: maxRepeat (at least 0).
  const std::int64_t lastStep_;
  int nextColumn_ = 0;
  int nextRow_ = 0;
  Bits active_ = 0;
  std::int64_t oldestStart_ = 0;
  std::int64_t limit_ = 0;
  StoredCount* slot_[L] = {};
  std::int64_t start_[L] = {};
};

}  // namespace zelvar::kernel_detail
