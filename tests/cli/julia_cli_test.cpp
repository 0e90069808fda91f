// --julia on the command line: parsing and its errors, the picture it
// renders against the test's own Julia reference, and the Julia view kept
// in the PNG for --from, --save-view and zoom sequences (with --julia given
// over a stored view).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas/png_file.h"
#include "cli/options.h"
#include "cli_test_support.h"
#include "core/color_table.h"
#include "support/bmp_reader.h"
#include "support/julia_reference.h"

namespace zelvar::testing {
namespace {

using Args = std::vector<std::string>;
using cli::ParseCommandLine;
using cli::ParseResult;

// Returns a copy of `a` with `more` appended; `a` is taken by value, so a base list such as `view`
// can be extended for each run without being changed.
Args With(Args a, const Args& more) {
  a.insert(a.end(), more.begin(), more.end());
  return a;
}

// Covers four things: parsing K, the flag that records --julia was given, the help line, and how
// ApplyGiven uses that flag over a stored view.
TEST(JuliaOption, ReadsKAndMarksItGiven) {
  const ParseResult r = ParseCommandLine({"--julia", "-0.8,0.156", "-o", "x.png"});
  ASSERT_EQ(r.action, ParseResult::Action::kRender) << r.text;
  EXPECT_TRUE(r.options.settings.julia);
  EXPECT_EQ(r.options.settings.juliaReal, -0.8);
  EXPECT_EQ(r.options.settings.juliaImag, 0.156);
  EXPECT_TRUE(r.options.given.julia);
  // Without --julia, both the setting and the given flag stay false; the `kept` check below relies
  // on this.
  const ParseResult plain = ParseCommandLine({"-o", "x.png"});
  EXPECT_FALSE(plain.options.settings.julia);
  EXPECT_FALSE(plain.options.given.julia);
  EXPECT_NE(cli::HelpText().find("--julia RE,IM"), std::string::npos);

  // Given over a stored view, K replaces the stored one; not given, the
  // stored view keeps its own.
  View stored;
  stored.julia = true;
  // K's real part is set to 0.25, unlike the parsed -0.8, so the comparison after ApplyGiven shows
  // which value won.
  stored.juliaReal = 0.25;
  View over = stored;
  // `over` starts with 0.25 and must end with the parsed -0.8, since given.julia is set.
  cli::ApplyGiven(r.options.settings, r.options.given, &over);
  EXPECT_TRUE(over.julia);
  EXPECT_EQ(over.juliaReal, -0.8);
  View kept = stored;
  cli::ApplyGiven(plain.options.settings, plain.options.given, &kept);
  // The whole view is compared, so no field at all may change when nothing was given.
  EXPECT_EQ(kept, stored);
}

TEST(JuliaOption, ErrorsNameTheOption) {
  // Each case pairs an argument list with the expected start of the error's first line, after the
  // "zelvar-render: " prefix. The last case ends on --julia with no value, so only "--julia: " is
  // checked.
  const std::pair<Args, std::string> cases[] = {
      {{"--julia", "1", "-o", "x.png"}, "--julia: expected two numbers A,B, got '1'"},
      {{"--julia", "a,0", "-o", "x.png"}, "--julia: 'a' is not a number"},
      {{"--julia", "0,inf", "-o", "x.png"}, "--julia: 'inf' is not a number"},
      {{"--julia", "1,2,3", "-o", "x.png"}, "--julia: expected two numbers A,B, got '1,2,3'"},
      {{"-o", "x.png", "--julia"}, "--julia: "},
  };
  for (const auto& [args, message] : cases) {
    const ParseResult r = ParseCommandLine(args);
    EXPECT_EQ(r.action, ParseResult::Action::kError);
    EXPECT_EQ(r.exitCode, cli::kExitUsage);
    // Only the first line is checked, and only its first expected.size() characters, so text after
    // the message is allowed.
    const std::string first = r.text.substr(0, r.text.find('\n'));
    const std::string expected = std::string("zelvar-render: ") + message;
    EXPECT_EQ(first.substr(0, expected.size()), expected) << r.text;
  }
}

// One Julia picture, as command-line arguments and as the same values in numbers for the
// reference: power n, real edges re0 to re1, imaginary edges im0 to im1, and K = kr + ki·i.
struct JuliaCase {
  Args args;
  int n;
  double re0, re1, im0, im1, kr, ki;
};

// The powers are 2, 3, 4 and 6, and the first case gives no --power yet expects 2. Cases two and
// three give one edge pair high to low, and the reference gets the edges in that same order.
const JuliaCase kCases[] = {
    {{"--julia", "-0.8,0.156", "--real", "-1.6,1.6", "--imag", "-1.2,1.2"},
     2,
     -1.6,
     1.6,
     -1.2,
     1.2,
     -0.8,
     0.156},
    {{"--julia", "-0.1,0.65", "--power", "3", "--real", "1.4,-1.4", "--imag", "-1.4,1.4"},
     3,
     1.4,
     -1.4,
     -1.4,
     1.4,
     -0.1,
     0.65},
    {{"--julia", "0.48,0.53", "--power", "4", "--real", "-1.3,1.3", "--imag", "1.3,-1.3"},
     4,
     -1.3,
     1.3,
     1.3,
     -1.3,
     0.48,
     0.53},
    {{"--julia", "0.76,-0.3", "--power", "6", "--real", "-1.2,1.2", "--imag", "-1.2,1.2"},
     6,
     -1.2,
     1.2,
     -1.2,
     1.2,
     0.76,
     -0.3},
};

// The picture of --julia is the one the reference's counts paint; the PNG's
// view renders the same PNG and BMP again, also through a view file, and
// --julia given with --from replaces K.
TEST(JuliaRender, PictureIsTheReferencesAndTheStoredViewRendersItAgain) {
  ScratchDir dir;
  const int width = 40;
  const int height = 30;
  for (const JuliaCase& c : kCases) {
    SCOPED_TRACE(c.args[1] + " n=" + std::to_string(c.n));
    // The 40x30 size matches width and height, and background 9,0,0 matches s.backgroundRed below,
    // so the expected background colour agrees with the rendered one.
    const Args view = With(c.args, {"--size", "40x30", "--mono", "--background", "9,0,0"});
    ProcessResult r = RunRenderBinary(dir.path(), With(view, {"-o", "a.png"}));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = RunRenderBinary(dir.path(), With(view, {"-o", "a.bmp"}));
    ASSERT_EQ(r.exitCode, 0) << r.err;

    // These are the settings the command line implies. 511 serves as both the colour table's
    // repeat limit and the reference's iteration limit.
    RenderSettings s;
    s.mono = true;
    s.backgroundRed = 9;
    s.maxRepeat = 511;
    ColorTable table{};
    ASSERT_TRUE(BuildColorTable(s, table).ok());
    const std::vector<int> counts =
        JuliaReferencePicture(c.n, c.re0, c.re1, c.im0, c.im1, width, height, c.kr, c.ki, 511);
    BmpImage image;
    std::string error;
    ASSERT_TRUE(ReadBmp(dir / "a.bmp", &image, &error)) << error;
    int differ = 0;
    for (int x = 0; x < width; ++x) {
      for (int y = 0; y < height; ++y) {
        // Counts are stored column by column; for example, x = 2 and y = 5 gives index 2·30 + 5 =
        // 65.
        const int count = counts[static_cast<std::size_t>(x) * height + y];
        std::optional<PackedColor> color;
        // A point that never escapes leaves `color` empty, so its pixel must equal the effective
        // background.
        if (count != kJuliaNoEscape) color = ColorOfCount(table, 511, count);
        differ += image.at(x, y) != color.value_or(EffectiveBackground(s));
      }
    }
    EXPECT_EQ(differ, 0);

    std::string stored;
    ASSERT_TRUE(ReadPngViewTextFile(dir / "a.png", &stored).ok());
    EXPECT_NE(stored.find("\njulia "), std::string::npos) << stored;
    // The PNG's stored view must render the same PNG bytes, save as a view file equal to that
    // stored text, and render the BMP again from that file.
    r = RunRenderBinary(dir.path(), {"--from", "a.png", "-o", "b.png"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(ReadBytes(dir / "b.png") == ReadBytes(dir / "a.png"));
    r = RunRenderBinary(dir.path(), {"--from", "a.png", "--save-view", "a.view"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadBytes(dir / "a.view"), stored);
    r = RunRenderBinary(dir.path(), {"--from", "a.view", "-o", "c.bmp"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(ReadBytes(dir / "c.bmp") == ReadBytes(dir / "a.bmp"));

    // --julia over the stored view: the picture of the new K.
    r = RunRenderBinary(dir.path(), {"--from", "a.png", "--julia", "0.3,0.5", "-o", "d.bmp"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Args direct = view;  // the same picture without --from
    // The argument at index 1 is the value after "--julia", because every case begins with it;
    // replacing it gives the same view with the new K.
    direct[1] = "0.3,0.5";
    r = RunRenderBinary(dir.path(), With(direct, {"-o", "e.bmp"}));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(ReadBytes(dir / "d.bmp") == ReadBytes(dir / "e.bmp"));
    // This shows that the new K really changes the picture, so the equality above is not trivial.
    EXPECT_FALSE(ReadBytes(dir / "d.bmp") == ReadBytes(dir / "a.bmp"));
    // The scratch directory is shared by all cases, so each case's files are removed before the
    // next case runs.
    for (const char* f : {"a.png", "a.bmp", "b.png", "c.bmp", "d.bmp", "e.bmp", "a.view"}) {
      std::remove((dir / f).c_str());
    }
  }
}

// A zoom sequence of a Julia set: every frame is the Julia picture of its
// view, and --resume keeps the frames that are complete.
TEST(JuliaRender, ZoomSequenceFramesAreJuliaPictures) {
  ScratchDir dir;
  // Three 32x24 frames, each zooming by half towards 0.3,0.1.
  const Args sequence = {"--julia",  "-0.8,0.156", "--real", "-1.6,1.6",      "--imag",
                         "-1.2,1.2", "--size",     "32x24",  "--mono",        "--zoom-to",
                         "0.3,0.1",  "--frames",   "3",      "--zoom-factor", "0.5"};
  ProcessResult r = RunRenderBinary(dir.path(), With(sequence, {"-o", "f%d.png"}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (const char* frame : {"f0.png", "f1.png", "f2.png"}) {
    std::string stored;
    ASSERT_TRUE(ReadPngViewTextFile(dir / frame, &stored).ok()) << frame;
    // Each frame keeps K, with -0.8 written as the 17 significant digits of the nearest double.
    EXPECT_NE(stored.find("\njulia -0.80000000000000004,0.156\n"), std::string::npos) << stored;
    WriteBytes(dir / "v.view", stored);
    r = RunRenderBinary(dir.path(), {"--from", "v.view", "-o", "again.png"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(ReadBytes(dir / "again.png") == ReadBytes(dir / frame)) << frame;
  }
  // A copy of f1's bytes is kept so the check below can show that --resume left this complete
  // frame untouched.
  const std::string first = ReadBytes(dir / "f1.png");
  r = RunRenderBinary(dir.path(), With(sequence, {"--resume", "-o", "f%d.png"}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(ReadBytes(dir / "f1.png") == first);
}

}  // namespace
}  // namespace zelvar::testing
