// zelvar-render past double, run as a user runs it: long edges kept through
// the PNG and --from, the arithmetic option, BMP and PNG alike, and a deep
// zoom sequence that gives the same files however its frames are split.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_test_support.h"
#include "core/deep_view.h"
#include "core/view_text.h"
#include "support/deep_frames.h"
#include "support/scratch_dir.h"

namespace zelvar {
namespace {

using testing::ProcessResult;
using testing::ReadBytes;
using testing::RunRenderBinary;
using testing::ScratchDir;
using Args = std::vector<std::string>;

// KF2+'s first benchmark location at 32 x 24 pixels.
Args KfArgs() {
  const auto e =
      testing::EdgesAround("-1.759817130804847813610825010561798238244",
                           "-0.01259331079974986538374663184326485845034", "4e-14", 32, 24, 60);
  return {"--real", e[0] + "," + e[1], "--imag", e[2] + "," + e[3], "--size",
          "32x24",  "--max-repeat",    "4036",   "--mono",          "-q"};
}

Args With(Args a, const Args& more) {
  a.insert(a.end(), more.begin(), more.end());
  return a;
}

TEST(DeepRender, LongEdgesGoThroughThePngAndFrom) {
  ScratchDir dir;
  ASSERT_EQ(RunRenderBinary(dir.path(), With(KfArgs(), {"-o", "deep.png", "--save-view", "v.txt"}))
                .exitCode,
            0);
  View stored;
  ASSERT_TRUE(LoadView(dir / "deep.png", &stored).ok());
  const Args args = KfArgs();
  EXPECT_EQ(stored.precise.realStart + "," + stored.precise.realEnd, args[1]);
  EXPECT_EQ(stored.precise.imagStart + "," + stored.precise.imagEnd, args[3]);
  EXPECT_TRUE(UsesDeepArithmetic(stored));
  View saved;
  ASSERT_TRUE(LoadView(dir / "v.txt", &saved).ok());
  EXPECT_EQ(saved, stored);

  // The picture again from the PNG, from the view file, and with the plain
  // kernel's brute force: the same bytes.
  for (const Args& again :
       {Args{"--from", "deep.png", "-q", "-o", "again.png"},
        Args{"--from", "v.txt", "-q", "-o", "again.png"},
        Args{"--from", "deep.png", "-q", "--kernel", "plain", "-o", "again.png"},
        Args{"--from", "deep.png", "-q", "--threads", "1", "-o", "again.png"}}) {
    const ProcessResult run = RunRenderBinary(dir.path(), again);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadBytes(dir / "again.png"), ReadBytes(dir / "deep.png")) << again[3];
  }

  // Forced double: the stripes of the doubles nearest the edges, and the
  // choice is kept in the view.
  ASSERT_EQ(
      RunRenderBinary(dir.path(), With(KfArgs(), {"--arithmetic", "double", "-o", "double.png"}))
          .exitCode,
      0);
  View forced;
  ASSERT_TRUE(LoadView(dir / "double.png", &forced).ok());
  EXPECT_EQ(forced.arithmetic, Arithmetic::kDouble);
  EXPECT_NE(ReadBytes(dir / "double.png"), ReadBytes(dir / "deep.png"));
}

TEST(DeepRender, ADeepBmpHasThePngsPixels) {
  ScratchDir dir;
  ASSERT_EQ(RunRenderBinary(dir.path(), With(KfArgs(), {"-o", "deep.bmp"})).exitCode, 0);
  ASSERT_EQ(RunRenderBinary(dir.path(), With(KfArgs(), {"-o", "deep.png"})).exitCode, 0);
  // Render the PNG's view as BMP from the PNG: the same bytes as the BMP.
  ASSERT_EQ(RunRenderBinary(dir.path(), {"--from", "deep.png", "-q", "-o", "from.bmp"}).exitCode,
            0);
  EXPECT_EQ(ReadBytes(dir / "from.bmp"), ReadBytes(dir / "deep.bmp"));
}

TEST(DeepRender, ASplitDeepSequenceGivesTheFilesOfOneRun) {
  // From 4e-12 towards the location by 1e-3 a frame: frames 2 and 3 lie
  // past double, at 4e-18 and 4e-21.
  const Args sequence = With(KfArgs(), {"--zoom-to",
                                        "-1.759817130804847813610825010561798238244,"
                                        "-0.01259331079974986538374663184326485845034",
                                        "--zoom-factor", "1e-3", "--frames", "4", "-o", "f%d.png"});
  Args start = sequence;
  const auto e =
      testing::EdgesAround("-1.759817130804847813610825010561798238244",
                           "-0.01259331079974986538374663184326485845034", "4e-12", 32, 24, 60);
  start[1] = e[0] + "," + e[1];
  start[3] = e[2] + "," + e[3];
  ScratchDir one, split;
  ASSERT_EQ(RunRenderBinary(one.path(), start).exitCode, 0);
  for (const char* range : {"2:3", "0:0"}) {
    ASSERT_EQ(RunRenderBinary(split.path(), With(start, {"--frame-range", range})).exitCode, 0);
  }
  const ProcessResult resumed = RunRenderBinary(split.path(), With(start, {"--resume"}));
  ASSERT_EQ(resumed.exitCode, 0) << resumed.err;
  for (int k = 0; k < 4; ++k) {
    const std::string name = "f" + std::to_string(k) + ".png";
    EXPECT_EQ(ReadBytes(split / name), ReadBytes(one / name)) << name;
  }
  View last;
  ASSERT_TRUE(LoadView(one / "f3.png", &last).ok());
  EXPECT_TRUE(UsesDeepArithmetic(last));
  EXPECT_FALSE(last.precise.empty());
}

}  // namespace
}  // namespace zelvar
