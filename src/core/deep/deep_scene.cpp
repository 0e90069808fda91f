#include "core/deep/deep_scene.h"

#include <cmath>
#include <vector>

#include "core/deep/brute_force.h"
#include "core/kernels/escape.h"

namespace zelvar {
namespace {

// (end - start) / pixels of one axis, rounded to FloatExp.
FloatExp PixelStep(const std::string& startText, const std::string& endText, int pixels,
                   long bits) {
  MpReal start(bits), end(bits);
  (void)SetDecimal(start, startText);
  (void)SetDecimal(end, endText);
  mpfr_sub(end.get(), end.get(), start.get(), MPFR_RNDN);
  mpfr_div_si(end.get(), end.get(), pixels, MPFR_RNDN);
  if (mpfr_zero_p(end.get())) return {};
  long exponent = 0;
  const double mantissa = mpfr_get_d_2exp(&exponent, end.get(), MPFR_RNDN);
  return FloatExp::Scaled(mantissa, exponent);
}

}  // namespace

long ReferenceBits(const DeepFrame& frame) {
  return DepthBits(frame) + 128;
}

DeepScene::DeepScene(const DeepFrame& frame, const DeepOptions& options,
                     const std::atomic<bool>* cancel)
    : frame_(frame), options_(options), bruteForceBits_(BruteForceBits(frame)) {
  if (options_.bruteForce || frame_.julia) return;
  const long bits = options_.referenceBits > 0 ? options_.referenceBits : ReferenceBits(frame_);
  const long edgeBits = EdgeBits(frame_);
  setup_.stepReal = PixelStep(frame_.realStart, frame_.realEnd, frame_.width, edgeBits);
  setup_.stepImag = PixelStep(frame_.imagStart, frame_.imagEnd, frame_.height, edgeBits);
  setup_.orbit = &orbit_;
  setup_.maxRepeat = frame_.maxRepeat;
  if (!UseReference(frame_.width / 2, frame_.height / 2, bits, cancel)) return;
  if (orbit_.escaped) {
    // A reference that escapes early makes every pixel that lives longer
    // start over from its beginning again and again. The pixel that lives
    // longest on a coarse grid, counted against the first reference (the
    // first of equals in row order), serves better. Chosen from counts
    // alone, it is the same on every machine.
    long bestX = setup_.referenceX;
    long bestY = setup_.referenceY;
    long bestCount = orbit_.last - 1;
    constexpr int kGrid = 16;
    for (int gy = 0; gy < kGrid; ++gy) {
      for (int gx = 0; gx < kGrid; ++gx) {
        const long x = (2L * gx + 1) * frame_.width / (2 * kGrid);
        const long y = (2L * gy + 1) * frame_.height / (2 * kGrid);
        const int count = PerturbedCount(setup_, x, y);
        const long lived = count == kNoEscape ? frame_.maxRepeat + 1L : count;
        if (count != kNotVouched && lived > bestCount) {
          bestX = x;
          bestY = y;
          bestCount = lived;
        }
      }
    }
    if (bestX != setup_.referenceX || bestY != setup_.referenceY) {
      if (!UseReference(bestX, bestY, bits, cancel)) return;
    }
  }
  if (options_.blaEpsilon > 0) {
    // Every pixel's offset from the reference lies within the picture's
    // width plus height, in steps.
    const double reach = std::fabs(setup_.stepReal.ToDouble()) * (frame_.width + 1) +
                         std::fabs(setup_.stepImag.ToDouble()) * (frame_.height + 1);
    bla_ = BuildBlaTable(orbit_, reach, options_.blaEpsilon);
    setup_.bla = &bla_;
  }
}

bool DeepScene::UseReference(long x, long y, long bits, const std::atomic<bool>* cancel) {
  setup_.referenceX = x;
  setup_.referenceY = y;
  MpReal real(bits), imag(bits);
  PointOf(frame_, x, y, bits, real, imag);
  if (!ComputeReferenceOrbit(real, imag, frame_.exponent, frame_.maxRepeat, bits, &orbit_,
                             cancel)) {
    cancelled_ = true;
    return false;
  }
  return true;
}

int DeepScene::Count(long x, long y) const {
  if (options_.bruteForce || frame_.julia) {
    return BruteForceCount(frame_, x, y, bruteForceBits_);
  }
  const int count = PerturbedCount(setup_, x, y);
  if (count != kNotVouched) return count;
  recomputed_.fetch_add(1, std::memory_order_relaxed);
  return BruteForceCount(frame_, x, y, bruteForceBits_);
}

void DeepScene::CountPixels(PixelSource& source, Kernel kernel) const {
  if (options_.bruteForce || frame_.julia) {
    long x = 0, y = 0;
    while (int* slot = source.Next(&x, &y)) *slot = Count(x, y);
    return;
  }
  // Remembers where each pixel's count goes, for the brute force of those
  // perturbation cannot vouch for.
  class Recorder final : public PixelSource {
   public:
    explicit Recorder(PixelSource& inner) : inner_(inner) {}
    int* Next(long* x, long* y) override {
      int* slot = inner_.Next(x, y);
      if (slot != nullptr) pixels.push_back({slot, *x, *y});
      return slot;
    }
    struct Pixel {
      int* slot;
      long x, y;
    };
    std::vector<Pixel> pixels;

   private:
    PixelSource& inner_;
  } recorder(source);
  PerturbedCounts(setup_, kernel, recorder);
  for (const Recorder::Pixel& pixel : recorder.pixels) {
    if (*pixel.slot != kNotVouched) continue;
    recomputed_.fetch_add(1, std::memory_order_relaxed);
    *pixel.slot = BruteForceCount(frame_, pixel.x, pixel.y, bruteForceBits_);
  }
}

}  // namespace zelvar
