// MpReal: one MPFR number that owns its memory, for the few places that
// need more precision than a double (the reference orbit, the exact pixel
// points of a deep view, the brute-force count). Every operation rounds to
// nearest at the destination's precision, so a result depends only on the
// inputs and the precisions, never on the machine.
#pragma once

#include <mpfr.h>

#include <string>
#include <string_view>

namespace zelvar {

class MpReal {
 public:
  /// Zero with `bits` of precision (at least MPFR_PREC_MIN).
  explicit MpReal(long bits);
  /// The value of `x`, exactly (bits must hold 53 bits for that).
  MpReal(long bits, double x);
  ~MpReal();
  MpReal(const MpReal& other);
  MpReal& operator=(const MpReal& other);

  mpfr_ptr get() { return value_; }
  mpfr_srcptr get() const { return value_; }
  long bits() const { return static_cast<long>(mpfr_get_prec(value_)); }

  /// The nearest double (which may be 0 or infinite for a value beyond the
  /// double range).
  double ToDouble() const { return mpfr_get_d(value_, MPFR_RNDN); }

 private:
  mpfr_t value_;
};

/// Sets `out` to the decimal `text` (as IsDecimalText accepts), rounded to
/// nearest at out's precision. Returns false, leaving out alone, for
/// anything else.
bool SetDecimal(MpReal& out, std::string_view text);

/// The double nearest the decimal `text` (as IsDecimalText accepts),
/// rounded once, as strtod rounds, subnormals included: ±infinity beyond
/// the double range. Returns false for anything else.
bool NearestDoubleOf(std::string_view text, double* out);

/// `x` as decimal text with `digits` significant digits (at least 1):
/// "-1.2345e-20", trailing zeros of the fraction dropped; "0" for zero.
/// Reading it back at the same or a higher precision gives x to within
/// half a unit of the last digit.
std::string DecimalOf(const MpReal& x, long digits);

}  // namespace zelvar
