#include "brute_force.h"

#include <mpfr.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <stdexcept>
#include <thread>

namespace zelvar_reference {
namespace {

// An mpfr_t that is cleared when it goes out of scope.
class Real {
 public:
  explicit Real(mpfr_prec_t bits) { mpfr_init2(value_, bits); }
  ~Real() { mpfr_clear(value_); }
  Real(const Real&) = delete;
  Real& operator=(const Real&) = delete;

  mpfr_ptr get() { return value_; }
  mpfr_srcptr get() const { return value_; }

 private:
  mpfr_t value_;
};

void SetFromText(mpfr_ptr target, const std::string& text, const char* what) {
  // mpfr_set_str accepts leading white space, "nan" and "inf"; a number
  // text has none of them.
  if (text.empty() || text.front() == ' ' || text.front() == '\t' ||
      mpfr_set_str(target, text.c_str(), 10, MPFR_RNDN) != 0 || !mpfr_number_p(target)) {
    throw std::invalid_argument(std::string("not a decimal number for ") + what + ": \"" + text +
                                "\"");
  }
}

void CheckOrbitArguments(int exponent, int limit, long bits) {
  if (exponent < 2) throw std::invalid_argument("exponent below 2");
  if (limit < 0) throw std::invalid_argument("negative limit");
  if (bits < MPFR_PREC_MIN || bits > 1'000'000) {
    throw std::invalid_argument("precision out of range");
  }
}

// The numbers one orbit needs, made once per thread and reused for every
// pixel, so that an evaluation allocates nothing.
class Orbit {
 public:
  Orbit(int exponent, int limit, long bits)
      : exponent_(exponent),
        limit_(limit),
        zReal_(bits),
        zImag_(bits),
        cReal_(bits),
        cImag_(bits),
        zRealSquared_(bits),
        zImagSquared_(bits),
        powReal_(bits),
        powImag_(bits),
        productA_(bits),
        productB_(bits),
        nextReal_(bits) {}

  mpfr_ptr zReal() { return zReal_.get(); }
  mpfr_ptr zImag() { return zImag_.get(); }
  mpfr_ptr cReal() { return cReal_.get(); }
  mpfr_ptr cImag() { return cImag_.get(); }

  // Runs the orbit from the z and C set by the caller.
  int32_t Count() {
    mpfr_sqr(zRealSquared_.get(), zReal_.get(), MPFR_RNDN);
    mpfr_sqr(zImagSquared_.get(), zImag_.get(), MPFR_RNDN);
    for (int32_t done = 0; done <= limit_; ++done) {
      Evaluate();
      if (Escaped()) return done;
    }
    return kNoEscape;
  }

 private:
  // z <- z^n + C. z^n is built by square-and-multiply over the bits of n
  // from the top: pow = z, then for each lower bit pow = pow^2 and, when
  // the bit is set, pow = pow * z. The first square is z^2, whose parts
  // zr^2 and zi^2 the escape test has already formed.
  void Evaluate() {
    int topBit = 0;
    while ((exponent_ >> (topBit + 1)) != 0) ++topBit;
    mpfr_sub(powReal_.get(), zRealSquared_.get(), zImagSquared_.get(), MPFR_RNDN);
    mpfr_mul(powImag_.get(), zReal_.get(), zImag_.get(), MPFR_RNDN);
    mpfr_mul_2ui(powImag_.get(), powImag_.get(), 1, MPFR_RNDN);
    for (int bit = topBit - 1; bit >= 0; --bit) {
      if (bit != topBit - 1) SquarePow();
      if (((exponent_ >> bit) & 1) != 0) MultiplyPowByZ();
    }
    mpfr_add(zReal_.get(), powReal_.get(), cReal_.get(), MPFR_RNDN);
    mpfr_add(zImag_.get(), powImag_.get(), cImag_.get(), MPFR_RNDN);
  }

  // (a + bi)^2 = (a^2 - b^2) + (2ab)i.
  void SquarePow() {
    mpfr_sqr(productA_.get(), powReal_.get(), MPFR_RNDN);
    mpfr_sqr(productB_.get(), powImag_.get(), MPFR_RNDN);
    mpfr_sub(nextReal_.get(), productA_.get(), productB_.get(), MPFR_RNDN);
    mpfr_mul(powImag_.get(), powReal_.get(), powImag_.get(), MPFR_RNDN);
    mpfr_mul_2ui(powImag_.get(), powImag_.get(), 1, MPFR_RNDN);
    mpfr_swap(powReal_.get(), nextReal_.get());
  }

  // (a + bi)(c + di) = (ac - bd) + (ad + bc)i, with c + di = z.
  void MultiplyPowByZ() {
    mpfr_mul(productA_.get(), powReal_.get(), zReal_.get(), MPFR_RNDN);
    mpfr_mul(productB_.get(), powImag_.get(), zImag_.get(), MPFR_RNDN);
    mpfr_sub(nextReal_.get(), productA_.get(), productB_.get(), MPFR_RNDN);
    mpfr_mul(productA_.get(), powReal_.get(), zImag_.get(), MPFR_RNDN);
    mpfr_mul(productB_.get(), powImag_.get(), zReal_.get(), MPFR_RNDN);
    mpfr_add(powImag_.get(), productA_.get(), productB_.get(), MPFR_RNDN);
    mpfr_swap(powReal_.get(), nextReal_.get());
  }

  // |z|^2 > 4, with |z|^2 = zr^2 + zi^2 rounded at the working precision.
  // Keeps zr^2 and zi^2 for the next evaluation.
  bool Escaped() {
    mpfr_sqr(zRealSquared_.get(), zReal_.get(), MPFR_RNDN);
    mpfr_sqr(zImagSquared_.get(), zImag_.get(), MPFR_RNDN);
    mpfr_add(productA_.get(), zRealSquared_.get(), zImagSquared_.get(), MPFR_RNDN);
    return mpfr_cmp_ui(productA_.get(), 4) > 0;
  }

  int exponent_;
  int limit_;
  Real zReal_, zImag_, cReal_, cImag_;
  Real zRealSquared_, zImagSquared_;
  Real powReal_, powImag_;
  Real productA_, productB_, nextReal_;
};

// The view's edges and steps at one precision, read once per thread.
class PixelPoints {
 public:
  PixelPoints(const ReferenceView& view, long bits)
      : width_(view.width),
        height_(view.height),
        realStart_(bits),
        imagStart_(bits),
        realSpan_(bits),
        imagSpan_(bits),
        juliaReal_(bits),
        juliaImag_(bits),
        julia_(view.julia) {
    if (view.width <= 0 || view.height <= 0) throw std::invalid_argument("empty view");
    Real end(bits);
    SetFromText(realStart_.get(), view.realStart, "realStart");
    SetFromText(end.get(), view.realEnd, "realEnd");
    mpfr_sub(realSpan_.get(), end.get(), realStart_.get(), MPFR_RNDN);
    SetFromText(imagStart_.get(), view.imagStart, "imagStart");
    SetFromText(end.get(), view.imagEnd, "imagEnd");
    mpfr_sub(imagSpan_.get(), end.get(), imagStart_.get(), MPFR_RNDN);
    if (julia_) {
      SetFromText(juliaReal_.get(), view.juliaReal, "juliaReal");
      SetFromText(juliaImag_.get(), view.juliaImag, "juliaImag");
    }
  }

  // Sets the orbit's start and constant for pixel (x, y).
  void Prepare(Orbit& orbit, int x, int y) const {
    mpfr_ptr pointReal = julia_ ? orbit.zReal() : orbit.cReal();
    mpfr_ptr pointImag = julia_ ? orbit.zImag() : orbit.cImag();
    mpfr_mul_si(pointReal, realSpan_.get(), x, MPFR_RNDN);
    mpfr_div_si(pointReal, pointReal, width_, MPFR_RNDN);
    mpfr_add(pointReal, realStart_.get(), pointReal, MPFR_RNDN);
    mpfr_mul_si(pointImag, imagSpan_.get(), y, MPFR_RNDN);
    mpfr_div_si(pointImag, pointImag, height_, MPFR_RNDN);
    mpfr_add(pointImag, imagStart_.get(), pointImag, MPFR_RNDN);
    if (julia_) {
      mpfr_set(orbit.cReal(), juliaReal_.get(), MPFR_RNDN);
      mpfr_set(orbit.cImag(), juliaImag_.get(), MPFR_RNDN);
    } else {
      mpfr_set_zero(orbit.zReal(), 1);
      mpfr_set_zero(orbit.zImag(), 1);
    }
  }

 private:
  int width_, height_;
  Real realStart_, imagStart_, realSpan_, imagSpan_, juliaReal_, juliaImag_;
  bool julia_;
};

}  // namespace

int32_t BruteForcePointCount(int exponent, int limit, const std::string& pointReal,
                             const std::string& pointImag, long bits, bool julia,
                             const std::string& juliaReal, const std::string& juliaImag) {
  CheckOrbitArguments(exponent, limit, bits);
  Orbit orbit(exponent, limit, bits);
  if (julia) {
    SetFromText(orbit.zReal(), pointReal, "pointReal");
    SetFromText(orbit.zImag(), pointImag, "pointImag");
    SetFromText(orbit.cReal(), juliaReal, "juliaReal");
    SetFromText(orbit.cImag(), juliaImag, "juliaImag");
  } else {
    mpfr_set_zero(orbit.zReal(), 1);
    mpfr_set_zero(orbit.zImag(), 1);
    SetFromText(orbit.cReal(), pointReal, "pointReal");
    SetFromText(orbit.cImag(), pointImag, "pointImag");
  }
  return orbit.Count();
}

int32_t BruteForcePixelCount(const ReferenceView& view, int x, int y, long bits) {
  CheckOrbitArguments(view.exponent, view.limit, bits);
  const PixelPoints points(view, bits);
  if (x < 0 || x >= view.width || y < 0 || y >= view.height) {
    throw std::invalid_argument("pixel outside the view");
  }
  Orbit orbit(view.exponent, view.limit, bits);
  points.Prepare(orbit, x, y);
  return orbit.Count();
}

std::vector<int32_t> BruteForceCounts(const ReferenceView& view, long bits, unsigned threads) {
  CheckOrbitArguments(view.exponent, view.limit, bits);
  // Reading the edges here first reports a bad text to the caller rather
  // than inside a worker thread.
  { const PixelPoints check(view, bits); }
  std::vector<int32_t> counts(static_cast<std::size_t>(view.width) * view.height, kNoEscape);
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  threads = std::min<unsigned>(threads, static_cast<unsigned>(view.height));

  std::atomic<int> nextRow{0};
  auto work = [&] {
    const PixelPoints points(view, bits);
    Orbit orbit(view.exponent, view.limit, bits);
    for (int y = nextRow++; y < view.height; y = nextRow++) {
      for (int x = 0; x < view.width; ++x) {
        points.Prepare(orbit, x, y);
        counts[static_cast<std::size_t>(y) * view.width + x] = orbit.Count();
      }
    }
  };
  std::vector<std::thread> workers;
  for (unsigned i = 1; i < threads; ++i) workers.emplace_back(work);
  work();
  for (std::thread& worker : workers) worker.join();
  return counts;
}

long DepthBits(const ReferenceView& view) {
  if (view.width <= 0 || view.height <= 0) throw std::invalid_argument("empty view");
  // Enough bits to hold every edge text exactly enough that the spans keep
  // their leading digits: about 3.33 bits per character, plus a margin.
  std::size_t longest = std::max(
      {view.realStart.size(), view.realEnd.size(), view.imagStart.size(), view.imagEnd.size()});
  const auto bits = static_cast<mpfr_prec_t>(4 * longest + 128);
  Real realStart(bits), realEnd(bits), imagStart(bits), imagEnd(bits);
  SetFromText(realStart.get(), view.realStart, "realStart");
  SetFromText(realEnd.get(), view.realEnd, "realEnd");
  SetFromText(imagStart.get(), view.imagStart, "imagStart");
  SetFromText(imagEnd.get(), view.imagEnd, "imagEnd");

  Real realStep(bits), imagStep(bits), largest(bits);
  mpfr_sub(realStep.get(), realEnd.get(), realStart.get(), MPFR_RNDN);
  mpfr_abs(realStep.get(), realStep.get(), MPFR_RNDN);
  mpfr_div_si(realStep.get(), realStep.get(), view.width, MPFR_RNDN);
  mpfr_sub(imagStep.get(), imagEnd.get(), imagStart.get(), MPFR_RNDN);
  mpfr_abs(imagStep.get(), imagStep.get(), MPFR_RNDN);
  mpfr_div_si(imagStep.get(), imagStep.get(), view.height, MPFR_RNDN);
  mpfr_min(realStep.get(), realStep.get(), imagStep.get(), MPFR_RNDN);
  if (mpfr_zero_p(realStep.get())) throw std::invalid_argument("view with a zero span");

  mpfr_set_zero(largest.get(), 1);
  for (Real* edge : {&realStart, &realEnd, &imagStart, &imagEnd}) {
    mpfr_abs(edge->get(), edge->get(), MPFR_RNDN);
    mpfr_max(largest.get(), largest.get(), edge->get(), MPFR_RNDN);
  }
  mpfr_div(largest.get(), largest.get(), realStep.get(), MPFR_RNDU);
  mpfr_log2(largest.get(), largest.get(), MPFR_RNDU);
  mpfr_ceil(largest.get(), largest.get());
  return std::max(53L, mpfr_get_si(largest.get(), MPFR_RNDU));
}

std::vector<int32_t> ResolvedCounts(const ReferenceView& view, long depthBits, unsigned threads) {
  std::vector<int32_t> counts = BruteForceCounts(view, depthBits + 64, threads);
  const std::vector<int32_t> finer = BruteForceCounts(view, depthBits + 128, threads);
  for (std::size_t i = 0; i < counts.size(); ++i) {
    if (counts[i] != finer[i]) counts[i] = kUnresolved;
  }
  return counts;
}

}  // namespace zelvar_reference
