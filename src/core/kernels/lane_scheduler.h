// LaneScheduler: which pixel each lane of an interleaved kernel works on.
//
// A kernel runs L lanes in step: at every global step each active lane does
// one evaluation of its own pixel. A lane's pixel is finished when it escapes
// (its count is the number of steps since the lane took the pixel) or when it
// has used its maxRepeat + 1 evaluations. Finished lanes get the next pixel
// of the batch, column after column; a lane with no pixel left gets C = 0,
// which keeps z at 0 forever, and is no longer watched. A pixel whose C lies
// outside the circle of radius 2 never takes a lane: its count, 0, is stored
// as the scheduler passes it.
//
// Kernels use one of two protocols:
//   - retiring each pixel (scalar, AVX2): the kernel runs steps without any
//     per-lane bookkeeping until some lane escapes or the step reaches
//     limit(), the earliest step at which some lane runs out of
//     evaluations; then Retire stores each finished pixel's count and loads
//     the lane's next pixel into cr and ci;
//   - refilling in batches (AVX-512): the kernel keeps each lane's end (its
//     first escape, or the step after its last permitted evaluation) and
//     lets finished lanes run on until several are finished; then it stores
//     their counts itself (end minus first, through slot) and hands them the
//     next pixels together: a Run of consecutive rows of one column, which
//     it puts into its lanes itself, or else LoadEach, lane by lane.
//
// A pixel is also finished, with kNoEscape, as soon as its z repeats exactly.
// The next z is a function of z and C alone, so once z equals an earlier z
// of the same pixel bit for bit, the orbit runs through the same points
// forever; none of them escaped, so the pixel never escapes, and the plain
// loop would run to its last evaluation and report kNoEscape. Orbits inside
// the sets settle into such exact cycles after some dozens or hundreds of
// steps, which saves most of their evaluations (on the whole set about 45 %
// of all). The kernel keeps one earlier point of each lane's orbit in
// savedZr/savedZi: z0 when the lane takes its pixel, then every
// kCycleSaveSteps steps the current z; every kCycleCheckSteps steps it
// compares z with it (see CycleCheckDue).
//
// With the batch's escapeZ, each finished pixel's z goes to its z entry
// (zSlot) with its count: Retire takes it from the kernel, a kernel that
// refills in batches scatters it itself, and a pixel that escapes at once
// gets the z of its first evaluation here.
//
// Julia batches: a lane's pixel starts at z0 = its own point (zr0, zi0),
// and K stands in cr and ci for every active lane; an idle lane still has
// z0 = 0 and C = 0. No pixel is skipped as escaping at once: its first
// evaluation is not the pixel's point.
//
// Internal to the kernels: include only from kernel_*.cpp. Plain scalar code,
// shared by every kernel; its work is per finished pixel, not per step.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>

#include "core/kernels/escape.h"
#include "core/kernels/kernels.h"

namespace zelvar::kernel_detail {

// How often the kernels look for exact cycles (at global steps that are
// multiples of these; a check comes before a save at the same step). A save
// interval much longer than the check interval lets cycles of many periods
// meet their saved point at a check; checking at every step would cost a
// comparison per step on orbits that never repeat. Measured by counting the
// evaluations on the whole set at 1280x960, n = 2: 84.0 million without the
// test, 45.8 million with 8 and 64, 48.7 million with 16 and 64.
inline constexpr std::int64_t kCycleCheckSteps = 8;
inline constexpr std::int64_t kCycleSaveSteps = 64;

/// Whether the kernel compares z with the saved points after global step
/// `step` (and saves them, when CycleSaveDue too).
inline bool CycleCheckDue(std::int64_t step) {
  return (step & (kCycleCheckSteps - 1)) == 0;
}
inline bool CycleSaveDue(std::int64_t step) {
  return (step & (kCycleSaveSteps - 1)) == 0;
}

template <int L>
class LaneScheduler {
  static_assert(L >= 1 && L <= 64);

 public:
  using Bits = std::uint64_t;

  // ---- Both protocols.

  explicit LaneScheduler(const ColumnBatch& batch)
      : batch_(batch), lastStep_(batch.maxRepeat > 0 ? batch.maxRepeat : 0) {
    if (batch.rows <= 0) nextColumn_ = batch.columns;  // nothing to do
  }

  /// Gives every lane its first pixel at step 0.
  void Start() {
    for (int lane = 0; lane < L; ++lane) Load(lane, 0);
    UpdateLimit();
  }

  /// True while some lane still works on a pixel.
  bool Busy() const { return active_ != 0; }

  /// The lanes that work on a pixel. An idle lane's z stays 0, which its
  /// saved point also is: a cycle test must ignore idle lanes.
  Bits active() const { return active_; }

  /// True once every pixel of the batch has been handed to a lane.
  bool Draining() const { return nextColumn_ >= batch_.columns; }

  /// Each lane's C (K for a Julia batch), for the kernel to read after
  /// Start, Retire and LoadEach. Written only by the scheduler.
  alignas(64) double cr[L];
  alignas(64) double ci[L];
  /// Each lane's z0, read with cr and ci: 0, or the pixel's point for a
  /// Julia batch.
  alignas(64) double zr0[L];
  alignas(64) double zi0[L];
  /// A point of each lane's current orbit for the cycle test: written by
  /// the kernel at every save step (and set to 0 by a kernel that refills
  /// lanes itself from a Run); the scheduler sets it to z0 whenever
  /// it loads a pixel into a lane.
  alignas(64) double savedZr[L];
  alignas(64) double savedZi[L];
  /// With the batch's escapeZ: where each lane's z goes (the real part; the
  /// imaginary part lies zImagOffset() further), written with slot.
  /// Otherwise null.
  alignas(64) double* zSlot[L];
  /// With escapeZ, for a kernel that lets finished lanes run on: the z of
  /// each lane's first escape, which the kernel records here.
  alignas(64) double escapedZr[L] = {};
  alignas(64) double escapedZi[L] = {};

  /// Doubles from a pixel's real part to its imaginary part in escapeZ.
  std::int64_t zImagOffset() const { return batch_.rows; }

  // ---- Retiring each pixel.

  /// A step at or before the one at which the oldest lane does its last
  /// evaluation. It is brought up to date only when the scan reaches it, not
  /// each time the oldest lane escapes: that costs a step with nothing to
  /// retire now and then instead of a search of all lanes on many escapes.
  std::int64_t limit() const { return limit_; }

  /// The lanes that did their last permitted evaluation at `step` (only
  /// when step == limit()). Those that did not also escape then are retired
  /// with kNoEscape.
  Bits Expired(std::int64_t step) const {
    // Over all lanes, without branches (an idle lane's start never matches).
    const std::int64_t start = step - lastStep_;
    Bits expired = 0;
    for (int lane = 0; lane < L; ++lane) expired |= Bits{start_[lane] == start} << lane;
    return expired;
  }

  /// The lane's pixel is finished at step `step`: stores its count (the
  /// steps it took if it escaped, else kNoEscape) and gives the lane the
  /// next pixel, first evaluated at step + 1, whose C is then in cr[lane]
  /// and ci[lane] (0 when none is left). Call EndRetire after the last
  /// lane of a step.
  void Retire(int lane, std::int64_t step, bool escaped) {
    *slot[lane] = escaped ? static_cast<StoredCount>(step - start_[lane]) : kNoEscape;
    Load(lane, step + 1);
  }

  /// Retire for a batch with escapeZ, with the lane's z at `step` (the
  /// escaping one when it escaped).
  void Retire(int lane, std::int64_t step, bool escaped, double zr, double zi) {
    zSlot[lane][0] = zr;
    zSlot[lane][batch_.rows] = zi;
    Retire(lane, step, escaped);
  }

  /// After the lanes of step `step` are retired.
  void EndRetire(std::int64_t step) {
    if (step == limit_) UpdateLimit();
  }

  // ---- Refilling in batches.

  /// The step just after each lane's last permitted evaluation, as a double
  /// (exact: steps stay far below 2^53); +infinity for an idle lane. Written
  /// by the scheduler with cr and ci; the kernel keeps its own copy, in
  /// which it records the lane's first escape.
  alignas(64) double end[L];
  /// The step of each lane's first evaluation of its pixel, as a double, and
  /// where its count goes: written by the scheduler with cr and ci, and by a
  /// kernel that hands out a Run itself. The kernel stores the count of a
  /// finished pixel: its end minus first, or kNoEscape above maxRepeat.
  alignas(64) double first[L];
  alignas(64) StoredCount* slot[L];

  /// Steps from a lane's first evaluation to its last: maxRepeat, at least 0.
  std::int64_t lastStep() const { return lastStep_; }

  /// The next n pixels of the batch when they are consecutive rows of one
  /// column (nearly always); counts is null otherwise.
  struct Run {
    StoredCount* counts = nullptr;  ///< the first pixel's slot; the rest follow
    double* z = nullptr;            ///< with escapeZ, the first pixel's zSlot; the rest follow
    const double* ci = nullptr;     ///< the first pixel's ci; the rest follow
    double cr = 0;                  ///< the column's real part
    double end = 0;                 ///< end of a pixel first evaluated at `next`
  };

  /// Stores the count 0 of every pixel at the head of what is left that
  /// escapes at once, then describes the next n pixels, for lanes whose
  /// first evaluation is at step `next`. Hands nothing out.
  Run NextRun(int n, std::int64_t next) {
    SkipEscapingAtOnce();
    if (nextColumn_ >= batch_.columns || nextRow_ + n > batch_.rows) return {};
    return {batch_.counts[nextColumn_] + nextRow_,
            batch_.escapeZ != nullptr ? batch_.escapeZ[nextColumn_] + nextRow_ : nullptr,
            batch_.ci + nextRow_, batch_.cr[nextColumn_],
            static_cast<double>(next + lastStep_ + 1)};
  }

  /// Hands out the n pixels NextRun described: the kernel puts them into
  /// its lanes (C, end, first, slot, z = z0 and saved points z0).
  void TakeRun(int n) {
    nextRow_ += n;
    if (nextRow_ == batch_.rows) {
      nextRow_ = 0;
      ++nextColumn_;
    }
  }

  /// Gives each lane in `lanes`, in lane order, the next pixel, first
  /// evaluated at `next`, or idles it: writes its cr, ci, end, first, slot
  /// and saved point.
  void LoadEach(Bits lanes, std::int64_t next) {
    for (Bits rest = lanes; rest != 0; rest &= rest - 1) Load(std::countr_zero(rest), next);
  }

 private:
  static constexpr std::int64_t kIdle = std::numeric_limits<std::int64_t>::max();

  // The lane takes the next pixel of the batch, first evaluated at `step`,
  // or goes idle with C = 0 when none is left.
  void Load(int lane, std::int64_t step) {
    const Bits bit = Bits{1} << lane;
    savedZr[lane] = 0;
    savedZi[lane] = 0;
    zr0[lane] = 0;
    zi0[lane] = 0;
    SkipEscapingAtOnce();
    if (nextColumn_ >= batch_.columns) {
      active_ &= ~bit;
      start_[lane] = kIdle;
      cr[lane] = 0;
      ci[lane] = 0;
      end[lane] = std::numeric_limits<double>::infinity();
      first[lane] = end[lane];
      slot[lane] = nullptr;
      zSlot[lane] = nullptr;
      return;
    }
    active_ |= bit;
    slot[lane] = batch_.counts[nextColumn_] + nextRow_;
    zSlot[lane] = batch_.escapeZ != nullptr ? batch_.escapeZ[nextColumn_] + nextRow_ : nullptr;
    if (batch_.julia) {
      zr0[lane] = savedZr[lane] = batch_.cr[nextColumn_];
      zi0[lane] = savedZi[lane] = batch_.ci[nextRow_];
      cr[lane] = batch_.juliaReal;
      ci[lane] = batch_.juliaImag;
    } else {
      cr[lane] = batch_.cr[nextColumn_];
      ci[lane] = batch_.ci[nextRow_];
    }
    start_[lane] = step;
    first[lane] = static_cast<double>(step);
    end[lane] = static_cast<double>(step + lastStep_ + 1);
    if (++nextRow_ == batch_.rows) {
      nextRow_ = 0;
      ++nextColumn_;
    }
  }

  // Whether the pixel with this C escapes at its first evaluation: that
  // evaluation gives z = C (from z = 0 every product is zero, and 0 + C is C
  // but for the sign of a zero, which its square loses), so its escape test
  // is this sum, formed as the step forms it.
  static bool EscapesAtOnce(double cr, double ci) {
    const double sum = cr * cr + ci * ci;
    return !(sum <= 4.0);
  }

  // Pixels whose C lies outside the circle of radius 2 have count 0, which
  // is stored here instead of giving them to a lane: on views mostly outside
  // the set, handing a lane a pixel costs more than the pixel's arithmetic.
  // Stores the count of every such pixel at the head of what is left, and
  // its z: the first evaluation from z = 0 makes every product +0 (see
  // EscapesAtOnce), so it gives +0 + C for every exponent.
  void SkipEscapingAtOnce() {
    if (batch_.julia) return;
    while (nextColumn_ < batch_.columns &&
           EscapesAtOnce(batch_.cr[nextColumn_], batch_.ci[nextRow_])) {
      batch_.counts[nextColumn_][nextRow_] = 0;
      if (batch_.escapeZ != nullptr) {
        double* z = batch_.escapeZ[nextColumn_] + nextRow_;
        z[0] = 0.0 + batch_.cr[nextColumn_];
        z[batch_.rows] = 0.0 + batch_.ci[nextRow_];
      }
      if (++nextRow_ == batch_.rows) {
        nextRow_ = 0;
        ++nextColumn_;
      }
    }
  }

  // Pixels are loaded in step order, so the oldest active lane is the one
  // that runs out of evaluations first.
  void UpdateLimit() {
    // Over all lanes, without branches: an idle lane's start is kIdle.
    std::int64_t oldest = kIdle;
    for (int lane = 0; lane < L; ++lane) oldest = start_[lane] < oldest ? start_[lane] : oldest;
    limit_ = oldest == kIdle ? kIdle : oldest + lastStep_;
  }

  const ColumnBatch batch_;
  // Steps from a lane's first evaluation to its last: maxRepeat (at least 0).
  const std::int64_t lastStep_;
  int nextColumn_ = 0;
  int nextRow_ = 0;
  Bits active_ = 0;
  std::int64_t limit_ = 0;
  // The step of each lane's first evaluation of its pixel; kIdle for a lane
  // without a pixel.
  std::int64_t start_[L] = {};
};

}  // namespace zelvar::kernel_detail
