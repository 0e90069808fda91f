#include "core/settings.h"

#include <gtest/gtest.h>

#include "core/number_text.h"

namespace zelvar {
namespace {

void ExpectDefaults(const RenderSettings& s) {
  EXPECT_EQ(s.MaxRepeat, 511);
  EXPECT_EQ(s.Jyou, 2);
  EXPECT_EQ(s.Res, -1.255);
  EXPECT_EQ(s.Ree, -1.253);
  EXPECT_EQ(s.Ims, 0.0237);
  EXPECT_EQ(s.Ime, 0.0257);
  EXPECT_EQ(s.ColorDataFile, "COLOR.DAT");
  EXPECT_EQ(s.ScreenWidth, 1024);
  EXPECT_EQ(s.ScreenHeight, 768);
  EXPECT_EQ(s.bcr, 0);
  EXPECT_EQ(s.bcg, 0);
  EXPECT_EQ(s.bcb, 0);
  EXPECT_EQ(s.Mono, 0);
}

TEST(RenderSettings, SetDefaultsRestoresEveryField) {
  RenderSettings s;
  ExpectDefaults(s);
  s.MaxRepeat = 255;
  s.Jyou = 6;
  s.Res = 1;
  s.Ree = 2;
  s.Ims = 3;
  s.Ime = 4;
  s.ColorDataFile = "other.dat";
  s.ScreenWidth = 640;
  s.ScreenHeight = 480;
  s.bcr = 9;
  s.bcg = 8;
  s.bcb = 7;
  s.Mono = 1;
  SetDefaults(s);
  ExpectDefaults(s);
}

TEST(RenderSettings, DefaultCoordinatesAreTheDoublesOfTheirTexts) {
  // The dialog shows NumberText of the defaults and reads them back with
  // ParseNumber; the defaults must survive that unchanged.
  const RenderSettings s;
  EXPECT_EQ(NumberText(s.Res), "-1.255");
  EXPECT_EQ(NumberText(s.Ree), "-1.253");
  EXPECT_EQ(NumberText(s.Ims), " .0237");
  EXPECT_EQ(NumberText(s.Ime), " .0257");
  for (double v : {s.Res, s.Ree, s.Ims, s.Ime}) EXPECT_EQ(ParseNumber(NumberText(v)), v);
}

TEST(RenderSettings, EffectiveBackground) {
  struct Case {
    double r, g, b;
    int mono;
    PackedColor expected;
  };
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
    s.bcr = c.r;
    s.bcg = c.g;
    s.bcb = c.b;
    s.Mono = static_cast<std::int16_t>(c.mono);
    EXPECT_EQ(EffectiveBackground(s), c.expected)
        << c.r << "," << c.g << "," << c.b << " Mono " << c.mono;
  }
}

}  // namespace
}  // namespace zelvar
