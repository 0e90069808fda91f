// Strict reading of numbers from command-line arguments. Unlike the
// program's lenient ParseNumber (which reads "12abc" as 12 and "abc" as 0),
// these accept a text only when the whole of it is one number, so a typo in
// an option is reported instead of silently rendering something else.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelvar {

/// Why a text was not accepted as a number.
enum class NumberError {
  kNone,        ///< accepted
  kNotNumber,   ///< empty, junk, blanks, nan or inf
  kOutOfRange,  ///< a number, but beyond the range of the type
};

/// A decimal number: optional sign, digits with an optional ".", optional
/// exponent ("e" or "E"). The result is the correctly rounded double. Blanks,
/// hexadecimal, "nan", "inf" and trailing characters are refused; so is a
/// value whose magnitude is too large (or too small but not zero) for a double.
std::optional<double> StrictDouble(std::string_view text, NumberError* error = nullptr);

/// A whole decimal number with an optional sign, fitting in a long long.
std::optional<long long> StrictInteger(std::string_view text, NumberError* error = nullptr);

/// StrictInteger(text) when it lies in lo..hi; nothing otherwise.
std::optional<long long> StrictIntegerInRange(std::string_view text, long long lo, long long hi);

/// The parts of text between separators: "1,2" -> {"1", "2"}, "1," -> {"1", ""},
/// "" -> {""}. Always at least one part.
std::vector<std::string_view> SplitOn(std::string_view text, char separator);

}  // namespace zelvar
