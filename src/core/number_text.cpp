#include "core/number_text.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <system_error>

namespace zelvar {
namespace {

bool IsRemoved(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

// Walks the text as ParseNumber sees it: blanks, tabs and line feeds are not
// there. Peek() is '\0' at the end, which no rule below accepts, so the end
// and an embedded NUL both stop the reading.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) { SkipRemoved(); }

  char Peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  void Advance() {
    ++pos_;
    SkipRemoved();
  }

 private:
  void SkipRemoved() {
    while (pos_ < text_.size() && IsRemoved(text_[pos_])) ++pos_;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

int DigitValue(char c, int base) {
  int d = -1;
  if (c >= '0' && c <= '9') d = c - '0';
  if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
  if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
  return d < base ? d : -1;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The digits after "&H" / "&O". Up to eight digits make a 16-bit (1-4) or a
// 32-bit (5-8) word. A longer field is a 32-bit word too when its value fits
// in 32 bits (its length is only leading zeros); otherwise its first eight
// digits make the value. Once the value is known not to fit, the first eight
// digits are all that matter, so the rest need not be looked at.
double ReadRadixInteger(Cursor& cur, int base) {
  constexpr std::uint64_t kWordLimit = 0xFFFFFFFF;
  std::uint64_t value = 0;  // of all digits, while it fits in 32 bits
  std::uint32_t firstEight = 0;
  bool fits = true;
  int count = 0;
  for (int d = DigitValue(cur.Peek(), base); d >= 0 && (fits || count < 8);
       d = DigitValue(cur.Peek(), base)) {
    const auto digit = static_cast<std::uint32_t>(d);
    if (count < 8) firstEight = firstEight * static_cast<std::uint32_t>(base) + digit;
    if (fits) {
      value = value * static_cast<std::uint64_t>(base) + digit;
      fits = value <= kWordLimit;
    }
    ++count;
    cur.Advance();
  }
  if (count == 0) return 0;
  // Conversions to a narrower signed type wrap modulo 2^N (defined since
  // C++20): this is the two's-complement reading of the digits.
  if (count <= 4) return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
  if (fits) return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  return static_cast<std::int32_t>(firstEight);
}

// Adds a decimal digit to a non-negative exponent, stopping far beyond any
// exponent that matters instead of overflowing.
std::int64_t PushDigit(std::int64_t n, char c) {
  constexpr std::int64_t kCap = 1'000'000'000;
  return std::min(kCap, n * 10 + (c - '0'));
}

// Reads the decimal grammar and hands exactly the text read, in the form
// std::from_chars accepts ("D" exponent letter made "E", no "+" sign), to
// from_chars, which rounds correctly without looking at the locale.
double ReadDecimal(Cursor& cur) {
  std::string text;
  bool negative = false;
  if (cur.Peek() == '+' || cur.Peek() == '-') {
    negative = cur.Peek() == '-';
    if (negative) text.push_back('-');
    cur.Advance();
  }

  // Decimal exponent of the first non-zero digit, before the written
  // exponent is applied; only needed to tell overflow from underflow.
  bool seenNonzero = false;
  std::int64_t leadExponent = 0;
  int digits = 0;
  while (IsDigit(cur.Peek())) {
    if (seenNonzero) {
      leadExponent = std::min<std::int64_t>(leadExponent + 1, 1'000'000'000);
    } else if (cur.Peek() != '0') {
      seenNonzero = true;
    }
    text.push_back(cur.Peek());
    ++digits;
    cur.Advance();
  }
  if (cur.Peek() == '.') {
    text.push_back('.');
    cur.Advance();
    std::int64_t position = 0;
    while (IsDigit(cur.Peek())) {
      position = std::min<std::int64_t>(position + 1, 1'000'000'000);
      if (!seenNonzero && cur.Peek() != '0') {
        seenNonzero = true;
        leadExponent = -position;
      }
      text.push_back(cur.Peek());
      ++digits;
      cur.Advance();
    }
  }
  if (digits == 0) return 0;  // "", "-", ".", "-.e5": nothing readable

  const char letter = cur.Peek();
  if (letter == 'E' || letter == 'e' || letter == 'D' || letter == 'd') {
    // The exponent belongs to the number only if a digit follows the letter
    // and its optional sign; otherwise reading stopped before the letter.
    // Copy the cursor so that a false start leaves nothing consumed.
    Cursor look = cur;
    look.Advance();
    bool exponentNegative = false;
    if (look.Peek() == '+' || look.Peek() == '-') {
      exponentNegative = look.Peek() == '-';
      look.Advance();
    }
    if (IsDigit(look.Peek())) {
      text.push_back('e');
      if (exponentNegative) text.push_back('-');
      std::int64_t exponent = 0;
      while (IsDigit(look.Peek())) {
        text.push_back(look.Peek());
        exponent = PushDigit(exponent, look.Peek());
        look.Advance();
      }
      leadExponent += exponentNegative ? -exponent : exponent;
    }
  }

  double value = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  (void)end;
  if (error == std::errc()) return value;
  if (error == std::errc::result_out_of_range && seenNonzero) {
    // Out of range happens only beyond about 1.8e308 or below about 2.5e-324,
    // so the sign of the leading digit's exponent says which end.
    const double magnitude = leadExponent > 0 ? DBL_MAX : 0.0;
    return negative ? -magnitude : magnitude;
  }
  return 0;  // not reached: the text handed over is always well formed
}

}  // namespace

double ParseNumber(std::string_view text) {
  Cursor cur(text);
  if (cur.Peek() == '&') {
    Cursor radix = cur;
    radix.Advance();
    const char kind = radix.Peek();
    if (kind == 'H' || kind == 'h' || kind == 'O' || kind == 'o') {
      radix.Advance();
      return ReadRadixInteger(radix, (kind == 'H' || kind == 'h') ? 16 : 8);
    }
    return 0;  // "&" cannot begin a decimal number
  }
  return ReadDecimal(cur);
}

std::string NumberText(double value) {
  if (std::isnan(value)) return " NaN";
  if (std::isinf(value)) value = value > 0 ? DBL_MAX : -DBL_MAX;
  if (value == 0) return " 0";  // negative zero too: never "-0"

  // Scientific form with 15 significant digits, rounded exactly and without
  // the locale: "d.dddddddddddddde+XX".
  char buf[64];
  const auto result =
      std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
  const std::string_view sci(buf, static_cast<std::size_t>(result.ptr - buf));
  const std::size_t ePos = sci.find('e');
  std::string digits;
  for (std::size_t i = 0; i < ePos; ++i) {
    if (sci[i] != '.') digits.push_back(sci[i]);
  }
  int exponent = 0;
  std::from_chars(sci.data() + ePos + 2, sci.data() + sci.size(), exponent);
  if (sci[ePos + 1] == '-') exponent = -exponent;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out(1, value < 0 ? '-' : ' ');
  if (exponent < -4 || exponent >= 15) {
    out += digits[0];
    if (digits.size() > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += exponent < 0 ? "E-" : "E+";
    const int magnitude = std::abs(exponent);
    if (magnitude < 10) out += '0';
    out += std::to_string(magnitude);
  } else if (exponent < 0) {
    out += '.';
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out += digits;
  } else {
    const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= whole) {
      out += digits;
      out.append(whole - digits.size(), '0');
    } else {
      out.append(digits, 0, whole);
      out += '.';
      out.append(digits, whole);
    }
  }
  return out;
}

}  // namespace zelvar
