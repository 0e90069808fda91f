// The view file of --save-view may not be the picture of -o, nor a frame
// the sequence writes: the text would replace the picture. Names that are
// one file however they are written are caught; different files pass.
#include "cli/output_names.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "cli/options.h"
#include "support/scratch_dir.h"

namespace zelvar::cli {
namespace {

using Args = std::vector<std::string>;

// --save-view must refuse any name that reaches the same file as the picture or as a frame of the
// sequence, however that name is written, and must accept names of different files.
TEST(SaveViewAndPicture, OneFileUnderAnyNameIsAUsageError) {
  testing::ScratchDir dir;
  const std::string d = dir.path();
  // The setup gives several routes to the same file: a hard link hard.png to old.png, a relative
  // symlink soft.view to old.png, and sublink pointing at the sub folder. Relative link targets
  // are resolved against dir.
  ASSERT_EQ(mkdir((dir / "sub").c_str(), 0755), 0);
  ASSERT_TRUE(testing::WriteBytes(dir / "old.png", "picture"));
  ASSERT_EQ(link((dir / "old.png").c_str(), (dir / "hard.png").c_str()), 0);
  ASSERT_EQ(symlink("old.png", (dir / "soft.view").c_str()), 0);
  ASSERT_EQ(symlink("sub", (dir / "sublink").c_str()), 0);
  const Args seq = {"--zoom-to", "0,0", "--frames", "3", "--zoom-factor", "0.5"};
  struct Case {
    Args args;
    const char* refusal;  // the first line's end, or nullptr when accepted
  };
  // With 'f%d.png' and 3 frames, the frames are f0 to f2. So f2 and './f0' are refused, f3 is
  // accepted, and '--frame-range 0:1' leaves f2 unwritten and therefore accepted. --save-view
  // alone, without -o, is also accepted.
  const Case cases[] = {
      {{"-o", d + "/v.png", "--save-view", d + "/v.png"}, "is the same file as the picture"},
      {{"-o", "v.png", "--save-view", "v.png"}, "is the same file as the picture"},
      {{"-o", d + "/v.png", "--save-view", d + "/./v.png"}, "is the same file as the picture"},
      {{"-o", d + "/v.png", "--save-view", d + "/sub/../v.png"}, "is the same file as the picture"},
      {{"-o", d + "/sub/v.png", "--save-view", d + "/sublink/v.png"},
       "is the same file as the picture"},
      {{"-o", d + "/old.png", "--save-view", d + "/hard.png", "--format", "png"},
       "is the same file as the picture"},
      {{"-o", d + "/old.png", "--save-view", d + "/soft.view"}, "is the same file as the picture"},
      {{"-o", d + "/f%d.png", "--save-view", d + "/f2.png", "--zoom-to", "0,0", "--frames", "3",
        "--zoom-factor", "0.5"},
       "is the same file as frame 2"},
      {{"-o", d + "/f%d.png", "--save-view", d + "/./f0.png", "--zoom-to", "0,0", "--frames", "3",
        "--zoom-factor", "0.5"},
       "is the same file as frame 0"},
      // Different files.
      {{"-o", d + "/v.png", "--save-view", d + "/v.view"}, nullptr},
      {{"-o", d + "/v.png", "--save-view", d + "/sub/v.png"}, nullptr},
      {{"-o", d + "/old.png", "--save-view", d + "/new.png"}, nullptr},
      {{"-o", d + "/f%d.png", "--save-view", d + "/f2.png", "--zoom-to", "0,0", "--frames", "3",
        "--zoom-factor", "0.5", "--frame-range", "0:1"},
       nullptr},
      {{"-o", d + "/f%d.png", "--save-view", d + "/f3.png", "--zoom-to", "0,0", "--frames", "3",
        "--zoom-factor", "0.5"},
       nullptr},
      {{"--save-view", d + "/v.png"}, nullptr},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    // SCOPED_TRACE attaches the whole argument list to every failure in this iteration.
    SCOPED_TRACE(line);
    const ParseResult r = ParseCommandLine(c.args);
    // For an accepted case only the render action is checked; no message is expected.
    if (c.refusal == nullptr) {
      EXPECT_EQ(r.action, ParseResult::Action::kRender) << r.text;
      continue;
    }
    EXPECT_EQ(r.action, ParseResult::Action::kError);
    EXPECT_EQ(r.exitCode, kExitUsage);
    const std::string first = r.text.substr(0, r.text.find('\n'));
    EXPECT_TRUE(first.starts_with("zelvar-render: --save-view: '")) << first;
    // Each refusal must quote the --save-view name and end with which output it clashes with, the
    // picture or a numbered frame.
    EXPECT_NE(first.find(c.refusal), std::string::npos) << first;
  }
  // Nothing was looked at by writing: the files are as they were.
  EXPECT_EQ(testing::ReadBytes(dir / "old.png"), "picture");
}

}  // namespace
}  // namespace zelvar::cli
