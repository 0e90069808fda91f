/*
 * Checks the render settings' default values, that SetDefaults brings every field of a changed
 * settings object back to them, that the default coordinates survive NumberText and ParseNumber
 * unchanged, and how EffectiveBackground packs the background colour. ExpectDefaults holds both a
 * fresh object and a reset one to the same values.
 */
#include "core/settings.h"

#include <gtest/gtest.h>

#include "core/number_text.h"

namespace zelvar {
namespace {

void ExpectDefaults(const RenderSettings& s) {
  EXPECT_EQ(s.maxRepeat, 511);
  EXPECT_EQ(s.exponent, 2);
  EXPECT_EQ(s.realStart, -1.255);
  EXPECT_EQ(s.realEnd, -1.253);
  EXPECT_EQ(s.imagStart, 0.0237);
  EXPECT_EQ(s.imagEnd, 0.0257);
  EXPECT_EQ(s.colorFile, "COLOR.DAT");
  EXPECT_EQ(s.width, 1024);
  EXPECT_EQ(s.height, 768);
  EXPECT_EQ(s.backgroundRed, 0);
  EXPECT_EQ(s.backgroundGreen, 0);
  EXPECT_EQ(s.backgroundBlue, 0);
  EXPECT_FALSE(s.mono);
}

TEST(RenderSettings, SetDefaultsRestoresEveryField) {
  RenderSettings s;
  ExpectDefaults(s);
  s.maxRepeat = 255;
  s.exponent = 6;
  s.realStart = 1;
  s.realEnd = 2;
  s.imagStart = 3;
  s.imagEnd = 4;
  s.colorFile = "other.dat";
  s.width = 640;
  s.height = 480;
  s.backgroundRed = 9;
  s.backgroundGreen = 8;
  s.backgroundBlue = 7;
  s.mono = true;
  // This inequality proves the changes took, so the equality after SetDefaults shows a real reset.
  EXPECT_NE(s, RenderSettings{});
  SetDefaults(s);
  ExpectDefaults(s);
  // Every field, also one added later.
  EXPECT_EQ(s, RenderSettings{});
}

TEST(RenderSettings, DefaultCoordinatesAreTheDoublesOfTheirTexts) {
  // The dialog shows NumberText of the defaults and reads them back with
  // ParseNumber; the defaults must survive that unchanged.
  const RenderSettings s;
  EXPECT_EQ(NumberText(s.realStart), "-1.255");
  EXPECT_EQ(NumberText(s.realEnd), "-1.253");
  // For these values NumberText writes a leading space and no zero before the point.
  EXPECT_EQ(NumberText(s.imagStart), " .0237");
  EXPECT_EQ(NumberText(s.imagEnd), " .0257");
  for (double v : {s.realStart, s.realEnd, s.imagStart, s.imagEnd})
    EXPECT_EQ(ParseNumber(NumberText(v)), v);
}

TEST(RenderSettings, EffectiveBackground) {
  struct Case {
    double r, g, b;
    int mono;
    PackedColor expected;
  };
  // Red sits in the low byte, green is times 256 and blue times 65536; with mono set, red fills
  // all three channels, so red 7 gives 0x070707 whatever green and blue hold.
  const Case cases[] = {
      {100, 20, 30, 0, 100 + 256 * 20 + 65536 * 30},
      {100, 20, 30, 1, 100 + 256 * 100 + 65536 * 100},
      {0, 0, 0, 0, 0},
      {255, 255, 255, 0, 0xFFFFFF},
      {0, 255, 255, 1, 0},
      {7, 0, 0, 1, 0x070707},
      {7, 1, 2, -1, 0x070707},  // any value but 0 means black-and-white
  };
  for (const Case& c : cases) {
    RenderSettings s;
    s.backgroundRed = c.r;
    s.backgroundGreen = c.g;
    s.backgroundBlue = c.b;
    s.mono = static_cast<std::int16_t>(c.mono);
    EXPECT_EQ(EffectiveBackground(s), c.expected)
        << c.r << "," << c.g << "," << c.b << " mono " << c.mono;
  }
}

}  // namespace
}  // namespace zelvar
