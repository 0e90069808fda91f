// FloatExp: a double mantissa with its own integer exponent, for the
// differences of a deep view's pixels from its reference point once they
// are too small for a double (pixel steps below about 1e-290). Every
// operation is a fixed sequence of IEEE double operations and exact
// power-of-two scalings, so results are the same on every machine.
#pragma once

#include <cmath>
#include <cstdint>

namespace zelvar {

struct FloatExp {
  /// mantissa * 2^exponent, with |mantissa| in [0.5, 1), or mantissa 0.
  double mantissa = 0;
  std::int64_t exponent = 0;

  /// The value of x (finite).
  static FloatExp Of(double x) {
    int e = 0;
    const double m = std::frexp(x, &e);
    return {m, m == 0 ? 0 : e};
  }
  /// mantissa * 2^exponent normalised.
  static FloatExp Scaled(double mantissa, std::int64_t exponent) {
    int e = 0;
    const double m = std::frexp(mantissa, &e);
    return {m, m == 0 ? 0 : exponent + e};
  }
  /// The nearest double: 0 (or a subnormal) below the double range.
  double ToDouble() const {
    if (mantissa == 0) return 0;
    if (exponent < -1100) return 0;
    if (exponent > 1100) return std::copysign(HUGE_VAL, mantissa);
    return std::ldexp(mantissa, static_cast<int>(exponent));
  }
};

inline FloatExp operator*(const FloatExp& a, const FloatExp& b) {
  return FloatExp::Scaled(a.mantissa * b.mantissa, a.exponent + b.exponent);
}

inline FloatExp operator-(const FloatExp& a) {
  return {-a.mantissa, a.exponent};
}

inline FloatExp operator+(const FloatExp& a, const FloatExp& b) {
  if (a.mantissa == 0) return b;
  if (b.mantissa == 0) return a;
  // Aligned to the larger exponent; a part more than 80 binary places
  // smaller cannot change the rounded sum.
  if (a.exponent >= b.exponent) {
    const std::int64_t shift = a.exponent - b.exponent;
    if (shift > 80) return a;
    return FloatExp::Scaled(a.mantissa + std::ldexp(b.mantissa, -static_cast<int>(shift)),
                            a.exponent);
  }
  const std::int64_t shift = b.exponent - a.exponent;
  if (shift > 80) return b;
  return FloatExp::Scaled(std::ldexp(a.mantissa, -static_cast<int>(shift)) + b.mantissa,
                          b.exponent);
}

inline FloatExp operator-(const FloatExp& a, const FloatExp& b) {
  return a + (-b);
}

}  // namespace zelvar
