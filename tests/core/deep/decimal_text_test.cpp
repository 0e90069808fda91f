// Decimal texts of any length: what is accepted, how many digits matter,
// and that a value written with DecimalOf reads back to itself.
#include "core/deep/decimal_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/deep/mp_real.h"

namespace zelvar {
namespace {

TEST(DecimalText, AcceptsPlainDecimalsOnly) {
  const struct {
    std::string text;
    bool accepted;
  } cases[] = {
      {"0", true},         {"-1.255", true},   {"+.5", true},    {"5.", true},    {"1e-1000", true},
      {"-2.5E+3", true},   {"", false},        {".", false},     {"-", false},    {"1e", false},
      {"1e+", false},      {" 1", false},      {"1 ", false},    {"0x10", false}, {"nan", false},
      {"inf", false},      {"1.2.3", false},   {"1e5.5", false}, {"1,5", false},  {"--1", false},
      {"1e100001", false}, {"1e100000", true},
  };
  for (const auto& c : cases) EXPECT_EQ(IsDecimalText(c.text), c.accepted) << c.text;
  EXPECT_TRUE(IsDecimalText(std::string(kMaxDecimalLength, '7')));
  EXPECT_FALSE(IsDecimalText(std::string(kMaxDecimalLength + 1, '7')));
}

TEST(DecimalText, CountsSignificantDigits) {
  const struct {
    const char* text;
    std::size_t digits;
  } cases[] = {{"0", 0},
               {"-0.000", 0},
               {"1", 1},
               {"-0.0012300e5", 3},
               {"120.5", 4},
               {"100", 1},
               {"1.5", 2},
               {"-1.2549999999999999", 17},
               {"12345678901234567890", 19}};
  for (const auto& c : cases) EXPECT_EQ(SignificantDigits(c.text), c.digits) << c.text;
}

TEST(DecimalText, CanonicalFormDropsThePlusAndLowersTheE) {
  EXPECT_EQ(CanonicalDecimal("+1.5E-7"), "1.5e-7");
  EXPECT_EQ(CanonicalDecimal("-2e3"), "-2e3");
}

TEST(DecimalText, WrittenValuesReadBackToThemselves) {
  for (const char* text : {"-1.7598171308048478136108250105617982382439999999999999999998",
                           "3.25e-1000", "-0.01259331079974986538374663184326485845034", "1"}) {
    MpReal value(4000);
    ASSERT_TRUE(SetDecimal(value, text));
    // Enough digits for 4000 bits: reading back at that precision gives the
    // same value.
    const std::string written = DecimalOf(value, 1300);
    MpReal again(4000);
    ASSERT_TRUE(SetDecimal(again, written)) << written;
    EXPECT_EQ(mpfr_cmp(value.get(), again.get()), 0) << text << " -> " << written;
  }
  MpReal zero(64);
  EXPECT_EQ(DecimalOf(zero, 10), "0");
  MpReal tiny(64);
  ASSERT_TRUE(SetDecimal(tiny, "-2.5e-700"));
  EXPECT_EQ(DecimalOf(tiny, 10), "-2.5e-700");
}

// The nearest double is rounded once, as strtod rounds. Among the subnormals
// a 53-bit reading rounded again to fewer bits can land one step off
// (-99999e-313 did).
TEST(DecimalText, NearestDoubleRoundsOnceLikeStrtod) {
  const mpfr_exp_t emin = mpfr_get_emin(), emax = mpfr_get_emax();
  for (const char* text :
       {"-99999e-313", "1e-320", "2.4703282292062328e-324", "2.4703282292062327e-324",
        "4.9406564584124654e-324", "2.2250738585072011e-308", "2.2250738585072014e-308",
        "1.7976931348623157e308", "0.1", "-1.759817130804847813610825010561798238244"}) {
    double value = 0;
    ASSERT_TRUE(NearestDoubleOf(text, &value)) << text;
    const double expected = std::strtod(text, nullptr);
    EXPECT_EQ(value, expected) << text;
    EXPECT_EQ(std::signbit(value), std::signbit(expected)) << text;
  }
  double value = 0;
  ASSERT_TRUE(NearestDoubleOf("1.8e308", &value));
  EXPECT_EQ(value, HUGE_VAL);
  ASSERT_TRUE(NearestDoubleOf("-1e-400", &value));
  EXPECT_TRUE(value == 0 && std::signbit(value));
  EXPECT_FALSE(NearestDoubleOf("1e", &value));
  // The thread's MPFR exponent range is left as it was.
  EXPECT_EQ(mpfr_get_emin(), emin);
  EXPECT_EQ(mpfr_get_emax(), emax);
}

}  // namespace
}  // namespace zelvar
