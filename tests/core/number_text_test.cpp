#include "core/number_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace zelvar {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
const double kNotANumber = std::numeric_limits<double>::quiet_NaN();

// Same double, bit for bit (tells 0 from -0; EXPECT_EQ does not).
::testing::AssertionResult SameBits(double expected, double actual) {
  std::uint64_t a = 0, b = 0;
  std::memcpy(&a, &expected, sizeof a);
  std::memcpy(&b, &actual, sizeof b);
  if (a == b) return ::testing::AssertionSuccess();
  char text[128];
  std::snprintf(text, sizeof text, "expected %.17g, got %.17g", expected, actual);
  return ::testing::AssertionFailure() << text;
}

TEST(ParseNumber, DecimalTable) {
  struct Case {
    const char* text;
    double expected;
  };
  const Case cases[] = {
      // The documented examples.
      {"", 0},
      {"abc", 0},
      {" -1.255", -1.255},
      {"- 3", -3},
      {"1,5", 1},
      {"1e3", 1000},
      {".5", 0.5},
      // Blanks, tabs and line feeds vanish anywhere, even inside the digits
      // and the exponent; a carriage return does not.
      {"\t1 2\n3 . 5 e 1", 1235},
      {"12\r3", 12},
      {"1 e - 2", 0.01},
      // Exponent letters E and D in either case; an exponent without a digit
      // is not part of the number.
      {"2D2", 200},
      {"2d-2", 0.02},
      {"2E+2", 200},
      {"1e", 1},
      {"1e+", 1},
      {"1ex5", 1},
      {"1.e5", 100000},
      {"5.", 5},
      // Signs.
      {"+7", 7},
      {"+-7", 0},
      {"--7", 0},
      {"-", 0},
      {".", 0},
      {"-.e5", 0},
      // Reading stops at the first character that cannot continue.
      {"12abc", 12},
      {"1.2.3", 1.2},
      {"3e2e2", 300},
      {"0x1A", 0},
      // No words and no other notations: "nan", "inf" and "infinity" in any
      // case hold no number.
      {"inf", 0},
      {"INF", 0},
      {"Inf", 0},
      {"-inf", 0},
      {"+inf", 0},
      {"infinity", 0},
      {"-Infinity", 0},
      {"nan", 0},
      {"NaN", 0},
      {"NAN", 0},
      {"-nan", 0},
      {"+nan", 0},
      {"nan(123)", 0},
      {"1.#INF", 1},  // reading stops at "#"
      {"0x1p3", 0},
      {"1,000", 1},
      {"$5", 0},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(SameBits(c.expected, ParseNumber(c.text))) << "text \"" << c.text << "\"";
  }
}

TEST(ParseNumber, EmbeddedNulStopsReading) {
  EXPECT_EQ(ParseNumber(std::string_view("7\0"
                                         "8",
                                         3)),
            7);
  EXPECT_EQ(ParseNumber(std::string_view("&H1\0"
                                         "2",
                                         4)),
            1);
}

TEST(ParseNumber, RadixTable) {
  struct Case {
    const char* text;
    double expected;
  };
  const Case cases[] = {
      {"&H7C00", 31744},
      {"&HFFFF", -1},
      {"&H8000", -32768},
      {"&H7FFF", 32767},
      {"&h1f", 31},
      {"& H 1 F", 31},
      {"&H0FFFF", 65535},  // five digits: 32-bit
      {"&H1F40A", 128010},
      {"&H7FFFFFFF", 2147483647},
      {"&H80000000", -2147483648.0},
      {"&HFFFFFFFF", -1},
      // More than eight digits, only because of leading zeros: the value,
      // as a 32-bit word.
      {"&H000000010", 16},
      {"&H000007C00", 31744},
      {"&H00000FFFF", 65535},
      {"&H0FFFFFFFF", -1},
      {"&H080000000", -2147483648.0},
      {"&H0000000012345", 0x12345},
      {"&H000000000", 0},
      // A value that does not fit in 32 bits: the first eight digits.
      {"&H123456789", 0x12345678},
      {"&HFFFFFFFF0", -1},
      {"&H100000000", 0x10000000},
      {"&H0123456789", 0x01234567},
      // Digits stop at the first other character.
      {"&H1G", 1},
      {"&HG", 0},
      {"&H", 0},
      {"&H&H12", 0},
      {"&H-5", 0},
      {"-&H5", 0},
      {"&5", 0},
      {"&", 0},
      // Octal: the same digit counts.
      {"&O17", 15},
      {"&o777", 511},
      {"&O8", 0},
      {"&O178", 15},
      {"&O77777777", 16777215},
      {"&O377777777777", 8388607},  // beyond 32 bits: first eight, 37777777
      {"&O000000000017", 15},
      {"&O37777777777", -1},  // 2^32 - 1: fits
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(SameBits(c.expected, ParseNumber(c.text))) << "text \"" << c.text << "\"";
  }
}

// Text beyond the double range reads as the largest double of its sign;
// text too small for even a subnormal reads as a zero of its sign. Nothing
// reads as infinity or NaN.
TEST(ParseNumber, BeyondTheDoubleRange) {
  struct Case {
    const char* text;
    double expected;
  };
  const Case cases[] = {
      {"1e400", DBL_MAX},
      {"-1e400", -DBL_MAX},
      {"+1e400", DBL_MAX},
      {"1E+400", DBL_MAX},
      {"1d400", DBL_MAX},
      {"-1D400", -DBL_MAX},
      {"  - 1 e 400", -DBL_MAX},  // blanks removed first
      {"1e99999999999999999999999", DBL_MAX},
      {"1e999999999999999999999", DBL_MAX},
      {"123456789e303", DBL_MAX},
      {"0.0000001e316", DBL_MAX},
      {"1.8e308", DBL_MAX},
      {"-1.8e308", -DBL_MAX},
      {"179769313486232e294", DBL_MAX},  // NumberText's DBL_MAX, rounded up past it
      {"1.79769313486232E+308", DBL_MAX},
      {"1.7976931348623157e308", DBL_MAX},  // DBL_MAX itself
      {"1.7976931348623158e308", DBL_MAX},  // above it, still rounds to it
      {"1.7976931348623159e308", DBL_MAX},  // beyond the rounding threshold
      {"1e308", 1e308},
      {"1e-400", 0.0},
      {"-1e-400", -0.0},
      {"1e-99999999999999999999999", 0.0},
      {"1e-999999999999999999999", 0.0},
      {"0.000001e-320", 0.0},
      {"1e-323", 9.8813129168249309e-324},                   // twice the least subnormal
      {"4e-320", 3.999955468730732e-320},                    // subnormal, correctly rounded
      {"4.9406564584124654e-324", 4.9406564584124654e-324},  // the least subnormal
      {"2.4703282292062328e-324", 4.9406564584124654e-324},  // above half the least subnormal
      {"2.4703282292062327e-324", 0.0},                      // below it
      {"2.2250738585072014e-308", DBL_MIN},
      {"0e99999999999999999999", 0.0},  // zero stays zero, however large its exponent
      {"0e400", 0.0},
      {"-0e999", -0.0},
      {"-0", -0.0},
      {"-0.000", -0.0},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(SameBits(c.expected, ParseNumber(c.text))) << "text \"" << c.text << "\"";
  }
}

TEST(ParseNumber, VeryLongDigitStrings) {
  // A million digits before the point and an exponent taking them back: the
  // value is correctly rounded, however long the text.
  std::string text = "0." + std::string(400, '0') + "1e401";
  EXPECT_EQ(ParseNumber(text), 1);
  text = std::string(1000000, '1') + "e-999990";
  EXPECT_EQ(ParseNumber(text), std::strtod(text.c_str(), nullptr));
  text = "&H" + std::string(1000000, 'F');
  EXPECT_EQ(ParseNumber(text), -1);
}

// Random texts of the decimal grammar, with blanks thrown in and a tail that
// cannot continue the number, against strtod in the C locale (which this
// test binary never changes) on the same text written plainly.
TEST(ParseNumber, AgreesWithStrtodOnRandomDecimals) {
  std::mt19937_64 rng(20240611);
  auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<std::uint64_t>(n)); };
  const char* kTails[] = {"", ",5", "x", "e", "E+", "d-", ".", "&H1"};
  for (int trial = 0; trial < 200000; ++trial) {
    std::string plain;
    if (pick(3) == 0) plain += pick(2) ? '-' : '+';
    const int whole = pick(4) == 0 ? 0 : 1 + pick(pick(5) == 0 ? 40 : 18);
    for (int i = 0; i < whole; ++i) plain += static_cast<char>('0' + pick(10));
    if (whole == 0 || pick(2)) {
      plain += '.';
      const int fraction = (whole == 0 ? 1 : 0) + pick(pick(5) == 0 ? 40 : 18);
      for (int i = 0; i < fraction; ++i) plain += static_cast<char>('0' + pick(10));
    }
    std::string written = plain;
    if (pick(2)) {
      const char letter = "EeDd"[pick(4)];
      std::string exponent;
      if (pick(2)) exponent += pick(2) ? '-' : '+';
      // Mostly ordinary exponents, some near the ends of the double range.
      const int magnitude = pick(4) == 0 ? 280 + pick(70) : pick(40);
      exponent += std::to_string(magnitude);
      plain += 'e' + exponent;
      written += letter + exponent;
    }
    std::string text;
    for (char c : written) {
      if (pick(8) == 0) text += " \t\n"[pick(3)];
      text += c;
    }
    text += kTails[pick(8)];

    double expected = std::strtod(plain.c_str(), nullptr);
    if (std::isinf(expected)) expected = expected > 0 ? DBL_MAX : -DBL_MAX;
    ASSERT_TRUE(SameBits(expected, ParseNumber(text))) << "text \"" << text << "\"";
  }
}

TEST(ParseNumber, ArbitraryBytesNeverGiveInfinityOrNan) {
  std::mt19937 rng(7);
  const std::string alphabet = "0123456789.+-eEdDhHoO& \t\n\r,xF\"";
  for (int trial = 0; trial < 100000; ++trial) {
    std::string text;
    const int length = static_cast<int>(rng() % 40);
    for (int i = 0; i < length; ++i) {
      text += rng() % 4 == 0 ? static_cast<char>(rng() % 256) : alphabet[rng() % alphabet.size()];
    }
    const double v = ParseNumber(text);
    ASSERT_TRUE(std::isfinite(v)) << "text \"" << text << "\"";
  }
}

TEST(NumberText, Table) {
  struct Case {
    double value;
    const char* expected;
  };
  const Case cases[] = {
      // The documented examples.
      {0.0237, " .0237"},
      {-1.255, "-1.255"},
      {100, " 100"},
      {-1.25533333333333, "-1.25533333333333"},
      {-1.2553333333333333333, "-1.25533333333333"},
      {0, " 0"},
      {-0.0, " 0"},
      {-0.5, "-.5"},
      {1e15, " 1E+15"},
      {-1.5e-7, "-1.5E-07"},
      {42, " 42"},
      {0.0257, " .0257"},
      {-1.253, "-1.253"},
      // Rounding to 15 significant digits, and the switch to exponent form
      // decided on the rounded value.
      {2.0 / 3, " .666666666666667"},
      {123456789012345, " 123456789012345"},
      {999999999999999, " 999999999999999"},
      {999999999999999.9, " 1E+15"},
      {1234567890123456, " 1.23456789012346E+15"},
      {0.0001, " .0001"},
      {0.00012345, " .00012345"},
      {0.00001, " 1E-05"},
      {0.000099999999999999999, " .0001"},
      {1e100, " 1E+100"},
      {-1.5e-300, "-1.5E-300"},
      {5e-324, " 4.94065645841247E-324"},
      {DBL_MAX, " 1.79769313486232E+308"},
      {-DBL_MAX, "-1.79769313486232E+308"},
      {12.5, " 12.5"},
      {0.1 + 0.2, " .3"},
      {1.0 / 1024, " .0009765625"},
      // Not reachable from ParseNumber, but defined.
      {std::numeric_limits<double>::infinity(), " 1.79769313486232E+308"},
      {-std::numeric_limits<double>::infinity(), "-1.79769313486232E+308"},
      {std::numeric_limits<double>::quiet_NaN(), " NaN"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NumberText(c.value), c.expected) << "value " << c.value;
  }
}

// An infinity is written as the text of DBL_MAX, which reads back as
// DBL_MAX; NaN (which ParseNumber never produces) is written " NaN" and
// reads back as 0.
TEST(NumberText, EdgesOfTheRangeReadBack) {
  struct Case {
    double value;
    const char* text;
    double readBack;
  };
  const Case cases[] = {
      {DBL_MAX, " 1.79769313486232E+308", DBL_MAX},
      {-DBL_MAX, "-1.79769313486232E+308", -DBL_MAX},
      {kInfinity, " 1.79769313486232E+308", DBL_MAX},
      {-kInfinity, "-1.79769313486232E+308", -DBL_MAX},
      {kNotANumber, " NaN", 0.0},
      {1e308, " 1E+308", 1e308},
      {DBL_MIN, " 2.2250738585072E-308", 2.2250738585072e-308},
      {4.9406564584124654e-324, " 4.94065645841247E-324", 4.9406564584124654e-324},
      {-0.0, " 0", 0.0},
      {1e154, " 1E+154", 1e154},
  };
  for (const Case& c : cases) {
    const std::string text = NumberText(c.value);
    EXPECT_EQ(text, c.text) << c.value;
    EXPECT_EQ(ParseNumber(text), c.readBack) << text;
  }
}

// The printf "%.15G" form of the magnitude, with the sign and "0." rules
// applied: an independent statement of the same rule.
std::string PrintfReference(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15G", std::fabs(value));
  std::string text = buf;
  if (text.rfind("0.", 0) == 0) text.erase(0, 1);
  text.insert(0, 1, value < 0 ? '-' : ' ');
  return text;
}

TEST(NumberText, MatchesPrintfRuleOnRandomDoubles) {
  std::mt19937_64 rng(99);
  for (int trial = 0; trial < 200000; ++trial) {
    double value;
    const std::uint64_t bits = rng();
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value) || value == 0) continue;
    ASSERT_EQ(NumberText(value), PrintfReference(value)) << "bits " << bits;
  }
  // And on values of ordinary size, where the plain form is used.
  std::uniform_real_distribution<double> mantissa(-10, 10);
  for (int trial = 0; trial < 100000; ++trial) {
    const double value = mantissa(rng) * std::pow(10.0, static_cast<int>(rng() % 24) - 6);
    if (value == 0) continue;
    ASSERT_EQ(NumberText(value), PrintfReference(value)) << "value " << value;
  }
}

TEST(NumberText, ReadsBackExactlyForFifteenDigitValues) {
  const double kFixed[] = {-1.255,  -1.253,   0.0237, 0.0257,          1e15, -1.5e-7,
                           DBL_MAX, -DBL_MAX, 1e-300, 123456789012345, 0.1};
  for (double x : kFixed) EXPECT_TRUE(SameBits(x, ParseNumber(NumberText(x)))) << NumberText(x);

  // Values written with 15 random significant digits and a random exponent
  // are the doubles nearest those decimals; writing them again gives the
  // same 15 digits, which read back as the same double.
  std::mt19937_64 rng(4242);
  for (int trial = 0; trial < 100000; ++trial) {
    std::string decimal = rng() % 2 ? "-" : "";
    decimal += static_cast<char>('1' + rng() % 9);
    decimal += '.';
    for (int i = 0; i < 14; ++i) decimal += static_cast<char>('0' + rng() % 10);
    decimal += 'e';
    decimal += std::to_string(static_cast<int>(rng() % 600) - 300);
    const double x = std::strtod(decimal.c_str(), nullptr);
    ASSERT_TRUE(SameBits(x, ParseNumber(NumberText(x)))) << decimal << " -> " << NumberText(x);
  }
}

}  // namespace
}  // namespace zelvar
