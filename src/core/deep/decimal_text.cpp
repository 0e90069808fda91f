/*
 * Checks, measures and normalizes decimal texts without converting them to numbers. IsDecimalText
 * scans the sign, the digits, the point and the exponent in one pass. SignificantDigits and
 * CanonicalDecimal assume a text that IsDecimalText has accepted.
 */
#include "core/deep/decimal_text.h"

namespace zelvar {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

bool IsDecimalText(std::string_view text) {
  if (text.empty() || text.size() > kMaxDecimalLength) return false;
  std::size_t i = 0;
  if (text[i] == '+' || text[i] == '-') ++i;
  std::size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  // A "." alone, or "+." or "-e5", has no digit and fails here, while "5." and ".5" pass.
  if (digits == 0) return false;
  if (i == text.size()) return true;
  if (text[i] != 'e' && text[i] != 'E') return false;
  ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  if (i == text.size()) return false;
  long exponent = 0;
  for (; i < text.size(); ++i) {
    if (!IsDigit(text[i])) return false;
    exponent = exponent * 10 + (text[i] - '0');
    // Checked after each digit, so a long run of exponent digits cannot overflow long; leading
    // zeros keep the exponent at 0.
    if (exponent > kMaxDecimalExponent) return false;
  }
  return true;
}

std::size_t SignificantDigits(std::string_view text) {
  const std::size_t end = text.find_first_of("eE");
  const std::string_view mantissa = text.substr(0, end);
  std::size_t first = mantissa.find_first_of("123456789");
  if (first == std::string_view::npos) return 0;
  const std::size_t last = mantissa.find_last_of("123456789");
  std::size_t count = last - first + 1;
  // A "." between the first and last nonzero digits is not a digit.
  const std::size_t point = mantissa.find('.');
  // For "1.5", first is 0 and last is 2, a span of 3 minus the point gives 2; in "-0.0012300e5"
  // the point precedes the first nonzero digit, so the count stays 3.
  if (point != std::string_view::npos && point > first && point < last) --count;
  return count;
}

std::string CanonicalDecimal(std::string_view text) {
  // Only a leading "+" is dropped; a "-" and any sign in the exponent stay.
  std::string result(text.size() > 0 && text[0] == '+' ? text.substr(1) : text);
  for (char& c : result) {
    if (c == 'E') c = 'e';
  }
  return result;
}

}  // namespace zelvar
