// Fuzz target for the number rules: ParseNumber and NumberText.
//
// The first byte picks what the rest of the input is used for:
//   0: arbitrary text for ParseNumber. The result must be finite; a "&H" or
//      "&O" number must be a whole 32-bit value; NumberText of the result
//      must be well formed, read back to within 15-digit rounding, and be
//      written again as the same text.
//   1: eight bytes taken as a double, rounded to 15 significant digits with
//      "%.15g"; the text NumberText writes for it must read back to exactly
//      that double.
//   2: the text filtered to the characters of a plain decimal; whenever
//      strtod (C locale) reads the whole of it, ParseNumber must give the
//      same double, or +-DBL_MAX where strtod overflows.
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "core/number_text.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "fuzz_number: %s: [%s]\n", what, detail.c_str());
  std::abort();
}

std::string Show(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

bool Same(double a, double b) { return a == b && std::signbit(a) == std::signbit(b); }

double Parse(std::string_view text) {
  const double v = zelvar::ParseNumber(text);
  if (!std::isfinite(v)) Fail("ParseNumber gave a value that is not finite", std::string(text));
  return v;
}

// NumberText's promised shape: a blank or "-", then digits with at most one
// ".", optionally "E+" or "E-" and at least two digits; at most 15
// significant digits. Only NaN is written otherwise, as " NaN".
void CheckTextShape(const std::string& text, double v) {
  const std::string where = text + " for " + Show(v);
  if (text.size() < 2 || text.size() > 32) Fail("NumberText length", where);
  if (text[0] != ' ' && text[0] != '-') Fail("NumberText first character", where);
  if ((text[0] == '-') != (v < 0)) Fail("NumberText sign", where);
  const std::size_t e = text.find('E');
  const std::string mantissa = text.substr(1, e == std::string::npos ? std::string::npos : e - 1);
  std::string digits;
  int points = 0;
  for (char c : mantissa) {
    if (c == '.') {
      ++points;
    } else if (c >= '0' && c <= '9') {
      digits.push_back(c);
    } else {
      Fail("NumberText mantissa", where);
    }
  }
  if (digits.empty() || points > 1) Fail("NumberText mantissa", where);
  if (points == 1 && mantissa.back() == '0') Fail("NumberText trailing zero", where);
  if (mantissa.back() == '.') Fail("NumberText trailing point", where);
  if (mantissa.size() > 1 && mantissa[0] == '0') Fail("NumberText leading zero", where);
  const std::size_t first = digits.find_first_not_of('0');
  if (first != std::string::npos) {
    std::string significant = digits.substr(first);
    if (points == 0 && e == std::string::npos) {
      // A whole number below 1E+15 is written out, zeros included.
      if (significant.size() > 15) Fail("NumberText whole number too long", where);
    } else {
      if (significant.size() > 15) Fail("NumberText more than 15 significant digits", where);
    }
  }
  if (e != std::string::npos) {
    if (e + 1 >= text.size() || (text[e + 1] != '+' && text[e + 1] != '-')) {
      Fail("NumberText exponent sign", where);
    }
    const std::string exponent = text.substr(e + 2);
    if (exponent.size() < 2) Fail("NumberText exponent digits", where);
    for (char c : exponent) {
      if (c < '0' || c > '9') Fail("NumberText exponent", where);
    }
  }
}

// Text with blanks, tabs and line feeds removed, as ParseNumber sees it.
std::string Squeezed(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != ' ' && c != '\t' && c != '\n') out.push_back(c);
  }
  return out;
}

void AnyText(std::string_view text) {
  const double v = Parse(text);

  const std::string squeezed = Squeezed(text);
  if (squeezed.size() >= 2 && squeezed[0] == '&' &&
      std::strchr("HhOo", squeezed[1]) != nullptr && squeezed[1] != '\0') {
    if (v != std::floor(v) || v < -2147483648.0 || v > 2147483647.0) {
      Fail("&H/&O number is not a whole 32-bit value", std::string(text) + " -> " + Show(v));
    }
  }

  const std::string written = zelvar::NumberText(v);
  CheckTextShape(written, v);
  const double back = Parse(written);
  if (!(back == v || std::fabs(back - v) <= 1e-14 * std::fabs(v))) {
    Fail("NumberText does not read back", written + " for " + Show(v) + " -> " + Show(back));
  }
  if (zelvar::NumberText(back) != written) {
    Fail("NumberText is not stable", written + " then " + zelvar::NumberText(back));
  }
}

void RoundTrip15(const std::uint8_t* data, std::size_t size) {
  if (size < sizeof(double)) return;
  double x;
  std::memcpy(&x, data, sizeof x);
  if (!std::isfinite(x)) {
    // Not a number or infinite: NumberText still writes something that
    // ParseNumber reads as a finite value.
    if (!std::isnan(x)) CheckTextShape(zelvar::NumberText(x), x);
    (void)Parse(zelvar::NumberText(x));
    return;
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", x);
  const double x15 = std::strtod(buf, nullptr);
  if (!std::isfinite(x15)) return;  // 15 digits of a value near DBL_MAX round past it
  const std::string written = zelvar::NumberText(x15);
  CheckTextShape(written, x15);
  const double back = Parse(written);
  // Negative zero is written " 0" and reads back as +0: equal, not Same.
  if (!(back == x15) || (x15 != 0 && !Same(back, x15))) {
    Fail("15-digit round trip", std::string(buf) + " -> " + written + " -> " + Show(back));
  }
}

void AgainstStrtod(const std::uint8_t* data, std::size_t size) {
  static constexpr char kAlphabet[] = "0123456789.e-+E";
  std::string text;
  for (std::size_t i = 0; i < size && text.size() < 1000; ++i) {
    // Mostly digits, so that long mantissas and exponents come up often.
    text.push_back(kAlphabet[data[i] % (sizeof kAlphabet - 1)]);
  }
  if (text.empty()) return;
  errno = 0;
  char* end = nullptr;
  const double expected = std::strtod(text.c_str(), &end);
  const bool overflow = errno == ERANGE && std::isinf(expected);
  if (end != text.c_str() + text.size()) return;  // strtod stopped early: other rules apply
  const double got = Parse(text);
  double want = expected;
  if (overflow) want = expected > 0 ? DBL_MAX : -DBL_MAX;
  if (!Same(got, want)) {
    Fail("ParseNumber differs from strtod", text + " -> " + Show(got) + ", strtod " + Show(expected));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t mode = data[0] % 3;
  ++data;
  --size;
  switch (mode) {
    case 0: AnyText(std::string_view(reinterpret_cast<const char*>(data), size)); break;
    case 1: RoundTrip15(data, size); break;
    default: AgainstStrtod(data, size); break;
  }
  return 0;
}
