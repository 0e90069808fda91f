// The program's one rule for reading a number from text and its one rule for
// writing a number as text. Both are locale-independent: the decimal point is
// always ".", whatever locale the process (or Qt) has set.
#pragma once

#include <string>
#include <string_view>

namespace zelvar {

/// Lenient reading of a number. Never fails; text holding no number reads 0.
///
/// - Blanks, tabs and line feeds are removed wherever they stand ("- 3" is
///   -3). Every other character, a carriage return included, is kept.
/// - "&H" / "&O" (either case) introduce hexadecimal / octal digits, read up
///   to the first other character. 1-4 digits give a signed 16-bit value
///   ("&HFFFF" is -1, "&H8000" is -32768), 5-8 digits a signed 32-bit value
///   ("&H0FFFF" is 65535, "&HFFFFFFFF" is -1). More than 8 digits whose
///   value fits in 32 bits (the field is long only by its leading zeros) give
///   that value as a signed 32-bit integer ("&H000000010" is 16,
///   "&H0FFFFFFFF" is -1); a value that does not fit gives the first 8 digits
///   as a signed 32-bit integer, the rest passed over ("&H123456789" is
///   0x12345678). "&H" without a digit is 0.
/// - Otherwise: an optional sign, digits, an optional "." and digits (at least
///   one digit in all), and an optional exponent: E or D in either case, an
///   optional sign and at least one digit ("1e" reads as 1, "1d3" as 1000).
///   Reading stops at the first character that cannot continue the number
///   ("1,5" is 1). No "inf", "nan", hexadecimal floats or grouping.
/// - The value of a decimal is the correctly rounded double, the same as
///   strtod in the C locale, subnormals included, with these choices for
///   text beyond the double range: a magnitude too large for a double gives
///   +-DBL_MAX (not infinity, so every later computation stays finite and
///   the text boxes keep showing a number); a non-zero magnitude too small
///   even for a subnormal gives a zero of the text's sign, as strtod does.
///   "-0" gives negative zero, as strtod does.
double ParseNumber(std::string_view text);

/// Writing a number:
/// - " " before a value >= 0 (negative zero included), "-" before a negative
///   one.
/// - The magnitude rounded to 15 significant digits (round-half-even on the
///   exact binary value), trailing zeros and a trailing point dropped, no
///   "0" before the point: " .0237", "-.5", " 0", " 42", "-1.25533333333333".
/// - Exponent form when the decimal exponent of the rounded value is below -4
///   or 15 and above (the printf "%.15G" switch points): " 1E+15",
///   "-1.5E-07", " 1.23456789012346E+100"; at least two exponent digits.
/// - Infinity is written as the text of +-DBL_MAX (" 1.79769313486232E+308"),
///   which ParseNumber reads back as +-DBL_MAX; NaN is written " NaN", which
///   ParseNumber reads as 0 like any other text without a number.
std::string NumberText(double value);

}  // namespace zelvar
