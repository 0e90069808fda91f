// A link planted as a folder part of an output path, run as a user runs
// zelvar-render: the picture, the view file and the frames of a sequence
// all refuse another user's link in a sticky, world-writable folder and
// follow the user's own. The tests run as root, and the rule has no
// exception for root, so the link's owner decides as for anyone.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/path_walk.h"
#include "base/save_test_support.h"
#include "cli_test_support.h"

namespace zelvar::testing {
namespace {

TEST(PlantedLink, EveryOutputRefusesAnotherUsersFolderLink) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make links of other users";
  const std::vector<std::string> small = {"--mono", "--size", "8x6"};
  const struct {
    const char* what;
    std::vector<std::string> args;
    const char* refused;               // the output named in the refusal
    std::vector<std::string> written;  // in the victim's folder, when followed
  } cases[] = {
      {"the picture", {"-o", "shared/dir/v.png"}, "shared/dir/v.png", {"v.png"}},
      {"the view file",
       {"-o", "mine.png", "--save-view", "shared/dir/v.view"},
       "shared/dir/v.view",
       {"v.view"}},
      {"the frames",
       {"-o", "shared/dir/f%d.png", "--zoom-to", "0,0", "--zoom-factor", "0.5", "--frames", "2"},
       "shared/dir/f0.png",  // each frame's own name is checked as it comes
       {"f0.png", "f1.png"}},
  };
  for (const uid_t owner : {kDaemon, uid_t{0}}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (owner == 0 ? ", the user's own link" : ", planted"));
      ScratchDir dir;
      ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
      ASSERT_EQ(mkdir((dir / "victim").c_str(), 0755), 0);
      ASSERT_EQ(mkdir((dir / "shared").c_str(), 0755), 0);
      GiveTo(dir / "shared", kBin);
      ASSERT_EQ(chmod((dir / "shared").c_str(), 01777), 0);
      ASSERT_EQ(symlink((dir / "victim").c_str(), (dir / "shared/dir").c_str()), 0);
      GiveTo(dir / "shared/dir", owner);

      std::vector<std::string> args = small;
      args.insert(args.end(), c.args.begin(), c.args.end());
      const ProcessResult r = RunRenderBinary(dir.path(), args);
      if (owner == 0) {
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(ListDir(dir / "victim"), c.written);
      } else {
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, std::string("zelvar-render: ") + c.refused + ": " +
                             kSharedFolderLinkRefusal + "\n");
        EXPECT_TRUE(ListDir(dir / "victim").empty());
      }
    }
  }
}

}  // namespace
}  // namespace zelvar::testing
