// --frame-range at the ends of a sequence, parsed in-process: frames are
// numbered 0 to N-1, so B = N-1 is the last frame a range may end at and
// B = N is refused with the frames the sequence has, for sequences of one,
// two and seven frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/options.h"

namespace zelvar::cli {
namespace {

using Action = ParseResult::Action;

ParseResult Parse(int frames, const std::string& range) {
  return ParseCommandLine({"--zoom-to", "0,0", "--frames", std::to_string(frames), "--zoom-factor",
                           "0.5", "--frame-range", range, "-o", "f%d.png"});
}

TEST(FrameRange, EndsAtTheLastFrameOfTheSequence) {
  for (int n : {1, 2, 7}) {
    SCOPED_TRACE(n);
    const std::string last = std::to_string(n - 1);
    for (const std::string& range : {"0:" + last, last + ":" + last}) {
      const ParseResult r = Parse(n, range);
      ASSERT_EQ(r.action, Action::kRender) << range << ": " << r.text;
      EXPECT_EQ(r.options.sequence.lastFrame, n - 1) << range;
    }
    const std::string refused = "zelvar-render: --frame-range: the sequence has frames 0 to " +
                                last + ", got frame " + std::to_string(n);
    for (const std::string& range : {"0:" + std::to_string(n), last + ":" + std::to_string(n),
                                     std::to_string(n) + ":" + std::to_string(n)}) {
      const ParseResult r = Parse(n, range);
      EXPECT_EQ(r.action, Action::kError) << range;
      EXPECT_EQ(r.exitCode, 2) << range;
      EXPECT_EQ(r.text.substr(0, r.text.find('\n')), refused) << range;
    }
  }
}

}  // namespace
}  // namespace zelvar::cli
