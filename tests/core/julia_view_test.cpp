// The Julia fields of a view: through the settings record and back, the
// view text (and a PNG's view chunk) bit for bit, the damaged "julia" lines,
// and a view of the Mandelbrot set whose text has no Julia line at all.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "canvas/png_file.h"
#include "core/view.h"
#include "core/view_text.h"
#include "support/scratch_dir.h"

namespace zelvar {
namespace {

bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

View JuliaView(double kr, double ki) {
  View v;
  v.palette.words = std::vector<std::uint16_t>(256, 0x1234);
  v.plane = {-1.6, 1.6, -1.2, 1.2};
  v.julia = true;
  v.juliaReal = kr;
  v.juliaImag = ki;
  return v;
}

TEST(JuliaView, TextAndPngReadBackBitForBit) {
  zelvar::testing::ScratchDir dir;
  Canvas tiny;
  ASSERT_TRUE(tiny.Resize(1, 1).ok());
  const double tiny1 = std::nextafter(0.0, 1.0);
  for (const auto& [kr, ki] : {std::pair{-0.8, 0.156}, std::pair{-0.0, 0.0},
                               std::pair{tiny1, -1e300}, std::pair{0.1 + 0.2, -0.7453}}) {
    const View v = JuliaView(kr, ki);
    const std::string text = ViewText(v);
    SCOPED_TRACE(text);
    EXPECT_NE(text.find("\njulia "), std::string::npos);
    View back;
    ASSERT_EQ(ParseViewText(text, "v", &back).message(), "");
    EXPECT_TRUE(back.julia);
    EXPECT_TRUE(SameBits(back.juliaReal, kr));
    EXPECT_TRUE(SameBits(back.juliaImag, ki));
    EXPECT_EQ(back, v);
    ASSERT_EQ(SavePng(tiny, dir / "j.png", text).message(), "");
    View fromPng;
    ASSERT_EQ(LoadView(dir / "j.png", &fromPng).message(), "");
    EXPECT_EQ(fromPng, v);
  }
}

TEST(JuliaView, TheLineFollowsThePowerLine) {
  const std::string text = ViewText(JuliaView(-0.8, 0.156));
  EXPECT_NE(text.find("power 2\njulia -0.80000000000000004,0.156\nmax-repeat 511\n"),
            std::string::npos)
      << text;
}

// A Mandelbrot view's text has no Julia line, whatever K holds: the texts
// (and the PNGs) of every view written before Julia views existed stay the
// same bytes; the default view's full text is checked in view_text_test.
TEST(JuliaView, AMandelbrotViewHasNoJuliaLine) {
  View v = JuliaView(0.25, 0.5);
  v.julia = false;
  const std::string text = ViewText(v);
  EXPECT_EQ(text.find("julia"), std::string::npos) << text;
  View back;
  ASSERT_EQ(ParseViewText(text, "v", &back).message(), "");
  EXPECT_FALSE(back.julia);
  // K does not matter when the view is not of a Julia set.
  EXPECT_EQ(back, v);
}

TEST(JuliaView, DamagedLinesAreNamed) {
  const std::string good = ViewText(JuliaView(-0.8, 0.156));
  const std::string line = "julia -0.80000000000000004,0.156\n";
  const std::size_t at = good.find(line);
  ASSERT_NE(at, std::string::npos);
  auto with = [&](const std::string& replacement) {
    return good.substr(0, at) + replacement + good.substr(at + line.size());
  };
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {with("julia 1\n"), "v: damaged view (line 5: julia: "},
      {with("julia 1,x\n"), "v: damaged view (line 5: julia: "},
      {with("julia nan,0\n"), "v: damaged view (line 5: julia: "},
      {with("julia\n"), "v: damaged view (line 5: julia: "},
      {with(line + line), "v: damaged view (line 6: julia given twice)"},
  };
  for (const Case& c : cases) {
    View view = JuliaView(1, 2);
    const std::string message = ParseViewText(c.text, "v", &view).message();
    EXPECT_EQ(message.substr(0, c.message.size()), c.message) << c.text;
    EXPECT_TRUE(SameBits(view.juliaReal, 1)) << "a damaged view changes nothing";
  }
}

TEST(JuliaView, SettingsCarryK) {
  const View v = JuliaView(-0.123, 0.745);
  const RenderSettings s = SettingsOf(v);
  EXPECT_TRUE(s.julia);
  EXPECT_EQ(s.juliaReal, -0.123);
  EXPECT_EQ(s.juliaImag, 0.745);
  EXPECT_EQ(ViewOf(s, v.palette.words), v);
  View other = v;
  other.juliaImag = std::nextafter(0.745, 1.0);
  EXPECT_FALSE(other == v);
  other = v;
  other.julia = false;
  EXPECT_FALSE(other == v);
  std::ostringstream out;
  out << v;
  EXPECT_NE(out.str().find(", julia -0.123,0.745}"), std::string::npos) << out.str();
}

}  // namespace
}  // namespace zelvar
