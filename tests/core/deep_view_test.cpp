// Views past double: edges kept as their texts where a double cannot hold
// them, the choice of arithmetic on both sides of its threshold, and the
// view text and PNG round trips of such views.
#include "core/deep_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/view_text.h"

namespace zelvar {
namespace {

// More digits than a double holds; it rounds to -1.7598171308048478, as the edge-pair test checks.
constexpr const char* kLongReal = "-1.7598171308048478136108250105617982382439999999999999999998";

// Sets only the double plane and the size; every other field keeps View's default.
View PlaneView4(double rs, double re, double is, double ie, int width, int height) {
  View view;
  view.plane = {rs, re, is, ie};
  view.width = width;
  view.height = height;
  return view;
}

TEST(DeepArithmetic, AutoSwitchesBelowTwoToTheMinus42OfTheLargestEdge) {
  // Worked numbers: with 100 pixels over 100 * step, the real step per pixel is 2^-43, which is
  // 2^-42 of 0.5, the larger edge magnitude. Exactly at that step a view stays double; halving
  // either the real or the imaginary step switches it to deep.
  const double step = std::ldexp(1.0, -43);  // 2^-42 of the largest edge, 0.5
  const struct {
    const char* what;
    View view;
    bool deep;
  } cases[] = {
      {"the default view", View{}, false},
      {"steps exactly at the threshold",
       PlaneView4(-0.5, -0.5 + 100 * step, -0.25, -0.25 + 75 * step, 100, 75), false},
      {"real step half the threshold",
       PlaneView4(-0.5, -0.5 + 50 * step, -0.25, -0.25 + 75 * step, 100, 75), true},
      {"imaginary step half the threshold",
       PlaneView4(-0.5, -0.5 + 100 * step, -0.25, -0.25 + 37.5 * step, 100, 75), true},
      {"a mirrored view at the threshold",
       PlaneView4(-0.5 + 100 * step, -0.5, -0.25 + 75 * step, -0.25, 100, 75), false},
      {"the whole set", PlaneView4(-2.5, 1.5, -1.5, 1.5, 1024, 768), false},
      {"a zero-width double view (unusable, left to the double scan)",
       PlaneView4(0.5, 0.5, 0.1, 0.2, 10, 10), false},
  };
  for (const auto& c : cases) EXPECT_EQ(UsesDeepArithmetic(c.view), c.deep) << c.what;

  // An explicit arithmetic setting overrides auto both ways. Forcing deep on the default view
  // turns deep on, and forcing double on a view below the threshold turns it off.
  View forced = cases[0].view;
  forced.arithmetic = Arithmetic::kDeep;
  EXPECT_TRUE(UsesDeepArithmetic(forced));
  View deep = cases[2].view;
  deep.arithmetic = Arithmetic::kDouble;
  EXPECT_FALSE(UsesDeepArithmetic(deep));
}

TEST(DeepArithmetic, EdgesADoubleCannotHoldAreKeptAsGiven) {
  View view;
  double a = 0, b = 0;
  std::string aText, bText;
  // A false result means no error: the long text is accepted, its nearest double is stored, and
  // the text itself is kept.
  ASSERT_FALSE(
      ReadEdgePair(std::string(kLongReal) + ",-1.7598171308048478", &a, &b, &aText, &bText));
  EXPECT_EQ(aText, kLongReal);
  EXPECT_EQ(a, -1.7598171308048478);
  // Empty texts for the imaginary edges leave them to the view's doubles.
  SetEdgeTexts(&view, {aText, bText, "", ""});
  EXPECT_EQ(view.precise.realStart, kLongReal);
  EXPECT_EQ(view.precise.realEnd, "-1.7598171308048478");
  // The edge not given is the view's double, written exactly.
  EXPECT_EQ(view.precise.imagStart, ExactDecimal(0.0237));
  // The double plane still holds the rounded value beside the kept text.
  EXPECT_EQ(view.plane.realStart, -1.7598171308048478);
  EXPECT_TRUE(UsesDeepArithmetic(view));  // both real edges round to one double

  // Texts of at most 17 digits are the doubles nearest them, as always.
  View shallow;
  // Neither text needs more than a double, so no precise texts are kept.
  SetEdgeTexts(&shallow, {"-1.255", "-1.2549999999999999", "", ""});
  EXPECT_TRUE(shallow.precise.empty());
  EXPECT_EQ(shallow.plane.realEnd, -1.2549999999999999);

  // Values below the double range are kept; beyond it they are refused.
  EXPECT_TRUE(NeedsPreciseEdge("1e-400"));
  // Zero with trailing zeros is a double exactly, so it needs no text.
  EXPECT_FALSE(NeedsPreciseEdge("0.000"));
  // On failure the result points to the message, here for a value past the largest double.
  EXPECT_EQ(*ReadEdgePair("1e400,2", &a, &b, &aText, &bText),
            "'1e400' is out of the range of a double");
  EXPECT_EQ(*ReadEdgePair("1,2x", &a, &b, &aText, &bText), "'2x' is not a number");
}

TEST(DeepArithmetic, ExactDecimalIsTheDoublesValue) {
  // ExactDecimal writes every digit of the double's exact binary value, in scientific form when
  // there is a fraction: 0.5 gives 5e-1 and 0.1 its full 55-digit expansion.
  EXPECT_EQ(ExactDecimal(0.5), "5e-1");
  EXPECT_EQ(ExactDecimal(-2.0), "-2");
  EXPECT_EQ(ExactDecimal(0.1), "1.000000000000000055511151231257827021181583404541015625e-1");
  EXPECT_EQ(ExactDecimal(0.0), "0");
}

TEST(DeepArithmetic, PreciseViewsGoThroughTheViewText) {
  View view;
  SetEdgeTexts(&view, {kLongReal, "-1.759817130804847813610825010561798238243999999999999999999",
                       "-1e-400", "3.5e-401"});
  view.arithmetic = Arithmetic::kDeep;
  view.palette.mono = true;
  // Forcing deep makes the view text carry an arithmetic line next to the edge texts.
  const std::string text = ViewText(view);
  EXPECT_NE(text.find(std::string("\nreal ") + kLongReal + ","), std::string::npos) << text;
  EXPECT_NE(text.find("\nimag -1e-400,3.5e-401\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\narithmetic deep\n"), std::string::npos) << text;
  View again;
  // "v" is the name that error messages are prefixed with.
  ASSERT_TRUE(ParseViewText(text, "v", &again).ok());
  // The round trip must be exact both ways: the parsed view equals the original, and writing it
  // again gives the same text.
  EXPECT_EQ(again, view);
  EXPECT_EQ(ViewText(again), text);

  // A view of doubles writes no texts and no arithmetic line.
  View plain;
  plain.palette.mono = true;
  const std::string plainText = ViewText(plain);
  // These are the default view's real edges, written as doubles.
  EXPECT_NE(plainText.find("\nreal -1.2549999999999999,-1.2529999999999999\n"), std::string::npos)
      << plainText;
  EXPECT_EQ(plainText.find("arithmetic"), std::string::npos);
}

TEST(DeepArithmetic, DamagedEdgesAndArithmeticLinesAreNamed) {
  View plain;
  plain.palette.mono = true;
  const std::string good = ViewText(plain);
  const struct {
    std::string from, to, message;
  } cases[] = {
      {"\nmono yes\n", "\nmono yes\narithmetic fast\n",
       "v: damaged view (line 9: arithmetic: must be double, deep or auto, got 'fast')"},
      {"\nmono yes\n", "\nmono yes\narithmetic deep\narithmetic deep\n",
       "v: damaged view (line 10: arithmetic given twice)"},
      {"\nreal -1.2549999999999999,", "\nreal 1e-100001,",
       "v: damaged view (line 2: real: '1e-100001' is not a number)"},
  };
  for (const auto& c : cases) {
    std::string text = good;
    const std::size_t at = text.find(c.from);
    // If the text to replace is missing, the case fails here rather than parsing unedited text.
    ASSERT_NE(at, std::string::npos) << c.from;
    text.replace(at, c.from.size(), c.to);
    View view;
    const Status s = ParseViewText(text, "v", &view);
    // The status must be of the damaged kind and carry exactly the expected message.
    EXPECT_TRUE(s.IsDamaged()) << c.to;
    EXPECT_EQ(s.message(), c.message);
  }
}

}  // namespace
}  // namespace zelvar
