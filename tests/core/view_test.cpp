// The view value: the settings record and back, equality bit for bit, and
// its printed form for failure messages.
#include "core/view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace zelvar {
namespace {

RenderSettings Unusual() {
  RenderSettings s;
  s.realStart = -0.0;
  s.realEnd = std::nextafter(0.0, 1.0);
  s.imagStart = 1e300;
  s.imagEnd = -1e300;
  s.exponent = 6;
  s.maxRepeat = 1;
  s.width = 1;
  s.height = 32768;
  s.colorFile = "odd name.dat";
  s.mono = true;
  s.backgroundRed = 255;
  s.backgroundGreen = 1;
  s.backgroundBlue = 2;
  return s;
}

TEST(View, SettingsAndBackKeepEveryField) {
  for (const RenderSettings& s : {RenderSettings(), Unusual()}) {
    EXPECT_EQ(SettingsOf(ViewOf(s)), s);
    const View v = ViewOf(s, {1, 2, 3});
    EXPECT_EQ(ViewOf(SettingsOf(v), v.palette.words), v);
  }
  // The defaults agree: a default view is the window's default settings.
  EXPECT_EQ(SettingsOf(View()), RenderSettings());
}

TEST(View, EqualityIsBitForBitOnThePlane) {
  View a;
  View b;
  EXPECT_EQ(a, b);
  a.plane.imagStart = 0.0;
  b.plane.imagStart = -0.0;
  EXPECT_FALSE(a == b) << "a different zero is a different view";
  b = a;
  b.palette.words = {7};
  EXPECT_FALSE(a == b);
  b = a;
  b.palette.backgroundBlue = 1;
  EXPECT_FALSE(a == b);
}

TEST(View, PrintsEveryField) {
  std::ostringstream out;
  out << ViewOf(Unusual());
  EXPECT_EQ(
      out.str(),
      "{real -0..4.9406564584124654e-324, imag 1.0000000000000001e+300..-1.0000000000000001e+300, "
      "n 6, max 1, 1x32768, "
      "{B/W, background 255,1,2}}");
}

}  // namespace
}  // namespace zelvar
