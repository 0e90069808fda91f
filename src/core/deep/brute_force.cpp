/*
 * Counts one deep-picture pixel by iterating z <- z^n + C entirely in MPFR at a precision the
 * caller gives, and supplies the precision the program uses: the frame's depth bits plus 64.
 * PointOf gives the pixel's point; a Julia frame puts it in z with K in C's place, otherwise the
 * point is C. Each round builds z^n by repeated complex multiplication, adds C, and stops at the
 * first |z|^2 above 4.
 */
#include "core/deep/brute_force.h"

#include <vector>

#include "core/kernels/escape.h"

namespace zelvar {

long BruteForceBits(const DeepFrame& frame) {
  return DepthBits(frame) + 64;
}

int BruteForceCount(const DeepFrame& frame, long x, long y, long bits) {
  MpReal pointReal(bits), pointImag(bits);
  PointOf(frame, x, y, bits, pointReal, pointImag);
  MpReal cr(bits), ci(bits), zr(bits), zi(bits);
  if (frame.julia) {
    mpfr_set_d(cr.get(), frame.juliaReal, MPFR_RNDN);
    mpfr_set_d(ci.get(), frame.juliaImag, MPFR_RNDN);
    zr = pointReal;
    zi = pointImag;
  } else {
    cr = pointReal;
    ci = pointImag;
  }
  MpReal pr(bits), pi(bits), tr(bits), ti(bits), scratch(bits), sum(bits);
  const MpReal four(bits, 4.0);
  for (long k = 0; k <= frame.maxRepeat; ++k) {
    // p = z^n by repeated multiplication, then z = p + C.
    pr = zr;
    pi = zi;
    // Exponent 2 runs this once, giving (zr + i zi)^2; the swaps move the product into p without
    // copying.
    for (int power = 1; power < frame.exponent; ++power) {
      mpfr_mul(tr.get(), pr.get(), zr.get(), MPFR_RNDN);
      mpfr_mul(scratch.get(), pi.get(), zi.get(), MPFR_RNDN);
      mpfr_sub(tr.get(), tr.get(), scratch.get(), MPFR_RNDN);
      mpfr_mul(ti.get(), pr.get(), zi.get(), MPFR_RNDN);
      mpfr_mul(scratch.get(), pi.get(), zr.get(), MPFR_RNDN);
      mpfr_add(ti.get(), ti.get(), scratch.get(), MPFR_RNDN);
      mpfr_swap(pr.get(), tr.get());
      mpfr_swap(pi.get(), ti.get());
    }
    mpfr_add(zr.get(), pr.get(), cr.get(), MPFR_RNDN);
    mpfr_add(zi.get(), pi.get(), ci.get(), MPFR_RNDN);
    mpfr_sqr(sum.get(), zr.get(), MPFR_RNDN);
    mpfr_sqr(scratch.get(), zi.get(), MPFR_RNDN);
    mpfr_add(sum.get(), sum.get(), scratch.get(), MPFR_RNDN);
    // The test is strictly greater, so |z|^2 of exactly 4 keeps iterating; k is the number of
    // evaluations before this one.
    if (mpfr_greater_p(sum.get(), four.get())) return static_cast<int>(k);
  }
  return kNoEscape;
}

}  // namespace zelvar
