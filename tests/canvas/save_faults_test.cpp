// Saving the picture where it cannot be saved, and where saving must not
// harm what is there: every failure names the file and the reason, leaves an
// old file byte for byte as it was, and leaves no temporary file behind.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "canvas/bmp_file.h"
#include "canvas/canvas.h"
#include "support/bmp_reader.h"
#include "support/child_process.h"
#include "support/mount_namespace.h"
#include "support/scratch_dir.h"

namespace zelvar {
namespace {

using testing::ListDir;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

// The account that ordinary-user checks run as when the tests run as root.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

// What an earlier save left: not a picture, so any change shows.
const std::string kOldContent = "old picture \x01\x02\x03 bytes";

Canvas Picture(int width, int height) {
  Canvas canvas;
  EXPECT_TRUE(canvas.Resize(width, height).ok());
  canvas.FillBox(0, 0, width, height, PackColor(250, 128, 3));
  canvas.SetPixel(0, 0, PackColor(1, 2, 3));
  return canvas;
}

// Saves, failing the test instead of hanging for ever when the save blocks
// (opening a FIFO with no reader would): SIGALRM ends the test program.
Status SaveWithDeadline(const Canvas& canvas, const std::string& path) {
  alarm(60);
  Status s = SaveBmp(canvas, path);
  alarm(0);
  return s;
}

class SaveFaults : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(WriteBytes(old_, kOldContent)); }

  // The old file is intact and the directory holds exactly what it held.
  void ExpectNoTrace(const std::vector<std::string>& listing) {
    EXPECT_EQ(ReadBytes(old_), kOldContent);
    EXPECT_EQ(ListDir(dir_.path()), listing);
  }

  ScratchDir dir_;
  const std::string old_ = dir_ / "old.bmp";
  const Canvas canvas_ = Picture(16, 8);
};

TEST_F(SaveFaults, UnwritableNamesReportTheFileAndTheReason) {
  const struct {
    const char* what;
    // Prepares the scene in the directory and returns the path to save to.
    std::function<std::string(const ScratchDir&)> setup;
    // The message after the path.
    std::string reason;
  } cases[] = {
      {"missing directory", [](const ScratchDir& d) { return d / "no/such/dir/x.bmp"; },
       ": No such file or directory"},
      {"directory",
       [](const ScratchDir& d) {
         mkdir((d / "pics").c_str(), 0755);
         return d / "pics";
       },
       ": Is a directory"},
      {"directory with a slash",
       [](const ScratchDir& d) {
         mkdir((d / "pics").c_str(), 0755);
         return d / "pics/";
       },
       ": Is a directory"},
      {"FIFO",
       [](const ScratchDir& d) {
         mkfifo((d / "pipe").c_str(), 0666);
         return d / "pipe";
       },
       ": not a regular file"},
      {"link to a FIFO",
       [](const ScratchDir& d) {
         mkfifo((d / "pipe").c_str(), 0666);
         symlink("pipe", (d / "pipe-link").c_str());
         return d / "pipe-link";
       },
       ": not a regular file"},
      {"socket",
       [](const ScratchDir& d) {
         const std::string path = d / "sock";
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
         const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
         bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
         close(fd);
         return path;
       },
       ": not a regular file"},
      {"full device", [](const ScratchDir&) { return std::string("/dev/full"); },
       ": not a regular file"},
      {"null device", [](const ScratchDir&) { return std::string("/dev/null"); },
       ": not a regular file"},
      {"link to a device",
       [](const ScratchDir& d) {
         symlink("/dev/full", (d / "full-link").c_str());
         return d / "full-link";
       },
       ": not a regular file"},
      {"file used as a directory", [](const ScratchDir& d) { return d / "old.bmp/x.bmp"; },
       ": Not a directory"},
      {"link loop",
       [](const ScratchDir& d) {
         symlink("loop-b", (d / "loop-a").c_str());
         symlink("loop-a", (d / "loop-b").c_str());
         return d / "loop-a";
       },
       ": Too many levels of symbolic links"},
      {"name too long", [](const ScratchDir& d) { return d / std::string(300, 'x'); },
       ": File name too long"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = c.setup(dir_);
    const std::vector<std::string> listing = ListDir(dir_.path());
    const Status s = SaveWithDeadline(canvas_, path);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.message(), path + c.reason);
    ExpectNoTrace(listing);
  }
  // The links are still links, and the devices still devices.
  struct stat st {};
  ASSERT_EQ(lstat((dir_ / "full-link").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(stat("/dev/full", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  ASSERT_EQ(stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(SaveFaults, EmptyNameIsRefused) {
  const std::vector<std::string> listing = ListDir(dir_.path());
  const Status s = SaveBmp(canvas_, "");
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.message(), "(no file name): No such file or directory");
  ExpectNoTrace(listing);
}

// Runs `save` as an ordinary user, whose permission bits bind: directly when
// the tests are not run as root, else in a child process that gives root up
// and becomes `nobody`. Returns the save's message, or kChildSkip + reason.
std::string AsOrdinaryUser(const std::function<std::string()>& save) {
  if (geteuid() != 0) return save();
  const testing::ChildOutcome outcome = testing::RunInChild([&]() -> std::string {
    if (setgroups(0, nullptr) != 0 || setgid(kNogroup) != 0 || setuid(kNobody) != 0) {
      return std::string(testing::kChildSkip) +
             "running as root, and giving root up failed: " + std::strerror(errno);
    }
    return save();
  });
  return outcome.completed ? outcome.report : "child failed: " + outcome.report;
}

// Who the files of an ordinary-user check belong to.
void GiveToOrdinaryUser(const std::string& path) {
  if (geteuid() == 0) {
    ASSERT_EQ(chown(path.c_str(), kNobody, kNogroup), 0) << path;
  }
}

TEST_F(SaveFaults, ReadOnlyFileIsNotReplaced) {
  ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);  // nobody may look inside
  GiveToOrdinaryUser(dir_.path());
  GiveToOrdinaryUser(old_);
  ASSERT_EQ(chmod(old_.c_str(), 0444), 0);
  const std::vector<std::string> listing = ListDir(dir_.path());

  const std::string message = AsOrdinaryUser([&] { return SaveBmp(canvas_, old_).message(); });
  if (message.starts_with(testing::kChildSkip)) GTEST_SKIP() << message;
  EXPECT_EQ(message, old_ + ": Permission denied");
  ExpectNoTrace(listing);
}

// A folder the user may not write takes no new file. A file in it that the
// user may write has no room for a new file beside it, so it is written in
// place; one the user may not write is refused as anywhere else.
TEST_F(SaveFaults, ReadOnlyDirectoryTakesNoNewFile) {
  const std::string locked = dir_ / "locked";
  const std::string inside = locked + "/old.bmp";
  const std::string readOnly = locked + "/read-only.bmp";
  ASSERT_EQ(mkdir(locked.c_str(), 0755), 0);
  ASSERT_TRUE(WriteBytes(inside, kOldContent));
  ASSERT_TRUE(WriteBytes(readOnly, kOldContent));
  ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
  ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
  GiveToOrdinaryUser(locked);
  GiveToOrdinaryUser(inside);
  GiveToOrdinaryUser(readOnly);
  ASSERT_EQ(chmod(locked.c_str(), 0555), 0);

  const std::string message = AsOrdinaryUser([&] {
    std::string report = SaveBmp(canvas_, inside).message();
    report += " | " + SaveBmp(canvas_, readOnly).message();
    report += " | " + SaveBmp(canvas_, locked + "/new.bmp").message();
    return report;
  });
  if (message.starts_with(testing::kChildSkip)) GTEST_SKIP() << message;
  EXPECT_EQ(message,
            " | " + readOnly + ": Permission denied | " + locked + "/new.bmp: Permission denied");
  testing::BmpImage image;
  std::string error;
  ASSERT_TRUE(testing::ReadBmp(inside, &image, &error)) << error;
  EXPECT_EQ(image.at(0, 0), PackColor(1, 2, 3));
  EXPECT_EQ(ReadBytes(readOnly), kOldContent);
  EXPECT_EQ(ListDir(locked), (std::vector<std::string>{"old.bmp", "read-only.bmp"}));
}

// A full disk without root: a file size limit makes writes past it fail
// with EFBIG (SIGXFSZ ignored, so the write reports it instead of the signal
// ending the process). The limits fall inside the header-and-first-rows
// write and past a short write in the middle of a row.
TEST_F(SaveFaults, WriteFailureMidwayLeavesTheOldFile) {
  const Canvas big = Picture(1024, 768);
  const std::vector<std::string> listing = ListDir(dir_.path());
  for (const rlim_t limit : {rlim_t{40}, rlim_t{4096}, rlim_t{(1 << 20) + 7}}) {
    SCOPED_TRACE(limit);
    const testing::ChildOutcome outcome = testing::RunInChild([&]() -> std::string {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit rl{limit, limit};
      if (setrlimit(RLIMIT_FSIZE, &rl) != 0) return "setrlimit failed";
      return SaveBmp(big, old_).message();
    });
    ASSERT_TRUE(outcome.completed) << outcome.report;
    EXPECT_EQ(outcome.report, old_ + ": File too large");
    ExpectNoTrace(listing);
  }
}

// A really full disk: a 64 KiB tmpfs, mounted in a child's own mount
// namespace so that it vanishes with the child.
TEST_F(SaveFaults, FullDiskLeavesTheOldFile) {
  const std::string mnt = dir_ / "mnt";
  ASSERT_EQ(mkdir(mnt.c_str(), 0755), 0);
  const std::string target = mnt + "/old.bmp";
  const Canvas big = Picture(1024, 768);
  const testing::ChildOutcome outcome = testing::RunInChild([&]() -> std::string {
    if (std::string why = zelvar::test::EnterPrivateMountNamespace(); !why.empty()) {
      return testing::kChildSkip + why;
    }
    if (mount("zelvar-test", mnt.c_str(), "tmpfs", 0, "size=64k") != 0) {
      return testing::kChildSkip + std::string("cannot mount a tmpfs: ") + std::strerror(errno);
    }
    if (!WriteBytes(target, kOldContent)) return "cannot write the old file";
    const Status s = SaveBmp(big, target);
    const bool intact = ReadBytes(target) == kOldContent;
    const bool clean = ListDir(mnt) == std::vector<std::string>{"old.bmp"};
    return s.message() + (intact ? " | old file intact" : " | old file changed") +
           (clean ? " | no temporary file" : " | files left behind");
  });
  ASSERT_TRUE(outcome.completed) << outcome.report;
  if (outcome.report.starts_with(testing::kChildSkip)) GTEST_SKIP() << outcome.report;
  EXPECT_EQ(outcome.report,
            target + ": No space left on device | old file intact | no temporary file");
}

// What a successful save keeps and where it writes.
class SafeSave : public ::testing::Test {
 protected:
  // The file holds the test picture.
  void ExpectPicture(const std::string& path) {
    testing::BmpImage image;
    std::string error;
    ASSERT_TRUE(testing::ReadBmp(path, &image, &error)) << error;
    EXPECT_EQ(image.width, 16);
    EXPECT_EQ(image.height, 8);
    EXPECT_EQ(image.at(0, 0), PackColor(1, 2, 3));
    EXPECT_EQ(image.at(15, 7), PackColor(250, 128, 3));
  }
  mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
  }

  ScratchDir dir_;
  const Canvas canvas_ = Picture(16, 8);
};

TEST_F(SafeSave, ReplacedFileKeepsItsPermissionBits) {
  const std::string path = dir_ / "kept.bmp";
  for (const mode_t mode : {0600, 0640, 0604, 0660, 0755}) {
    SCOPED_TRACE(mode);
    ASSERT_TRUE(WriteBytes(path, kOldContent));
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    ASSERT_TRUE(SaveBmp(canvas_, path).ok());
    EXPECT_EQ(ModeOf(path), mode);
    ExpectPicture(path);
  }
}

TEST_F(SafeSave, ReplacedFileKeepsItsOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can save over another user's file";
  const std::string path = dir_ / "theirs.bmp";
  ASSERT_TRUE(WriteBytes(path, kOldContent));
  ASSERT_EQ(chown(path.c_str(), kNobody, kNogroup), 0);
  ASSERT_TRUE(SaveBmp(canvas_, path).ok());
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kNobody);
  EXPECT_EQ(st.st_gid, kNogroup);
  ExpectPicture(path);
}

TEST_F(SafeSave, NewFileTakesTheUmask) {
  const mode_t saved = umask(0);
  const struct { mode_t mask, mode; } cases[] = {{022, 0644}, {027, 0640}, {077, 0600}, {0, 0666}};
  for (const auto& c : cases) {
    umask(c.mask);
    const std::string path = dir_ / ("new-" + std::to_string(c.mask) + ".bmp");
    const Status s = SaveBmp(canvas_, path);
    EXPECT_TRUE(s.ok()) << s.message();
    EXPECT_EQ(ModeOf(path), c.mode) << "umask " << c.mask;
  }
  umask(saved);
}

TEST_F(SafeSave, LinkIsFollowedFromItsOwnDirectory) {
  // sub/link -> ../real.bmp: relative to sub/, not to the current directory.
  ASSERT_EQ(mkdir((dir_ / "sub").c_str(), 0755), 0);
  ASSERT_TRUE(WriteBytes(dir_ / "real.bmp", kOldContent));
  ASSERT_EQ(chmod((dir_ / "real.bmp").c_str(), 0640), 0);
  ASSERT_EQ(symlink("../real.bmp", (dir_ / "sub/link").c_str()), 0);
  // And a chain: chain -> sub/link.
  ASSERT_EQ(symlink("sub/link", (dir_ / "chain").c_str()), 0);

  for (const char* name : {"sub/link", "chain"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(WriteBytes(dir_ / "real.bmp", kOldContent));
    const Status s = SaveBmp(canvas_, dir_ / name);
    ASSERT_TRUE(s.ok()) << s.message();
    ExpectPicture(dir_ / "real.bmp");
    EXPECT_EQ(ModeOf(dir_ / "real.bmp"), 0640u);
    char target[64] = {};
    ASSERT_GT(readlink((dir_ / "sub/link").c_str(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "../real.bmp");
    EXPECT_EQ(ListDir(dir_ / "sub"), std::vector<std::string>{"link"});
    EXPECT_EQ(ListDir(dir_.path()), (std::vector<std::string>{"chain", "real.bmp", "sub"}));
  }
}

TEST_F(SafeSave, DanglingLinkCreatesTheFileItNames) {
  ASSERT_EQ(symlink("made.bmp", (dir_ / "link").c_str()), 0);
  const Status s = SaveBmp(canvas_, dir_ / "link");
  ASSERT_TRUE(s.ok()) << s.message();
  ExpectPicture(dir_ / "made.bmp");
  struct stat st {};
  ASSERT_EQ(lstat((dir_ / "link").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST_F(SafeSave, RelativeNameIsUsedUnchangedInTheCurrentDirectory) {
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  const Status plain = SaveBmp(canvas_, "picture");  // no extension is added
  const Status dotted = SaveBmp(canvas_, "./second.BMP");
  ASSERT_EQ(chdir(previous), 0);
  ASSERT_TRUE(plain.ok()) << plain.message();
  ASSERT_TRUE(dotted.ok()) << dotted.message();
  EXPECT_EQ(ListDir(dir_.path()), (std::vector<std::string>{"picture", "second.BMP"}));
  ExpectPicture(dir_ / "picture");
}

}  // namespace
}  // namespace zelvar
