// ReplacementFile as a writer uses it, and the paths and folders that a
// save by name must cope with: very long paths, loops of links, a deleted
// current folder, folders the user may not write.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "base/file_replace.h"
#include "save_test_support.h"
#include "support/child_process.h"
#include "support/scratch_dir.h"

namespace zelvar {
namespace {

using testing::AsNobody;
using testing::GiveTo;
using testing::kChildSkip;
using testing::kDaemon;
using testing::kNobody;
using testing::ListDir;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

const std::string kOldContent = "old content, longer than any new one here";

Status SaveText(const std::string& path, const std::string& text) {
  const ByteRange piece{text.data(), text.size()};
  return ReplaceFile(path, std::span<const ByteRange>(&piece, 1));
}

class Replacement : public ::testing::Test {
 protected:
  ScratchDir dir_;
  const std::string target_ = dir_ / "pic.bmp";
};

TEST_F(Replacement, PiecesOfAnySizeMakeTheContent) {
  ASSERT_TRUE(WriteBytes(target_, kOldContent));
  std::string expected;
  ReplacementFile file;
  ASSERT_TRUE(file.Open(target_).ok());
  EXPECT_TRUE(file.isOpen());
  EXPECT_FALSE(file.writesInPlace());
  for (std::size_t size : {0, 1, 7, 4096, 100000}) {
    const std::string piece(size, static_cast<char>('a' + size % 26));
    ASSERT_TRUE(file.Write(piece.data(), piece.size()).ok());
    expected += piece;
  }
  // More pieces than one system call takes, some empty.
  std::vector<std::string> many(3000);
  std::vector<ByteRange> ranges;
  for (std::size_t i = 0; i < many.size(); ++i) {
    many[i] = i % 3 == 0 ? "" : std::to_string(i);
    ranges.push_back({many[i].data(), many[i].size()});
    expected += many[i];
  }
  ASSERT_TRUE(file.Write(ranges).ok());
  EXPECT_EQ(ReadBytes(target_), kOldContent);  // nothing shows before Commit
  ASSERT_TRUE(file.Commit().ok());
  EXPECT_FALSE(file.isOpen());
  EXPECT_EQ(ReadBytes(target_), expected);
  EXPECT_EQ(ListDir(dir_.path()), std::vector<std::string>{"pic.bmp"});
}

TEST_F(Replacement, AbortDestructionAndReopeningLeaveNothing) {
  ASSERT_TRUE(WriteBytes(target_, kOldContent));
  {
    ReplacementFile file;
    ASSERT_TRUE(file.Open(target_).ok());
    ASSERT_TRUE(file.Write("partial", 7).ok());
    file.Abort();
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.Commit().message(), target_ + ": Bad file descriptor");
  }
  {
    ReplacementFile file;  // destroyed while open
    ASSERT_TRUE(file.Open(target_).ok());
    ASSERT_TRUE(file.Write("partial", 7).ok());
  }
  ReplacementFile file;
  ASSERT_TRUE(file.Open(dir_ / "first.bmp").ok());
  ASSERT_TRUE(file.Write("x", 1).ok());
  ASSERT_TRUE(file.Open(target_).ok());  // gives the first save up
  ASSERT_TRUE(file.Write("new", 3).ok());
  ASSERT_TRUE(file.Commit().ok());
  EXPECT_EQ(ReadBytes(target_), "new");
  EXPECT_EQ(ListDir(dir_.path()), std::vector<std::string>{"pic.bmp"});
}

TEST_F(Replacement, FirstFailureSticks) {
  ReplacementFile file;
  const Status failed = file.Open(dir_ / "missing/pic.bmp");
  EXPECT_EQ(failed.message(), dir_ / "missing/pic.bmp: No such file or directory");
  EXPECT_EQ(file.Write("x", 1).message(), failed.message());
  EXPECT_EQ(file.Commit().message(), failed.message());
}

// The longest path the system accepts (PATH_MAX less its NUL), ending in a
// short name: a new file named by a path beside it would not fit.
TEST_F(Replacement, LongestAcceptedPathSaves) {
  const std::string name = "/pic.bmp";
  std::string path = dir_.path();
  while (path.size() + name.size() < PATH_MAX - 1) {
    const std::size_t room = PATH_MAX - 1 - name.size() - path.size() - 1;
    // Folders of 200 bytes; the last one takes what is left (at least 1).
    path += "/" + std::string(room > 400 ? 200 : room / (room > 200 ? 2 : 1), 'd');
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << std::strerror(errno);
  }
  path += name;
  ASSERT_EQ(path.size(), static_cast<std::size_t>(PATH_MAX - 1));
  ASSERT_TRUE(WriteBytes(path, kOldContent));
  const Status replaced = SaveText(path, "replaced");
  EXPECT_TRUE(replaced.ok()) << replaced.message();
  EXPECT_EQ(ReadBytes(path), "replaced");
  ASSERT_EQ(unlink(path.c_str()), 0);
  const Status created = SaveText(path, "created");
  EXPECT_TRUE(created.ok()) << created.message();
  EXPECT_EQ(ReadBytes(path), "created");
}

TEST_F(Replacement, MessagesGiveTheSystemsReason) {
  ASSERT_EQ(symlink("loop-b", (dir_ / "loop-a").c_str()), 0);
  ASSERT_EQ(symlink("loop-a", (dir_ / "loop-b").c_str()), 0);
  ASSERT_EQ(symlink("self", (dir_ / "self").c_str()), 0);
  const struct {
    const char* name;
    const char* reason;
  } cases[] = {
      {"loop-a", "Too many levels of symbolic links"},          // the file
      {"loop-a/pic.bmp", "Too many levels of symbolic links"},  // a folder on the way
      {"self/", "Too many levels of symbolic links"},
      {"self/x/y.bmp", "Too many levels of symbolic links"},
      {"missing/pic.bmp", "No such file or directory"},
      {"pic.bmp/", "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SaveText(dir_ / c.name, "x").message(), dir_ / c.name + ": " + c.reason);
  }
  EXPECT_EQ(ListDir(dir_.path()), (std::vector<std::string>{"loop-a", "loop-b", "self"}));
}

TEST_F(Replacement, NamesAreEscapedInMessages) {
  const std::string odd = dir_ / "two\nlines\x1b[2J\xff.bmp";
  ASSERT_EQ(mkdir(odd.c_str(), 0755), 0);
  EXPECT_EQ(SaveText(odd, "x").message(), dir_ / "two\\nlines\\x1b[2J\\xff.bmp: Is a directory");
}

TEST_F(Replacement, DeletedCurrentFolderIsNamed) {
  const std::string gone = dir_ / "gone";
  ASSERT_EQ(mkdir(gone.c_str(), 0755), 0);
  const testing::ChildOutcome outcome = testing::RunInChild([&]() -> std::string {
    if (chdir(gone.c_str()) != 0 || rmdir(gone.c_str()) != 0) return "cannot set up";
    return SaveText("pic.bmp", "x").message() + " | " +
           (SaveText(dir_ / "absolute.bmp", "x").ok() ? "absolute saved" : "absolute failed");
  });
  ASSERT_TRUE(outcome.completed) << outcome.report;
  EXPECT_EQ(outcome.report,
            "pic.bmp: the current folder " + gone + " has been deleted | absolute saved");
}

// A file the user may write, in a folder the user may not: no new file can
// be made beside it, so it is written in place. Any other refusal stays.
TEST_F(Replacement, WritableFileInLockedFolderIsWrittenInPlace) {
  const std::string locked = dir_ / "locked";
  ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
  ASSERT_EQ(mkdir(locked.c_str(), 0755), 0);
  ASSERT_TRUE(WriteBytes(locked + "/mine.bmp", kOldContent));
  ASSERT_TRUE(WriteBytes(locked + "/readonly.bmp", kOldContent));
  ASSERT_EQ(chmod((locked + "/mine.bmp").c_str(), 0640), 0);
  ASSERT_EQ(chmod((locked + "/readonly.bmp").c_str(), 0444), 0);
  if (geteuid() == 0) {
    GiveTo(locked + "/mine.bmp", kNobody);
    GiveTo(locked + "/readonly.bmp", kNobody);
  } else {
    ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
  }
  struct stat before {};
  ASSERT_EQ(stat((locked + "/mine.bmp").c_str(), &before), 0);

  const auto save = [&] {
    ReplacementFile file;
    std::string report = file.Open(locked + "/mine.bmp").message();
    report += file.writesInPlace() ? "in place" : "not in place";
    if (file.isOpen()) {
      report += file.Write("new", 3).message();
      report += file.Commit().message();
    }
    return report + " | " + SaveText(locked + "/readonly.bmp", "new").message() + " | " +
           SaveText(locked + "/new.bmp", "new").message();
  };
  const std::string report = geteuid() == 0 ? AsNobody(save) : save();
  if (report.starts_with(kChildSkip)) GTEST_SKIP() << report;
  EXPECT_EQ(report, "in place | " + locked + "/readonly.bmp: Permission denied | " + locked +
                        "/new.bmp: Permission denied");
  EXPECT_EQ(ReadBytes(locked + "/mine.bmp"), "new");  // the longer old content is gone
  EXPECT_EQ(ReadBytes(locked + "/readonly.bmp"), kOldContent);
  struct stat after {};
  ASSERT_EQ(stat((locked + "/mine.bmp").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(ListDir(locked), (std::vector<std::string>{"mine.bmp", "readonly.bmp"}));
}

// In a sticky folder only the owners of the folder and of a file may
// replace the file; another user who may write it writes it in place.
TEST_F(Replacement, WritableFileOfAnotherUserInStickyFolderIsWrittenInPlace) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make files of other users";
  const std::string shared = dir_ / "shared";
  const std::string theirs = shared + "/theirs.bmp";
  ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
  ASSERT_EQ(mkdir(shared.c_str(), 0755), 0);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  ASSERT_TRUE(WriteBytes(theirs, kOldContent));
  ASSERT_EQ(chmod(theirs.c_str(), 0666), 0);
  GiveTo(theirs, kDaemon);

  const std::string report = AsNobody([&] { return SaveText(theirs, "new").message(); });
  if (report.starts_with(kChildSkip)) GTEST_SKIP() << report;
  EXPECT_EQ(report, "");
  EXPECT_EQ(ReadBytes(theirs), "new");
  struct stat st {};
  ASSERT_EQ(stat(theirs.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kDaemon);
  EXPECT_EQ(ListDir(shared), std::vector<std::string>{"theirs.bmp"});
}

}  // namespace
}  // namespace zelvar
