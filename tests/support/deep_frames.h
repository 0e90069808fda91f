// Deep test views around a centre: edges as decimal texts computed in MPFR
// from a centre and a height, for pictures of a given size.
#pragma once

#include <mpfr.h>

#include <array>
#include <string>

namespace zelvar::testing {

/// realStart, realEnd, imagStart, imagEnd of a width x height picture whose
/// middle is (centreReal, centreImag) and whose height is `height` in the
/// plane, each with `digits` significant digits.
inline std::array<std::string, 4> EdgesAround(const std::string& centreReal,
                                              const std::string& centreImag,
                                              const std::string& height, int width, int pixelsHigh,
                                              int digits = 120) {
  const mpfr_prec_t bits = 8 * digits + 64;
  mpfr_t cr, ci, half, edge;
  mpfr_inits2(bits, cr, ci, half, edge, static_cast<mpfr_ptr>(nullptr));
  mpfr_set_str(cr, centreReal.c_str(), 10, MPFR_RNDN);
  mpfr_set_str(ci, centreImag.c_str(), 10, MPFR_RNDN);
  mpfr_set_str(half, height.c_str(), 10, MPFR_RNDN);
  mpfr_div_ui(half, half, 2, MPFR_RNDN);
  auto text = [&](mpfr_srcptr x) {
    char* s = nullptr;
    mpfr_asprintf(&s, "%.*Re", digits - 1, x);
    std::string result(s);
    mpfr_free_str(s);
    return result;
  };
  std::array<std::string, 4> edges;
  mpfr_sub(edge, ci, half, MPFR_RNDN);
  edges[2] = text(edge);
  mpfr_add(edge, ci, half, MPFR_RNDN);
  edges[3] = text(edge);
  mpfr_mul_ui(half, half, static_cast<unsigned long>(width), MPFR_RNDN);
  mpfr_div_ui(half, half, static_cast<unsigned long>(pixelsHigh), MPFR_RNDN);
  mpfr_sub(edge, cr, half, MPFR_RNDN);
  edges[0] = text(edge);
  mpfr_add(edge, cr, half, MPFR_RNDN);
  edges[1] = text(edge);
  mpfr_clears(cr, ci, half, edge, static_cast<mpfr_ptr>(nullptr));
  return edges;
}

}  // namespace zelvar::testing
