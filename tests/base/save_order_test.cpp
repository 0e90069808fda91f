// The order of the system calls of one save, watched through the file
// helpers' table of system calls: the new file's data reaches the disk
// before the file takes the target's name, and the folder is flushed after
// that, on every road a save can take. The same table makes single calls
// fail, to show that each failure is reported with its reason and leaves
// nothing behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "base/file_replace.h"
#include "base/system_calls.h"
#include "support/scratch_dir.h"

namespace zelvar {
namespace {

using testing::ListDir;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

const std::string kOldContent = "old content, longer than the new one";
const std::string kNewContent = "new content";

// The calls of one save, in order, each with what it worked on: "new" (the
// new file), "target" (the target opened in place), "folder", and for names
// "temporary" or "target". Repeated writes to one file count once.
struct Trace {
  std::vector<std::string> calls;
  std::map<int, std::string> files;  // open descriptor -> what it is
  std::string targetName;
  // Calls to fail, by their trace text, with the errno each fails with.
  std::map<std::string, int> failures;
};
Trace trace;

std::string FileOf(int fd) {
  if (auto it = trace.files.find(fd); it != trace.files.end()) return it->second;
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) return "folder";
  return "fd?";
}

std::string NameOf(const char* name) {
  if (name == trace.targetName) return "target";
  if (std::string(name).starts_with("." + trace.targetName + ".zelvar-")) return "temporary";
  if (std::string(name).starts_with("/proc/self/fd/")) return FileOf(std::atoi(name + 14));
  return name;
}

// Records `call`; true when the test wants it to fail (errno is then set).
bool Record(const std::string& call) {
  if (trace.calls.empty() || trace.calls.back() != call || !call.starts_with("write")) {
    trace.calls.push_back(call);
  }
  const auto failure = trace.failures.find(call);
  if (failure == trace.failures.end()) return false;
  trace.calls.back() += " FAILS";
  errno = failure->second;
  return true;
}

const SystemCalls kRecordingCalls = {
    .openAt = [](int dirFd, const char* path, int flags, mode_t mode) -> int {
      const bool unnamed = (flags & O_TMPFILE) == O_TMPFILE;
      const std::string what = unnamed || (flags & O_CREAT) != 0 ? "new" : "target";
      if (Record("open " + what + (unnamed ? " unnamed" : ""))) return -1;
      const int fd = OperatingSystemCalls().openAt(dirFd, path, flags, mode);
      if (fd >= 0) trace.files[fd] = what;
      return fd;
    },
    .writeVector = [](int fd, const iovec* pieces, int count) -> ssize_t {
      if (Record("write " + FileOf(fd))) return -1;
      return OperatingSystemCalls().writeVector(fd, pieces, count);
    },
    .readAt = [](int fd, void* buffer, size_t size, off_t offset) -> ssize_t {
      if (Record("read " + FileOf(fd))) return -1;
      return OperatingSystemCalls().readAt(fd, buffer, size, offset);
    },
    .sync = [](int fd) -> int {
      if (Record("sync " + FileOf(fd))) return -1;
      return OperatingSystemCalls().sync(fd);
    },
    .truncate = [](int fd, off_t length) -> int {
      if (Record("truncate " + FileOf(fd))) return -1;
      return OperatingSystemCalls().truncate(fd, length);
    },
    .linkAt = [](int fromDirFd, const char* from, int toDirFd, const char* to, int flags) -> int {
      if (Record("link " + NameOf(from) + " as " + NameOf(to))) return -1;
      return OperatingSystemCalls().linkAt(fromDirFd, from, toDirFd, to, flags);
    },
    .renameAt = [](int fromDirFd, const char* from, int toDirFd, const char* to) -> int {
      if (Record("rename " + NameOf(from) + " as " + NameOf(to))) return -1;
      return OperatingSystemCalls().renameAt(fromDirFd, from, toDirFd, to);
    },
    .unlinkAt = [](int dirFd, const char* path, int flags) -> int {
      if (Record("unlink " + NameOf(path))) return -1;
      return OperatingSystemCalls().unlinkAt(dirFd, path, flags);
    },
    .close = [](int fd) -> int {
      const std::string what = FileOf(fd);
      trace.files.erase(fd);
      if (Record("close " + what)) return -1;
      return OperatingSystemCalls().close(fd);
    },
};

// Which road the save is made to take; the real file system takes the first.
enum class Road { kUnnamed, kNamed, kInPlace, kInPlaceAfterRename };

class SaveOrder : public ::testing::Test {
 protected:
  // Saves kNewContent to `name` in the scratch folder along `road`, with
  // `failCall` failing with `failErrno` when given, recording the calls.
  // Returns the save's message ("" for success).
  std::string Save(const std::string& name, Road road, const std::string& failCall = "",
                   int failErrno = 0) {
    trace = Trace{};
    trace.targetName = name;
    switch (road) {
      case Road::kUnnamed: break;
      // A file system without unnamed files.
      case Road::kNamed: trace.failures["open new unnamed"] = EOPNOTSUPP; break;
      // A folder the user may not write, holding a file the user may write.
      case Road::kInPlace: trace.failures["open new unnamed"] = EACCES; break;
      // A sticky folder: the new file may not replace another user's file.
      case Road::kInPlaceAfterRename: trace.failures["rename temporary as target"] = EPERM; break;
    }
    if (!failCall.empty()) trace.failures[failCall] = failErrno;
    const ScopedSystemCalls recording(kRecordingCalls);
    ReplacementFile file;
    Status s = file.Open(dir_ / name);
    // Three pieces in two calls, so "write" stands for more than one call.
    if (s.ok()) s = file.Write(kNewContent.data(), 4);
    if (s.ok()) {
      const ByteRange rest[] = {{kNewContent.data() + 4, 3}, {kNewContent.data() + 7, 4}};
      s = file.Write(rest);
    }
    if (s.ok()) s = file.Commit();
    return s.message();
  }

  ScratchDir dir_;
};

TEST_F(SaveOrder, DataIsOnDiskBeforeItTakesTheNameAndTheFolderIsFlushedAfter) {
  const struct {
    const char* what;
    Road road;
    bool targetExists;
    std::vector<std::string> calls;
  } cases[] = {
      {"unnamed new file replacing an old one",
       Road::kUnnamed,
       true,
       {"open new unnamed", "write new", "sync new", "link new as temporary",
        "rename temporary as target", "sync folder", "close new"}},
      {"unnamed new file, no old one",
       Road::kUnnamed,
       false,
       {"open new unnamed", "write new", "sync new", "link new as target", "sync folder",
        "close new"}},
      {"named new file",
       Road::kNamed,
       true,
       {"open new unnamed FAILS", "open new", "write new", "sync new", "rename temporary as target",
        "sync folder", "close new"}},
      {"named new file, no old one",
       Road::kNamed,
       false,
       {"open new unnamed FAILS", "open new", "write new", "sync new", "rename temporary as target",
        "sync folder", "close new"}},
      {"in place: no new file possible",
       Road::kInPlace,
       true,
       {"open new unnamed FAILS", "open target", "write target", "truncate target", "sync target",
        "close target"}},
      {"in place: the new file may not take the name",
       Road::kInPlaceAfterRename,
       true,
       {"open new unnamed", "write new", "sync new", "link new as temporary",
        "rename temporary as target FAILS", "unlink temporary", "open target", "read new",
        "write target", "close new", "truncate target", "sync target", "close target"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string target = dir_ / "pic.bmp";
    unlink(target.c_str());
    if (c.targetExists) {
      ASSERT_TRUE(WriteBytes(target, kOldContent));
    }
    EXPECT_EQ(Save("pic.bmp", c.road), "");
    EXPECT_EQ(trace.calls, c.calls);
    EXPECT_EQ(ReadBytes(target), kNewContent);
    EXPECT_EQ(ListDir(dir_.path()), std::vector<std::string>{"pic.bmp"});
  }
}

TEST_F(SaveOrder, EachFailingCallIsReportedAndLeavesTheOldFile) {
  const std::string target = dir_ / "pic.bmp";
  const struct {
    Road road;
    const char* call;
    int err;
    const char* reason;
  } cases[] = {
      {Road::kUnnamed, "open new unnamed", ENOSPC, "No space left on device"},
      {Road::kUnnamed, "write new", EIO, "Input/output error"},
      {Road::kUnnamed, "sync new", EIO, "Input/output error"},
      {Road::kUnnamed, "link new as temporary", EMLINK, "Too many links"},
      {Road::kUnnamed, "rename temporary as target", EXDEV, "Invalid cross-device link"},
      {Road::kNamed, "open new", EDQUOT, "Disk quota exceeded"},
      {Road::kNamed, "write new", EFBIG, "File too large"},
      {Road::kNamed, "sync new", EIO, "Input/output error"},
      {Road::kNamed, "rename temporary as target", EIO, "Input/output error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    ASSERT_TRUE(WriteBytes(target, kOldContent));
    EXPECT_EQ(Save("pic.bmp", c.road, c.call, c.err), target + ": " + c.reason);
    EXPECT_EQ(ReadBytes(target), kOldContent);
    EXPECT_EQ(ListDir(dir_.path()), std::vector<std::string>{"pic.bmp"});
  }
}

}  // namespace
}  // namespace zelvar
