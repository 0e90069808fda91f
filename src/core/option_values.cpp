/*
 * Reads each setting's text strictly through StrictDouble, StrictInteger and StrictIntegerInRange,
 * and turns a refusal into a message that quotes the offending text with Quoted. Compound values
 * (a pair, a size, a colour) are first cut at their separator by SplitOn, and each part is then
 * checked on its own. Every reader writes its outputs only after all of its parts have been
 * accepted, so a refused value leaves the caller's settings as they were.
 */
#include "core/option_values.h"

#include <vector>

#include "core/strict_number.h"
#include "core/view.h"

namespace zelvar {
std::string Quoted(std::string_view text) {
  return "'" + PrintableText(text) + "'";
}

// The text must split into exactly two parts, so "1" and "1,2,3" are both refused with the whole
// text quoted.
ValueError ReadNumberPair(std::string_view text, double* first, double* second) {
  const std::vector<std::string_view> parts = SplitOn(text, ',');
  if (parts.size() != 2) return "expected two numbers A,B, got " + Quoted(text);
  // Values are held here until both parts pass, so a bad second number leaves *first untouched
  // too.
  double values[2];
  for (int i = 0; i < 2; ++i) {
    NumberError why = NumberError::kNone;
    const std::optional<double> v = StrictDouble(parts[i], &why);
    if (!v) {
      // Only the failing part is quoted, and the message differs for a number beyond a double's
      // range and for text that is no number at all.
      return Quoted(parts[i]) + (why == NumberError::kOutOfRange
                                     ? " is out of the range of a double"
                                     : " is not a number");
    }
    values[i] = *v;
  }
  *first = values[0];
  *second = values[1];
  return std::nullopt;
}

ValueError ReadExponent(std::string_view text, int* exponent) {
  const std::optional<long long> v = StrictInteger(text);
  // Any whole number passes StrictInteger, so the set is checked here; a non-number and a wrong
  // number get the same message.
  if (!v || (*v != 2 && *v != 3 && *v != 4 && *v != 6)) {
    return "must be 2, 3, 4 or 6, got " + Quoted(text);
  }
  *exponent = static_cast<int>(*v);
  return std::nullopt;
}

ValueError ReadMaxRepeat(std::string_view text, int* maxRepeat) {
  // Both bounds are inclusive: 1 and kDeepestLimit are accepted.
  const std::optional<long long> v = StrictIntegerInRange(text, 1, kDeepestLimit);
  if (!v) {
    return "must be a whole number from 1 to " + std::to_string(kDeepestLimit) + ", got " +
           Quoted(text);
  }
  *maxRepeat = static_cast<int>(*v);
  return std::nullopt;
}

ValueError ReadSize(std::string_view text, int* width, int* height) {
  // Lower-case 'x' is tried first, and 'X' only when that does not give two parts, so "640X480" is
  // accepted as well as "640x480".
  std::vector<std::string_view> parts = SplitOn(text, 'x');
  if (parts.size() != 2) parts = SplitOn(text, 'X');
  // w and h stay empty unless there were two parts, so the one check below covers both a wrong
  // separator and a bad number.
  std::optional<long long> w, h;
  if (parts.size() == 2) {
    w = StrictIntegerInRange(parts[0], 1, kMaxPictureSide);
    h = StrictIntegerInRange(parts[1], 1, kMaxPictureSide);
  }
  if (!w || !h) {
    return "expected WxH, each a whole number from 1 to " + std::to_string(kMaxPictureSide) +
           ", got " + Quoted(text);
  }
  *width = static_cast<int>(*w);
  *height = static_cast<int>(*h);
  return std::nullopt;
}

ValueError ReadBackground(std::string_view text, double* red, double* green, double* blue) {
  const std::vector<std::string_view> parts = SplitOn(text, ',');
  // Each component must be a whole number, even though it is stored as a double.
  std::optional<long long> c[3];
  if (parts.size() == 3) {
    for (int i = 0; i < 3; ++i) c[i] = StrictIntegerInRange(parts[i], 0, 255);
  }
  if (!c[0] || !c[1] || !c[2]) {
    return "expected R,G,B, each a whole number from 0 to 255, got " + Quoted(text);
  }
  *red = static_cast<double>(*c[0]);
  *green = static_cast<double>(*c[1]);
  *blue = static_cast<double>(*c[2]);
  return std::nullopt;
}

ValueError ReadSupersample(std::string_view text, int* samples) {
  const std::optional<long long> v = StrictIntegerInRange(text, 1, kMaxSupersample);
  if (!v) {
    return "must be a whole number from 1 to " + std::to_string(kMaxSupersample) + ", got " +
           Quoted(text);
  }
  *samples = static_cast<int>(*v);
  return std::nullopt;
}

ValueError ReadThreads(std::string_view text, int* threads) {
  const std::optional<long long> n = StrictIntegerInRange(text, 1, kMaxThreads);
  if (!n) {
    return "must be a whole number from 1 to " + std::to_string(kMaxThreads) + ", got " +
           Quoted(text);
  }
  *threads = static_cast<int>(*n);
  return std::nullopt;
}

ValueError ReadKernel(std::string_view text, bool* fast) {
  // The match is exact and case-sensitive: "Fast" is refused.
  if (text == "plain") {
    *fast = false;
  } else if (text == "fast") {
    *fast = true;
  } else {
    return "must be plain or fast, got " + Quoted(text);
  }
  return std::nullopt;
}

ValueError ReadFileName(std::string_view text, std::string* name) {
  // Only an empty name is refused; whether the file exists is not checked here.
  if (text.empty()) return std::string("the file name is empty");
  name->assign(text);
  return std::nullopt;
}

}  // namespace zelvar
