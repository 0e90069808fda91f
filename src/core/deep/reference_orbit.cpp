#include "core/deep/reference_orbit.h"

#include <array>

namespace zelvar {
namespace {

// One complex MPFR number.
struct MpComplex {
  explicit MpComplex(long bits) : re(bits), im(bits) {}
  MpReal re;
  MpReal im;
};

// out = a * b (out distinct from a and b).
void Multiply(const MpComplex& a, const MpComplex& b, MpComplex& out, MpReal& scratch) {
  mpfr_mul(out.re.get(), a.re.get(), b.re.get(), MPFR_RNDN);
  mpfr_mul(scratch.get(), a.im.get(), b.im.get(), MPFR_RNDN);
  mpfr_sub(out.re.get(), out.re.get(), scratch.get(), MPFR_RNDN);
  mpfr_mul(out.im.get(), a.re.get(), b.im.get(), MPFR_RNDN);
  mpfr_mul(scratch.get(), a.im.get(), b.re.get(), MPFR_RNDN);
  mpfr_add(out.im.get(), out.im.get(), scratch.get(), MPFR_RNDN);
}

long Binomial(int n, int k) {
  long result = 1;
  for (int i = 1; i <= k; ++i) result = result * (n - k + i) / i;
  return result;
}

}  // namespace

bool ComputeReferenceOrbit(const MpReal& real, const MpReal& imag, int exponent, int maxRepeat,
                           long bits, ReferenceOrbit* orbit, const std::atomic<bool>* cancel) {
  orbit->exponent = exponent;
  orbit->points.clear();
  orbit->coefficients.clear();
  orbit->records.clear();
  orbit->escaped = false;

  MpComplex z(bits);
  // powers[k] = Z^k for k = 2 .. n (Z itself is z).
  std::vector<MpComplex> powers;
  for (int k = 0; k <= exponent; ++k) powers.emplace_back(bits);
  // The squares of z's parts, rounded: made for the escape test of one step
  // and used again for Z^2 at the next.
  MpReal realSquared(bits), imagSquared(bits);
  MpReal scratch(bits), coefficient(bits), sum(bits);
  MpReal four(bits, 4.0);

  orbit->points.push_back(0);
  orbit->points.push_back(0);
  const long evaluations = static_cast<long>(maxRepeat) + 1;
  long m = 0;
  for (; m < evaluations; ++m) {
    if (cancel != nullptr && (m & 1023) == 0 && cancel->load(std::memory_order_relaxed)) {
      return false;
    }
    // The coefficients of step m, from Z_m: a_k = binomial(n, k) Z^k. Z^2
    // is the product Z Z, each operation rounded as there: the real part
    // re re - im im, the imaginary part re im + im re, which is twice the
    // rounded re im exactly.
    mpfr_sub(powers[2].re.get(), realSquared.get(), imagSquared.get(), MPFR_RNDN);
    mpfr_mul(powers[2].im.get(), z.re.get(), z.im.get(), MPFR_RNDN);
    mpfr_mul_2ui(powers[2].im.get(), powers[2].im.get(), 1, MPFR_RNDN);
    for (int k = 3; k <= exponent; ++k) Multiply(powers[k - 1], z, powers[k], scratch);
    for (int k = 1; k < exponent; ++k) {
      const long b = Binomial(exponent, k);
      const MpComplex& power = k == 1 ? z : powers[static_cast<std::size_t>(k)];
      mpfr_mul_si(coefficient.get(), power.re.get(), b, MPFR_RNDN);
      orbit->coefficients.push_back(mpfr_get_d(coefficient.get(), MPFR_RNDN));
      mpfr_mul_si(coefficient.get(), power.im.get(), b, MPFR_RNDN);
      orbit->coefficients.push_back(mpfr_get_d(coefficient.get(), MPFR_RNDN));
    }
    // Z_{m+1} = Z_m^n + C.
    mpfr_add(z.re.get(), powers[static_cast<std::size_t>(exponent)].re.get(), real.get(),
             MPFR_RNDN);
    mpfr_add(z.im.get(), powers[static_cast<std::size_t>(exponent)].im.get(), imag.get(),
             MPFR_RNDN);
    orbit->points.push_back(mpfr_get_d(z.re.get(), MPFR_RNDN));
    orbit->points.push_back(mpfr_get_d(z.im.get(), MPFR_RNDN));
    mpfr_sqr(realSquared.get(), z.re.get(), MPFR_RNDN);
    mpfr_sqr(imagSquared.get(), z.im.get(), MPFR_RNDN);
    mpfr_add(sum.get(), realSquared.get(), imagSquared.get(), MPFR_RNDN);
    if (mpfr_greater_p(sum.get(), four.get())) {
      orbit->escaped = true;
      ++m;
      break;
    }
  }
  orbit->last = m;
  const std::size_t stride = orbit->stride();
  orbit->records.assign(static_cast<std::size_t>(m + 1) * (stride + 2), 0.0);
  for (long step = 0; step <= m; ++step) {
    double* record = orbit->records.data() + static_cast<std::size_t>(step) * (stride + 2);
    record[0] = orbit->points[2 * static_cast<std::size_t>(step)];
    record[1] = orbit->points[2 * static_cast<std::size_t>(step) + 1];
    if (step < m) {
      for (std::size_t k = 0; k < stride; ++k) {
        record[2 + k] = orbit->coefficients[static_cast<std::size_t>(step) * stride + k];
      }
    }
  }
  return true;
}

}  // namespace zelvar
