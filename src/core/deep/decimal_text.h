// Decimal texts of any length: the form in which a deep view's edges are
// given, stored and shown. A text is kept as given, so a view read and
// written again is the same view; MPFR reads it at whatever precision a
// computation needs (SetDecimal).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zelvar {

/// The longest decimal text accepted: room for views far deeper than
/// 1e-1000 with every digit they need.
inline constexpr std::size_t kMaxDecimalLength = 12000;

/// The largest magnitude of a decimal text's exponent part.
inline constexpr long kMaxDecimalExponent = 100000;

/// True for an optional sign, digits with an optional "." (at least one
/// digit in all), and an optional exponent ("e" or "E", optional sign,
/// digits), at most kMaxDecimalLength characters, with an exponent part of
/// at most kMaxDecimalExponent. Blanks, hexadecimal, "nan" and "inf" are
/// refused.
bool IsDecimalText(std::string_view text);

/// The digits from the first nonzero one to the last nonzero one of an
/// IsDecimalText text ("-0.0012300e5" has 3); 0 for a zero.
std::size_t SignificantDigits(std::string_view text);

/// An IsDecimalText text without a leading "+", with a lower-case "e":
/// the form the program stores and compares.
std::string CanonicalDecimal(std::string_view text);

}  // namespace zelvar
