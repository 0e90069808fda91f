// Fuzz target for the long-decimal reader: decimal texts of any length as
// --real, --imag and the view text take them.
//
// The input is split at its first newline into two edge texts A and B.
// Whenever ReadEdgePair accepts "A,B":
//   - each text is IsDecimalText, and its canonical form is stable;
//   - MPFR reads it, and DecimalOf of that value is again a decimal text
//     that reads back to the same value at the same precision;
//   - a text of at most 17 significant digits gives the double strtod
//     gives (glibc rounds correctly), or the view keeps it as a text when
//     it lies below the normal doubles;
//   - a view with those real edges goes through its text form and back to
//     the same view.
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/deep/decimal_text.h"
#include "core/deep/mp_real.h"
#include "core/deep_view.h"
#include "core/view_text.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "fuzz_decimal: %s: [%s]\n", what, detail.substr(0, 300).c_str());
  std::abort();
}

void CheckText(const std::string& text, double value) {
  if (!zelvar::IsDecimalText(text)) Fail("accepted text is not a decimal text", text);
  if (zelvar::CanonicalDecimal(text) != text) Fail("kept text is not canonical", text);
  zelvar::MpReal exact(256);
  if (!zelvar::SetDecimal(exact, text)) Fail("MPFR does not read the text", text);
  const std::string written = zelvar::DecimalOf(exact, 80);
  if (!zelvar::IsDecimalText(written)) Fail("DecimalOf is not a decimal text", written);
  zelvar::MpReal again(256);
  if (!zelvar::SetDecimal(again, written) || mpfr_cmp(again.get(), exact.get()) != 0) {
    Fail("DecimalOf does not read back", text + " -> " + written);
  }
  if (zelvar::SignificantDigits(text) <= 17 && text.size() < 400) {
    errno = 0;
    const double expected = std::strtod(text.c_str(), nullptr);
    if (std::isfinite(expected) && expected != value) {
      Fail("the nearest double differs from strtod's", text);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t newline = input.find('\n');
  if (newline == std::string_view::npos) return 0;
  const std::string pair =
      std::string(input.substr(0, newline)) + "," + std::string(input.substr(newline + 1));
  double start = 0, end = 0;
  std::string startText, endText;
  if (zelvar::ReadEdgePair(pair, &start, &end, &startText, &endText)) return 0;
  CheckText(startText, start);
  CheckText(endText, end);

  zelvar::View view;
  view.palette.mono = true;
  zelvar::SetEdgeTexts(&view, {startText, endText, "", ""});
  const std::string text = zelvar::ViewText(view);
  zelvar::View back;
  const zelvar::Status s = zelvar::ParseViewText(text, "fuzz", &back);
  if (!s.ok()) Fail("a view's own text does not read", s.message());
  if (!(back == view)) Fail("a view does not read back the same", text);
  return 0;
}
