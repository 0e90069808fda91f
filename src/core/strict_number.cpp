#include "core/strict_number.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace zelvar {
namespace {

// std::from_chars takes no "+" sign; a leading "+" is allowed here when a
// digit or a point follows it, so "+-1" and "+" stay refused.
std::string_view DropPlus(std::string_view text) {
  if (text.size() >= 2 && text[0] == '+' &&
      (text[1] == '.' || (text[1] >= '0' && text[1] <= '9'))) {
    text.remove_prefix(1);
  }
  return text;
}

// Only the characters of a plain decimal number. from_chars itself also
// accepts "inf", "nan" and "infinity" in any case; this keeps them out.
bool OnlyDecimalCharacters(std::string_view text) {
  for (char c : text) {
    const bool ok =
        (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
    if (!ok) return false;
  }
  return true;
}

template <typename T>
std::optional<T> Fail(NumberError* error, NumberError why) {
  if (error != nullptr) *error = why;
  return std::nullopt;
}

}  // namespace

std::optional<double> StrictDouble(std::string_view text, NumberError* error) {
  if (error != nullptr) *error = NumberError::kNone;
  text = DropPlus(text);
  if (text.empty() || !OnlyDecimalCharacters(text))
    return Fail<double>(error, NumberError::kNotNumber);
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) return Fail<double>(error, NumberError::kOutOfRange);
  if (ec != std::errc() || ptr != end) return Fail<double>(error, NumberError::kNotNumber);
  // Belt and braces: a finite text must give a finite value.
  if (!std::isfinite(value)) return Fail<double>(error, NumberError::kOutOfRange);
  return value;
}

std::optional<long long> StrictInteger(std::string_view text, NumberError* error) {
  if (error != nullptr) *error = NumberError::kNone;
  text = DropPlus(text);
  if (text.empty()) return Fail<long long>(error, NumberError::kNotNumber);
  long long value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, 10);
  if (ec == std::errc::result_out_of_range && ptr == end) {
    return Fail<long long>(error, NumberError::kOutOfRange);
  }
  if (ec != std::errc() || ptr != end) return Fail<long long>(error, NumberError::kNotNumber);
  return value;
}

std::vector<std::string_view> SplitOn(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) break;
    text.remove_prefix(at + 1);
  }
  return parts;
}

std::optional<long long> StrictIntegerInRange(std::string_view text, long long lo, long long hi) {
  const std::optional<long long> v = StrictInteger(text);
  if (!v || *v < lo || *v > hi) return std::nullopt;
  return v;
}

}  // namespace zelvar
