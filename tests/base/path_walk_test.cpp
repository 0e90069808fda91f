// The walk of a path to the file a save writes: every link on the way, in a
// folder part or last, follows Linux's protected-symlinks rule whatever the
// system's setting, and every link the kernel would follow leads where the
// kernel leads it.
#include "base/path_walk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "save_test_support.h"
#include "support/scratch_dir.h"

namespace zelvar {
namespace {

using testing::GiveTo;
using testing::kBin;
using testing::kDaemon;
using testing::ScratchDir;

constexpr uid_t kRoot = 0;

// The folder a walk ended in, as device and inode.
std::pair<dev_t, ino_t> IdOf(int fd) {
  struct stat st {};
  EXPECT_EQ(fstat(fd, &st), 0);
  return {st.st_dev, st.st_ino};
}
std::pair<dev_t, ino_t> IdOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return {st.st_dev, st.st_ino};
}

// The scene, walked by root (the rule has no exception for root, so the
// owners below decide as they would for any user): the user's folder
// "home" with "home/sub"; "shared" (sticky, world-writable, bin's) like
// /tmp; "plain" (bin's, 0755); "sticky-only" (bin's, 1755) and
// "writable-only" (bin's, 0777), each half of a shared folder.
class PathWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to make links of other users";
    ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
    const struct {
      const char* name;
      mode_t mode;
      uid_t owner;
    } folders[] = {{"home", 0755, kRoot},        {"home/sub", 0755, kRoot},
                   {"shared", 01777, kBin},      {"plain", 0755, kBin},
                   {"sticky-only", 01755, kBin}, {"writable-only", 0777, kBin},
                   {"plain/tmp", 01777, kBin}};
    for (const auto& f : folders) {
      ASSERT_EQ(mkdir((dir_ / f.name).c_str(), 0755), 0) << f.name;
      GiveTo(dir_ / f.name, f.owner);
      ASSERT_EQ(chmod((dir_ / f.name).c_str(), f.mode), 0) << f.name;
    }
  }

  // A link at `at` (relative to the scratch folder) with content `to`,
  // owned by `owner`.
  void Link(const std::string& to, const std::string& at, uid_t owner) {
    ASSERT_EQ(symlink(to.c_str(), (dir_ / at).c_str()), 0) << at;
    GiveTo(dir_ / at, owner);
  }

  ScratchDir dir_;
};

TEST_F(PathWalk, EveryLinkOnTheWayFollowsTheSharedFolderRule) {
  const std::string home = dir_ / "home";
  const std::string refused = std::string(": ") + kSharedFolderLinkRefusal;
  const struct {
    const char* what;
    const char* path;  // walked, relative to the scratch folder
    const char* ends;  // the folder reached, or nullptr when refused
  } cases[] = {
      {"another user's folder link in a shared folder", "shared/planted/v.png", nullptr},
      {"the walker's own folder link there", "shared/own/v.png", "home"},
      {"the shared folder's owner's link", "shared/owners/v.png", "home"},
      {"another user's link in an ordinary folder", "plain/theirs/v.png", "home"},
      {"in a sticky folder others may not write", "sticky-only/theirs/v.png", "home"},
      {"in a writable folder that is not sticky", "writable-only/theirs/v.png", "home"},
      {"a relative link with .. in it", "shared/relative/v.png", "home"},
      {"the walker's link to a planted link", "home/hop/v.png", nullptr},
      {"a planted link reached through ..", "home/../shared/planted/v.png", nullptr},
      {"a planted link in a shared folder deeper down", "deep/planted/v.png", nullptr},
      {"a planted link as the last component", "shared/planted-file", nullptr},
      {"the walker's own link to a file", "shared/own-file", "home"},
      {"a planted link after a trailing slash", "shared/planted/", nullptr},
      // ".." after a link is the parent of the link's target, as in the
      // kernel, not the folder that holds the link.
      {"link/.. is the target's parent", "shared/own-sub/../v.png", "home"},
  };
  Link(home, "shared/planted", kDaemon);
  Link(home, "shared/own", kRoot);
  Link(home, "shared/owners", kBin);
  Link(home, "plain/theirs", kDaemon);
  Link(home, "sticky-only/theirs", kDaemon);
  Link(home, "writable-only/theirs", kDaemon);
  Link("../home", "shared/relative", kRoot);
  Link("../shared/planted", "home/hop", kRoot);
  Link("plain/tmp", "deep", kRoot);
  Link(home, "plain/tmp/planted", kDaemon);
  Link(home + "/v.png", "shared/planted-file", kDaemon);
  Link(home + "/v.png", "shared/own-file", kRoot);
  Link("../home/sub", "shared/own-sub", kRoot);

  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WalkedPath walked;
    const Status s = WalkPath(dir_ / c.path, &walked);
    if (c.ends == nullptr) {
      EXPECT_EQ(s.message(), dir_ / c.path + refused);
      continue;
    }
    ASSERT_TRUE(s.ok()) << s.message();
    EXPECT_EQ(IdOf(walked.folder.get()), IdOf(dir_ / c.ends));
    EXPECT_EQ(walked.name, "v.png");
    EXPECT_FALSE(walked.exists);
  }
}

TEST_F(PathWalk, TheLastComponentIsDescribedAndNeverALink) {
  ASSERT_TRUE(testing::WriteBytes(dir_ / "home/v.png", "x"));
  Link("v.png", "home/link", kRoot);
  Link("gone.png", "home/dangling", kRoot);
  const struct {
    const char* path;
    const char* name;
    bool exists;
  } cases[] = {
      {"home/v.png", "v.png", true},
      {"home//./sub/../v.png", "v.png", true},
      {"home/link", "v.png", true},
      {"home/dangling", "gone.png", false},  // a save creates the named file
      {"home/sub", "sub", true},             // a folder, for the caller to refuse
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    WalkedPath walked;
    const Status s = WalkPath(dir_ / c.path, &walked);
    ASSERT_TRUE(s.ok()) << s.message();
    EXPECT_EQ(walked.name, c.name);
    EXPECT_EQ(walked.exists, c.exists);
    EXPECT_EQ(IdOf(walked.folder.get()), IdOf(dir_ / "home"));
    if (c.exists) {
      EXPECT_FALSE(S_ISLNK(walked.status.st_mode));
    }
  }
  // A relative path starts from the current folder.
  const std::string before = std::filesystem::current_path().string();
  ASSERT_EQ(chdir((dir_ / "home/sub").c_str()), 0);
  WalkedPath walked;
  const Status s = WalkPath("../v.png", &walked);
  ASSERT_EQ(chdir(before.c_str()), 0);
  ASSERT_TRUE(s.ok()) << s.message();
  EXPECT_EQ(IdOf(walked.folder.get()), IdOf(dir_ / "home"));
}

// The reasons are the system's, never a guess: a path the system would not
// take is "too long", not "missing".
TEST_F(PathWalk, FailuresGiveTheRealReason) {
  ASSERT_TRUE(testing::WriteBytes(dir_ / "home/v.png", "x"));
  Link("self", "home/self", kRoot);
  const std::string tooLong = "home/" + std::string(PATH_MAX, 'a') + "/v.png";
  const std::string longName = "home/" + std::string(NAME_MAX + 1, 'n');
  const struct {
    std::string path;
    const char* reason;
  } cases[] = {
      {tooLong, "File name too long"},
      {longName, "File name too long"},
      {"home/missing/v.png", "No such file or directory"},
      {"home/v.png/x.png", "Not a directory"},
      {"home/v.png/", "Not a directory"},
      {"home/sub/", "Is a directory"},
      {"home/.", "Is a directory"},
      {"home/self/v.png", "Too many levels of symbolic links"},
      {"home/self", "Too many levels of symbolic links"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.substr(0, 80));
    WalkedPath walked;
    EXPECT_EQ(WalkPath(dir_ / c.path, &walked).message(),
              ShownFileName(dir_ / c.path) + ": " + c.reason);
  }
  WalkedPath root;
  EXPECT_EQ(WalkPath("/", &root).message(), "/: Is a directory");
}

// The links of /proc lead where the kernel leads them: /proc/self/cwd to
// the current folder, /dev/fd/N (a link to /proc/self/fd) to the folder
// open as N.
TEST_F(PathWalk, ProcLinksLeadWhereTheKernelLeads) {
  const std::string before = std::filesystem::current_path().string();
  ASSERT_EQ(chdir((dir_ / "home/sub").c_str()), 0);
  WalkedPath viaCwd;
  const Status cwd = WalkPath("/proc/self/cwd/v.png", &viaCwd);
  ASSERT_EQ(chdir(before.c_str()), 0);
  ASSERT_TRUE(cwd.ok()) << cwd.message();
  EXPECT_EQ(IdOf(viaCwd.folder.get()), IdOf(dir_ / "home/sub"));

  const UniqueFd home(open((dir_ / "home").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(home.valid());
  WalkedPath viaFd;
  const Status fd = WalkPath("/dev/fd/" + std::to_string(home.get()) + "/sub/v.png", &viaFd);
  ASSERT_TRUE(fd.ok()) << fd.message();
  EXPECT_EQ(IdOf(viaFd.folder.get()), IdOf(dir_ / "home/sub"));
}

}  // namespace
}  // namespace zelvar
