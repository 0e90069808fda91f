// The program's one rule for reading a number from text and its one rule for
// writing a number as text. Both are locale-independent.
#pragma once

#include <string>
#include <string_view>

namespace zelvar {

/// Lenient reading: blanks, tabs and line feeds are removed wherever they
/// stand; "&H" / "&O" introduce hexadecimal / octal integers (1-4 digits a
/// signed 16-bit value, 5-8 digits a signed 32-bit value); otherwise an
/// optional sign, digits, "." and digits, and an exponent (E or D, either
/// case). Reading stops at the first character that cannot continue the
/// number; nothing readable gives 0. A plain decimal gives the correctly
/// rounded double (the same as strtod in the C locale).
double ParseNumber(std::string_view text);

/// Writing: " " before a value >= 0, "-" before a negative one; at most 15
/// significant digits, no trailing zeros, no leading "0" before the point
/// (" .0237", "-.5", " 0", " 42"); exponent form ("1E+15", "1.5E-07") for
/// magnitudes of 1e15 and above or below 1e-15... see number_text.cpp for
/// the exact switch points.
std::string NumberText(double value);

}  // namespace zelvar
