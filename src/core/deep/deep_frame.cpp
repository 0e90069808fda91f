#include "core/deep/deep_frame.h"

#include <algorithm>
#include <cstdlib>

#include "core/deep/decimal_text.h"

namespace zelvar {
namespace {

// Bits that hold the text's value to well below its last digit: its digits
// and the size of its exponent, as powers of ten, in bits.
long TextBits(const std::string& text) {
  long exponent = 0;
  if (const std::size_t e = text.find('e'); e != std::string::npos) {
    exponent = std::labs(std::strtol(text.c_str() + e + 1, nullptr, 10));
  }
  const long digits = static_cast<long>(text.size()) + exponent;
  return digits * 34 / 10 + 64;
}

// log2 |x| rounded down, for a nonzero x.
long Log2Floor(const MpReal& x) {
  return static_cast<long>(mpfr_get_exp(x.get())) - 1;
}

}  // namespace

long EdgeBits(const DeepFrame& frame) {
  return std::max({TextBits(frame.realStart), TextBits(frame.realEnd), TextBits(frame.imagStart),
                   TextBits(frame.imagEnd), 128L});
}

long DepthBits(const DeepFrame& frame) {
  const long bits = EdgeBits(frame);
  MpReal rs(bits), re(bits), is(bits), ie(bits);
  if (!SetDecimal(rs, frame.realStart) || !SetDecimal(re, frame.realEnd) ||
      !SetDecimal(is, frame.imagStart) || !SetDecimal(ie, frame.imagEnd)) {
    return 0;
  }
  MpReal stepX(bits), stepY(bits);
  mpfr_sub(stepX.get(), re.get(), rs.get(), MPFR_RNDN);
  mpfr_div_si(stepX.get(), stepX.get(), frame.width, MPFR_RNDN);
  mpfr_sub(stepY.get(), ie.get(), is.get(), MPFR_RNDN);
  mpfr_div_si(stepY.get(), stepY.get(), frame.height, MPFR_RNDN);
  if (mpfr_zero_p(stepX.get()) || mpfr_zero_p(stepY.get())) return 0;
  // Exponents alone: a bound within one bit either way, which the margins
  // of every use cover.
  long largest = 1;
  for (const MpReal* edge : {&rs, &re, &is, &ie}) {
    if (!mpfr_zero_p(edge->get())) largest = std::max(largest, Log2Floor(*edge) + 1);
  }
  const long step = std::min(Log2Floor(stepX), Log2Floor(stepY));
  return std::max(53L, largest - step + 1);
}

void PointOf(const DeepFrame& frame, long x, long y, long bits, MpReal& real, MpReal& imag) {
  const long edgeBits = std::max(bits, EdgeBits(frame));
  MpReal start(edgeBits), end(edgeBits), offset(edgeBits);
  auto axis = [&](const std::string& startText, const std::string& endText, long index, int pixels,
                  MpReal& out) {
    (void)SetDecimal(start, startText);
    (void)SetDecimal(end, endText);
    mpfr_sub(offset.get(), end.get(), start.get(), MPFR_RNDN);
    mpfr_mul_si(offset.get(), offset.get(), index, MPFR_RNDN);
    mpfr_div_si(offset.get(), offset.get(), pixels, MPFR_RNDN);
    mpfr_set_prec(out.get(), bits);
    mpfr_add(out.get(), start.get(), offset.get(), MPFR_RNDN);
  };
  axis(frame.realStart, frame.realEnd, x, frame.width, real);
  axis(frame.imagStart, frame.imagEnd, y, frame.height, imag);
}

}  // namespace zelvar
