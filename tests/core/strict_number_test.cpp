/*
 * Tests the strict number readers. StrictDouble and StrictInteger take a whole string that must be
 * exactly one decimal number, with an optional sign, fraction and exponent for doubles. Each
 * returns an empty optional on refusal and, through an optional out-parameter, says whether the
 * text was not a number or the value was out of range. SplitOn is checked to keep empty parts.
 * Each table loop puts its input text into the failure message, so a failing case names itself.
 */
#include "core/strict_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace zelvar::cli {
namespace {

TEST(StrictDouble, AcceptsWholeDecimalNumbers) {
  struct Case {
    const char* text;
    double expected;
  };
  const Case cases[] = {
      {"-1.255", -1.255},     {"0.0237", 0.0237}, {"1", 1},
      {"+2.5", 2.5},          {".5", 0.5},        {"5.", 5},
      {"-0", -0.0},           {"1e3", 1000},      {"1E-3", 0.001},
      {"-2.5e+2", -250},      {"+.25", 0.25},     {"1e308", 1e308},
      {"4.9e-324", 4.9e-324},  // the smallest denormal still reads
  };
  for (const Case& c : cases) {
    // Starting at kNotNumber means the kNone check below proves the call writes the success value
    // rather than leaving the variable alone.
    NumberError why = NumberError::kNotNumber;
    const std::optional<double> v = StrictDouble(c.text, &why);
    ASSERT_TRUE(v.has_value()) << c.text;
    EXPECT_EQ(*v, c.expected) << c.text;
    EXPECT_EQ(why, NumberError::kNone) << c.text;
  }
}

TEST(StrictDouble, IsCorrectlyRounded) {
  // The nearest double to 0.1 and the halfway case between 1 and its
  // successor (ties to even gives 1).
  EXPECT_EQ(*StrictDouble("0.1"), 0.1);
  EXPECT_EQ(*StrictDouble("1.00000000000000011102230246251565404236316680908203125"), 1.0);
  // The two strings differ only in their last digit, so a reader that dropped trailing digits
  // would give 1.0 for both.
  EXPECT_EQ(*StrictDouble("1.00000000000000011102230246251565404236316680908203126"),
            std::nextafter(1.0, 2.0));
}

TEST(StrictDouble, RefusesAnythingButOneNumber) {
  const char* notNumbers[] = {"",      " 1",    "1 ",  "1,5",  "abc",      "1e",
                              "e3",    "--1",   "+-1", "+",    "-",        ".",
                              "nan",   "NaN",   "inf", "-inf", "Infinity", "0x10",
                              "1.2.3", "1e3.5", "1d3", "&H10", "12abc",    "1_000"};
  for (const char* text : notNumbers) {
    // Starting at kNone proves each refusal itself sets kNotNumber.
    NumberError why = NumberError::kNone;
    EXPECT_FALSE(StrictDouble(text, &why).has_value()) << '"' << text << '"';
    EXPECT_EQ(why, NumberError::kNotNumber) << '"' << text << '"';
  }
}

TEST(StrictDouble, RefusesValuesBeyondTheDoubleRange) {
  // Both overflow and underflow are refused as out of range: "1e-400" lies below the smallest
  // denormal and is not read as zero.
  for (const char* text : {"1e400", "-1e400", "1e-400", "2e308"}) {
    NumberError why = NumberError::kNone;
    EXPECT_FALSE(StrictDouble(text, &why).has_value()) << text;
    EXPECT_EQ(why, NumberError::kOutOfRange) << text;
  }
}

TEST(StrictInteger, AcceptsAndRefuses) {
  EXPECT_EQ(StrictInteger("511"), 511);
  EXPECT_EQ(StrictInteger("+2"), 2);
  EXPECT_EQ(StrictInteger("-1"), -1);
  // Leading zeros are read as decimal, not octal.
  EXPECT_EQ(StrictInteger("007"), 7);
  // "2.0" and "1e3" are whole in value but are still refused, because only digits with an optional
  // sign are accepted.
  for (const char* text : {"", "2.0", "1e3", " 2", "2 ", "0x10", "abc", "+", "+-2", "3x"}) {
    NumberError why = NumberError::kNone;
    EXPECT_FALSE(StrictInteger(text, &why).has_value()) << '"' << text << '"';
    EXPECT_EQ(why, NumberError::kNotNumber) << '"' << text << '"';
  }
  NumberError why = NumberError::kNone;
  // Twenty nines are above 2^64 - 1, so this value is beyond any 64-bit integer.
  EXPECT_FALSE(StrictInteger("99999999999999999999", &why).has_value());
  EXPECT_EQ(why, NumberError::kOutOfRange);
}

TEST(SplitOn, KeepsEmptyParts) {
  using Parts = std::vector<std::string_view>;
  EXPECT_EQ(SplitOn("1,2", ','), (Parts{"1", "2"}));
  EXPECT_EQ(SplitOn("1,", ','), (Parts{"1", ""}));
  EXPECT_EQ(SplitOn(",", ','), (Parts{"", ""}));
  // An empty string gives one empty part, not none.
  EXPECT_EQ(SplitOn("", ','), (Parts{""}));
  EXPECT_EQ(SplitOn("1,2,3", ','), (Parts{"1", "2", "3"}));
}

}  // namespace
}  // namespace zelvar::cli
