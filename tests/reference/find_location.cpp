// Finds Misiurewicz points of z <- z^n + c, the centres of the deep test
// locations. A Misiurewicz point M(k, p) is a c whose critical orbit
// z_0 = 0, z_{j+1} = z_j^n + c lands after exactly k steps on a repelling
// cycle of exact period p: z_{k+p} = z_k, while z_{k-1+p} != z_{k-1} and
// z_{k+q} != z_k for every proper divisor q of p. Near it the set is
// asymptotically self-similar, scaled by the cycle's multiplier
// lambda = prod_{j=k}^{k+p-1} n z_j^(n-1), so a view centred on it shows
// the same kind of structure at every depth, with counts growing by about
// p * ln(10) / ln|lambda| per decade of zoom.
//
//   find_location search EXPONENT PREPERIOD PERIOD [GRID]
//     Newton's method in long double from a GRID x GRID lattice of seeds
//     over |Re c|, |Im c| <= 2.1; prints each distinct root of exact order
//     (k, p) with its multiplier.
//   find_location refine EXPONENT PREPERIOD PERIOD SEED_RE SEED_IM [DECIMALS]
//     Newton's method in MPFR from the seed at enough bits for DECIMALS
//     (default 480) decimal places; checks the exact order again at full
//     precision and prints the centre with DECIMALS decimal places.
//
// Newton's method solves g(c) = z_{k+p}(c) - z_k(c) = 0 with
// g'(c) = dz_{k+p} - dz_k, dz_{j+1} = n z_j^(n-1) dz_j + 1, dz_0 = 0.
// g also vanishes at points of lower order, which the order check rejects.
#include <mpfr.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Complex = std::complex<long double>;

Complex Power(Complex z, int n) {
  Complex result = z;
  for (int i = 1; i < n; ++i) result *= z;
  return result;
}

// The critical orbit z_0..z_steps and the derivatives dz_j/dc.
void Orbit(Complex c, int n, int steps, std::vector<Complex>& z, std::vector<Complex>& dz) {
  z.assign(steps + 1, 0);
  dz.assign(steps + 1, 0);
  for (int j = 0; j < steps; ++j) {
    dz[j + 1] = static_cast<long double>(n) * Power(z[j], n - 1) * dz[j] + 1.0L;
    z[j + 1] = Power(z[j], n) + c;
  }
}

bool Near(Complex a, Complex b, long double tolerance) {
  return std::abs(a - b) < tolerance;
}

// Whether the orbit of c has exactly preperiod k and period p.
bool ExactOrder(const std::vector<Complex>& z, int k, int p, long double tolerance) {
  if (!Near(z[k + p], z[k], tolerance)) return false;
  if (k > 0 && Near(z[k - 1 + p], z[k - 1], tolerance * 1e6L)) return false;
  for (int q = 1; q < p; ++q) {
    if (p % q == 0 && Near(z[k + q], z[k], tolerance * 1e6L)) return false;
  }
  return true;
}

Complex Multiplier(const std::vector<Complex>& z, int n, int k, int p) {
  Complex lambda = 1;
  for (int j = k; j < k + p; ++j) lambda *= static_cast<long double>(n) * Power(z[j], n - 1);
  return lambda;
}

int Search(int n, int k, int p, int grid) {
  std::vector<Complex> roots;
  std::vector<Complex> z, dz;
  for (int a = 0; a < grid; ++a) {
    for (int b = 0; b < grid; ++b) {
      Complex c(-2.1L + 4.2L * (a + 0.5L) / grid, -2.1L + 4.2L * (b + 0.5L) / grid);
      bool converged = false;
      for (int step = 0; step < 100 && !converged; ++step) {
        Orbit(c, n, k + p, z, dz);
        const Complex g = z[k + p] - z[k];
        const Complex slope = dz[k + p] - dz[k];
        if (slope == Complex(0) || !std::isfinite(std::abs(g))) break;
        const Complex delta = g / slope;
        c -= delta;
        converged = std::abs(delta) < 1e-17L;
      }
      if (!converged) continue;
      Orbit(c, n, k + p, z, dz);
      if (!ExactOrder(z, k, p, 1e-12L)) continue;
      bool known = false;
      for (const Complex& root : roots) known = known || Near(root, c, 1e-12L);
      if (known) continue;
      roots.push_back(c);
      const Complex lambda = Multiplier(z, n, k, p);
      std::printf("%+.19Lf %+.19Lf  |lambda| %9.4Lf  arg %+7.4Lf  counts/decade %7.3Lf\n", c.real(),
                  c.imag(), std::abs(lambda), std::arg(lambda),
                  p * std::log(10.0L) / std::log(std::abs(lambda)));
    }
  }
  std::printf("%zu roots of exact order (%d, %d)\n", roots.size(), k, p);
  return 0;
}

// A complex number of MPFR reals at one precision.
struct MpComplex {
  mpfr_t re, im;
  explicit MpComplex(mpfr_prec_t bits) {
    mpfr_init2(re, bits);
    mpfr_init2(im, bits);
    mpfr_set_zero(re, 1);
    mpfr_set_zero(im, 1);
  }
  ~MpComplex() {
    mpfr_clear(re);
    mpfr_clear(im);
  }
  MpComplex(const MpComplex&) = delete;
  MpComplex& operator=(const MpComplex&) = delete;
};

// out = a * b; out may be a or b.
void Mul(MpComplex& out, const MpComplex& a, const MpComplex& b, mpfr_prec_t bits) {
  mpfr_t t1, t2, t3;
  mpfr_inits2(bits, t1, t2, t3, static_cast<mpfr_ptr>(nullptr));
  mpfr_mul(t1, a.re, b.re, MPFR_RNDN);
  mpfr_mul(t2, a.im, b.im, MPFR_RNDN);
  mpfr_sub(t3, t1, t2, MPFR_RNDN);
  mpfr_mul(t1, a.re, b.im, MPFR_RNDN);
  mpfr_mul(t2, a.im, b.re, MPFR_RNDN);
  mpfr_add(out.im, t1, t2, MPFR_RNDN);
  mpfr_set(out.re, t3, MPFR_RNDN);
  mpfr_clears(t1, t2, t3, static_cast<mpfr_ptr>(nullptr));
}

// out = a / b.
void Div(MpComplex& out, const MpComplex& a, const MpComplex& b, mpfr_prec_t bits) {
  mpfr_t norm, t1, t2, re;
  mpfr_inits2(bits, norm, t1, t2, re, static_cast<mpfr_ptr>(nullptr));
  mpfr_sqr(t1, b.re, MPFR_RNDN);
  mpfr_sqr(t2, b.im, MPFR_RNDN);
  mpfr_add(norm, t1, t2, MPFR_RNDN);
  mpfr_mul(t1, a.re, b.re, MPFR_RNDN);
  mpfr_mul(t2, a.im, b.im, MPFR_RNDN);
  mpfr_add(re, t1, t2, MPFR_RNDN);
  mpfr_mul(t1, a.im, b.re, MPFR_RNDN);
  mpfr_mul(t2, a.re, b.im, MPFR_RNDN);
  mpfr_sub(out.im, t1, t2, MPFR_RNDN);
  mpfr_div(out.im, out.im, norm, MPFR_RNDN);
  mpfr_div(out.re, re, norm, MPFR_RNDN);
  mpfr_clears(norm, t1, t2, re, static_cast<mpfr_ptr>(nullptr));
}

// log2 |a - b|, or a large negative number when they are equal.
long Log2Distance(const MpComplex& a, const MpComplex& b, mpfr_prec_t bits) {
  mpfr_t dr, di;
  mpfr_inits2(bits, dr, di, static_cast<mpfr_ptr>(nullptr));
  mpfr_sub(dr, a.re, b.re, MPFR_RNDN);
  mpfr_sub(di, a.im, b.im, MPFR_RNDN);
  mpfr_hypot(dr, dr, di, MPFR_RNDN);
  long result = mpfr_zero_p(dr) ? -(1L << 40) : mpfr_get_exp(dr);
  mpfr_clears(dr, di, static_cast<mpfr_ptr>(nullptr));
  return result;
}

// The critical orbit and its derivatives at c, in MPFR.
void MpOrbit(const MpComplex& c, int n, int steps, mpfr_prec_t bits, std::vector<MpComplex*>& z,
             std::vector<MpComplex*>& dz) {
  MpComplex power(bits), term(bits);
  for (int j = 0; j < steps; ++j) {
    // power = z_j^(n-1)
    mpfr_set_ui(power.re, 1, MPFR_RNDN);
    mpfr_set_zero(power.im, 1);
    for (int i = 1; i < n; ++i) Mul(power, power, *z[j], bits);
    Mul(term, power, *dz[j], bits);
    mpfr_mul_si(dz[j + 1]->re, term.re, n, MPFR_RNDN);
    mpfr_add_ui(dz[j + 1]->re, dz[j + 1]->re, 1, MPFR_RNDN);
    mpfr_mul_si(dz[j + 1]->im, term.im, n, MPFR_RNDN);
    Mul(term, power, *z[j], bits);
    mpfr_add(z[j + 1]->re, term.re, c.re, MPFR_RNDN);
    mpfr_add(z[j + 1]->im, term.im, c.im, MPFR_RNDN);
  }
}

int Refine(int n, int k, int p, const char* seedRe, const char* seedIm, int decimals) {
  const auto bits = static_cast<mpfr_prec_t>(std::ceil(decimals * 3.3219281) + 128);
  MpComplex c(bits), g(bits), slope(bits), delta(bits);
  if (mpfr_set_str(c.re, seedRe, 10, MPFR_RNDN) != 0 ||
      mpfr_set_str(c.im, seedIm, 10, MPFR_RNDN) != 0) {
    std::fprintf(stderr, "find_location: the seed is not two decimal numbers\n");
    return 2;
  }
  const int steps = k + p;
  std::vector<MpComplex*> z, dz;
  for (int j = 0; j <= steps; ++j) {
    z.push_back(new MpComplex(bits));
    dz.push_back(new MpComplex(bits));
  }
  bool converged = false;
  for (int step = 0; step < 200 && !converged; ++step) {
    MpOrbit(c, n, steps, bits, z, dz);
    mpfr_sub(g.re, z[k + p]->re, z[k]->re, MPFR_RNDN);
    mpfr_sub(g.im, z[k + p]->im, z[k]->im, MPFR_RNDN);
    mpfr_sub(slope.re, dz[k + p]->re, dz[k]->re, MPFR_RNDN);
    mpfr_sub(slope.im, dz[k + p]->im, dz[k]->im, MPFR_RNDN);
    Div(delta, g, slope, bits);
    mpfr_sub(c.re, c.re, delta.re, MPFR_RNDN);
    mpfr_sub(c.im, c.im, delta.im, MPFR_RNDN);
    MpComplex zero(bits);
    converged = Log2Distance(delta, zero, bits) < -static_cast<long>(bits) + 16;
  }
  MpOrbit(c, n, steps, bits, z, dz);
  const long closing = Log2Distance(*z[k + p], *z[k], bits);
  bool exact = converged && closing < -static_cast<long>(bits) + 32;
  if (k > 0) exact = exact && Log2Distance(*z[k - 1 + p], *z[k - 1], bits) > -64;
  for (int q = 1; q < p; ++q) {
    if (p % q == 0) exact = exact && Log2Distance(*z[k + q], *z[k], bits) > -64;
  }
  int status = 0;
  if (!exact) {
    std::fprintf(stderr, "find_location: no root of exact order (%d, %d) from this seed\n", k, p);
    status = 1;
  } else {
    mpfr_printf("%.*Rf\n%.*Rf\n", decimals, c.re, decimals, c.im);
    std::fprintf(stderr, "converged at %ld bits, |z_{k+p} - z_k| ~ 2^%ld\n",
                 static_cast<long>(bits), closing);
  }
  for (int j = 0; j <= steps; ++j) {
    delete z[j];
    delete dz[j];
  }
  return status;
}

int Usage() {
  std::fprintf(stderr,
               "usage: find_location search EXPONENT PREPERIOD PERIOD [GRID]\n"
               "       find_location refine EXPONENT PREPERIOD PERIOD SEED_RE SEED_IM "
               "[DECIMALS]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return Usage();
  const std::string mode = argv[1];
  const int n = std::atoi(argv[2]);
  const int k = std::atoi(argv[3]);
  const int p = std::atoi(argv[4]);
  if (n < 2 || k < 1 || p < 1) return Usage();
  if (mode == "search") {
    return Search(n, k, p, argc > 5 ? std::atoi(argv[5]) : 60);
  }
  if (mode == "refine" && argc >= 7) {
    return Refine(n, k, p, argv[5], argv[6], argc > 7 ? std::atoi(argv[7]) : 480);
  }
  return Usage();
}
