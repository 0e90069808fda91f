// Links met by a save, run as an ordinary user (the tests run as root in CI,
// and the rule must hold for everyone): a link that another user planted in
// a shared, sticky folder such as /tmp is not followed, whatever the
// system's fs.protected_symlinks setting; every other link is.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/file_replace.h"
#include "base/save_target.h"
#include "save_test_support.h"
#include "support/scratch_dir.h"

namespace zelvar {
namespace {

using testing::AsNobody;
using testing::GiveTo;
using testing::kBin;
using testing::kChildSkip;
using testing::kDaemon;
using testing::kNobody;
using testing::ListDir;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

const std::string kOldContent = "the user's own file";
const std::string kNewContent = "a picture";

// The scene: the user's folder "mine" with the file "mine/pic.bmp"; a
// shared folder like /tmp ("shared", sticky and world-writable, owned by
// bin); an ordinary folder of bin's ("plain"); links in them, owned by
// whoever the case says.
class SaveLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to make links of other users";
    ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
    for (const char* folder : {"mine", "shared", "plain"}) {
      ASSERT_EQ(mkdir((dir_ / folder).c_str(), 0755), 0);
    }
    GiveTo(dir_ / "mine", kNobody);
    GiveTo(dir_ / "shared", kBin);
    ASSERT_EQ(chmod((dir_ / "shared").c_str(), 01777), 0);
    GiveTo(dir_ / "plain", kBin);
    ASSERT_TRUE(WriteBytes(mine_, kOldContent));
    GiveTo(mine_, kNobody);
  }

  // A link at `at` (relative to the scratch folder) to `to`, owned by `owner`.
  void Link(const std::string& to, const std::string& at, uid_t owner) {
    ASSERT_EQ(symlink(to.c_str(), (dir_ / at).c_str()), 0) << at;
    GiveTo(dir_ / at, owner);
  }

  // What an ordinary user's save through `at` says ("" for success).
  std::string SaveAsNobody(const std::string& at) {
    return AsNobody([&] {
      const ByteRange piece{kNewContent.data(), kNewContent.size()};
      return ReplaceFile(dir_ / at, std::span<const ByteRange>(&piece, 1)).message();
    });
  }

  ScratchDir dir_;
  const std::string mine_ = dir_ / "mine/pic.bmp";
};

TEST_F(SaveLinks, OnlyAnotherUsersLinkInASharedFolderIsRefused) {
  const std::string refused = std::string(": ") + kSharedFolderLinkRefusal;
  const struct {
    const char* what;
    const char* at;   // where the save is aimed
    uid_t linkOwner;  // owner of the link at `at` (or of the second hop)
    bool viaChain;    // a link of the user's own leads to the link
    bool followed;
  } cases[] = {
      {"another user's link in a shared folder", "shared/planted", kDaemon, false, false},
      {"the user's own link in a shared folder", "shared/own", kNobody, false, true},
      {"the shared folder's owner's link", "shared/owners", kBin, false, true},
      {"another user's link in an ordinary folder", "plain/theirs", kDaemon, false, true},
      {"a chain whose second link is planted", "mine/chain", kDaemon, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteBytes(mine_, kOldContent));
    std::string link = c.at;
    if (c.viaChain) {
      link = "shared/hop";
      Link(dir_ / link, c.at, kNobody);
    }
    Link(mine_, link, c.linkOwner);
    const std::vector<std::string> shared = ListDir(dir_ / "shared");

    const std::string message = SaveAsNobody(c.at);
    if (message.starts_with(kChildSkip)) GTEST_SKIP() << message;
    if (c.followed) {
      EXPECT_EQ(message, "");
      EXPECT_EQ(ReadBytes(mine_), kNewContent);
    } else {
      EXPECT_EQ(message, dir_ / c.at + refused);
      EXPECT_EQ(ReadBytes(mine_), kOldContent);
    }
    // The links stay links, and nothing else appears anywhere.
    struct stat st {};
    ASSERT_EQ(lstat((dir_ / c.at).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ListDir(dir_ / "mine"), (c.viaChain ? std::vector<std::string>{"chain", "pic.bmp"}
                                                  : std::vector<std::string>{"pic.bmp"}));
    EXPECT_EQ(ListDir(dir_ / "shared"), shared);
    unlink((dir_ / c.at).c_str());
    unlink((dir_ / link).c_str());
  }
}

// The classic attack: a planted link to a file that does not exist yet, so
// that the victim's save creates it where the attacker chose.
TEST_F(SaveLinks, PlantedDanglingLinkCreatesNothing) {
  Link(dir_ / "mine/new.bmp", "shared/pic.bmp", kDaemon);
  const std::string message = SaveAsNobody("shared/pic.bmp");
  if (message.starts_with(kChildSkip)) GTEST_SKIP() << message;
  EXPECT_EQ(message, dir_ / "shared/pic.bmp: " + kSharedFolderLinkRefusal);
  EXPECT_EQ(ListDir(dir_ / "mine"), std::vector<std::string>{"pic.bmp"});
  EXPECT_EQ(ListDir(dir_ / "shared"), std::vector<std::string>{"pic.bmp"});
}

// The same rule for a link met as a folder part of the path: another user
// plants "shared/dir" -> the user's folder, and a save to
// "shared/dir/pic.bmp" would replace the user's file.
TEST_F(SaveLinks, PlantedFolderLinkIsRefusedLikeAPlantedFileLink) {
  const struct {
    const char* what;
    uid_t linkOwner;
    bool followed;
  } cases[] = {
      {"another user's folder link", kDaemon, false},
      {"the user's own folder link", kNobody, true},
      {"the shared folder's owner's link", kBin, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteBytes(mine_, kOldContent));
    Link(dir_ / "mine", "shared/dir", c.linkOwner);
    const std::string message = SaveAsNobody("shared/dir/pic.bmp");
    if (message.starts_with(kChildSkip)) GTEST_SKIP() << message;
    if (c.followed) {
      EXPECT_EQ(message, "");
      EXPECT_EQ(ReadBytes(mine_), kNewContent);
    } else {
      EXPECT_EQ(message, dir_ / "shared/dir/pic.bmp: " + kSharedFolderLinkRefusal);
      EXPECT_EQ(ReadBytes(mine_), kOldContent);
    }
    EXPECT_EQ(ListDir(dir_ / "mine"), std::vector<std::string>{"pic.bmp"});
    EXPECT_EQ(ListDir(dir_ / "shared"), std::vector<std::string>{"dir"});
    unlink((dir_ / "shared/dir").c_str());
  }
}

// The folder found when the save opens is the one it writes into: a link
// on the way that changes while the content is written changes nothing.
TEST_F(SaveLinks, TheFolderFoundAtOpenIsTheOneWritten) {
  ASSERT_EQ(mkdir((dir_ / "other").c_str(), 0755), 0);
  Link(dir_ / "mine", "shared/dir", kNobody);
  const std::string message = AsNobody([&]() -> std::string {
    ReplacementFile out;
    if (Status s = out.Open(dir_ / "shared/dir/pic.bmp"); !s.ok()) return s.message();
    if (unlink((dir_ / "shared/dir").c_str()) != 0 ||
        symlink((dir_ / "other").c_str(), (dir_ / "shared/dir").c_str()) != 0) {
      return "swapping the link failed";
    }
    if (Status s = out.Write(kNewContent.data(), kNewContent.size()); !s.ok()) return s.message();
    return out.Commit().message();
  });
  if (message.starts_with(kChildSkip)) GTEST_SKIP() << message;
  EXPECT_EQ(message, "");
  EXPECT_EQ(ReadBytes(mine_), kNewContent);
  EXPECT_TRUE(ListDir(dir_ / "other").empty());
}

// The rule has no exception for root, as in the kernel.
TEST_F(SaveLinks, RootFollowsNoPlantedLinkEither) {
  Link(mine_, "shared/planted", kDaemon);
  const ByteRange piece{kNewContent.data(), kNewContent.size()};
  const Status s = ReplaceFile(dir_ / "shared/planted", std::span<const ByteRange>(&piece, 1));
  EXPECT_EQ(s.message(), dir_ / "shared/planted: " + kSharedFolderLinkRefusal);
  EXPECT_EQ(ReadBytes(mine_), kOldContent);
}

}  // namespace
}  // namespace zelvar
