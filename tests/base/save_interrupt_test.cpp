// A save interrupted by a signal in the middle of a large write: the old
// file stays as it was and no partial file survives. An unnamed new file
// never appears in the folder at all; a named one (file systems without
// unnamed files) is removed on SIGINT, SIGTERM and SIGHUP before the
// program ends with the signal's usual status, and after SIGKILL by the
// next save of the same target.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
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

const std::string kOldContent = "the picture saved before";

// A file system without unnamed files: O_TMPFILE is refused.
const SystemCalls kNoUnnamedFiles = {
    .openAt = [](int dirFd, const char* path, int flags, mode_t mode) -> int {
      if ((flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
      }
      return OperatingSystemCalls().openAt(dirFd, path, flags, mode);
    },
};

struct Interrupted {
  // The folder while the child was writing, and after it ended.
  std::vector<std::string> whileWriting;
  std::vector<std::string> afterwards;
  // The signal that ended the child, or -1 if something else did.
  int endedBy = -1;
};

// A child starts saving 64 MiB to `target` in 1 MiB pieces, says so after
// the first 16 MiB and waits; it then gets `signal`.
Interrupted InterruptSave(const std::string& folder, const std::string& target, int signal,
                          bool named) {
  Interrupted result;
  int ready[2];
  if (pipe(ready) != 0) return result;
  fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(ready[0]);
    static const std::vector<char> piece(1 << 20, 'x');
    const SystemCalls& calls = named ? kNoUnnamedFiles : OperatingSystemCalls();
    const ScopedSystemCalls scoped(calls);
    ReplacementFile file;
    if (!file.Open(target).ok()) _exit(3);
    for (int i = 0; i < 64; ++i) {
      if (!file.Write(piece.data(), piece.size()).ok()) _exit(4);
      if (i == 15 && write(ready[1], "w", 1) != 1) _exit(5);
      if (i == 15) pause();
    }
    _exit(file.Commit().ok() ? 0 : 6);
  }
  close(ready[1]);
  char byte = 0;
  const bool writing = read(ready[0], &byte, 1) == 1;
  close(ready[0]);
  if (writing) result.whileWriting = ListDir(folder);
  kill(child, signal);
  int status = 0;
  waitpid(child, &status, 0);
  if (writing && WIFSIGNALED(status)) result.endedBy = WTERMSIG(status);
  result.afterwards = ListDir(folder);
  return result;
}

bool IsTemporaryOf(const std::string& name, const std::string& target) {
  return name.starts_with("." + target + ".zelvar-") && name.ends_with(".tmp");
}

class SaveInterrupt : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(WriteBytes(target_, kOldContent)); }

  ScratchDir dir_;
  const std::string target_ = dir_ / "pic.bmp";
};

TEST_F(SaveInterrupt, UnnamedNewFileNeverAppears) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
    SCOPED_TRACE(strsignal(signal));
    const Interrupted run = InterruptSave(dir_.path(), target_, signal, false);
    EXPECT_EQ(run.endedBy, signal);
    EXPECT_EQ(run.whileWriting, std::vector<std::string>{"pic.bmp"});
    EXPECT_EQ(run.afterwards, std::vector<std::string>{"pic.bmp"});
    EXPECT_EQ(ReadBytes(target_), kOldContent);
  }
}

TEST_F(SaveInterrupt, NamedNewFileIsRemovedOnSignalsThatCanBeCaught) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    const Interrupted run = InterruptSave(dir_.path(), target_, signal, true);
    EXPECT_EQ(run.endedBy, signal);  // the usual status of that signal
    ASSERT_EQ(run.whileWriting.size(), 2u);
    EXPECT_TRUE(IsTemporaryOf(run.whileWriting[0], "pic.bmp")) << run.whileWriting[0];
    EXPECT_EQ(run.afterwards, std::vector<std::string>{"pic.bmp"});
    EXPECT_EQ(ReadBytes(target_), kOldContent);
  }
}

TEST_F(SaveInterrupt, NamedNewFileLeftBySigkillGoesWithTheNextSave) {
  const Interrupted run = InterruptSave(dir_.path(), target_, SIGKILL, true);
  EXPECT_EQ(run.endedBy, SIGKILL);
  ASSERT_EQ(run.afterwards.size(), 2u);
  const std::string stale = run.afterwards[0];
  EXPECT_TRUE(IsTemporaryOf(stale, "pic.bmp")) << stale;
  EXPECT_EQ(ReadBytes(target_), kOldContent);

  // Another target's save leaves it; the next save of its own target takes
  // it away, on either road.
  const std::string content = "new";
  const ByteRange piece{content.data(), content.size()};
  ASSERT_TRUE(ReplaceFile(dir_ / "other.bmp", std::span<const ByteRange>(&piece, 1)).ok());
  EXPECT_EQ(ListDir(dir_.path()), (std::vector<std::string>{stale, "other.bmp", "pic.bmp"}));
  ASSERT_TRUE(ReplaceFile(target_, std::span<const ByteRange>(&piece, 1)).ok());
  EXPECT_EQ(ListDir(dir_.path()), (std::vector<std::string>{"other.bmp", "pic.bmp"}));
  EXPECT_EQ(ReadBytes(target_), content);
}

// A temporary file is stale only when nobody holds it and its writer is
// gone: one of a running save, of a running process, or of another user
// stays.
TEST_F(SaveInterrupt, TemporaryFilesInUseAreNotTakenForStale) {
  const ScopedSystemCalls named(kNoUnnamedFiles);
  ReplacementFile running;
  ASSERT_TRUE(running.Open(target_).ok());
  const std::vector<std::string> during = ListDir(dir_.path());
  ASSERT_EQ(during.size(), 2u);
  // A save of the same target meanwhile (another window of the program).
  const std::string content = "new";
  const ByteRange piece{content.data(), content.size()};
  ASSERT_TRUE(ReplaceFile(target_, std::span<const ByteRange>(&piece, 1)).ok());
  EXPECT_EQ(ListDir(dir_.path()), during);
  // Unlocked, but its writer (pid 1) runs.
  const std::string init = dir_ / ".pic.bmp.zelvar-1-abcdefgh.tmp";
  ASSERT_TRUE(WriteBytes(init, "x"));
  ASSERT_TRUE(ReplaceFile(target_, std::span<const ByteRange>(&piece, 1)).ok());
  EXPECT_EQ(ReadBytes(init), "x");
  ASSERT_TRUE(running.Write(content.data(), content.size()).ok());
  ASSERT_TRUE(running.Commit().ok());
  EXPECT_EQ(ListDir(dir_.path()),
            (std::vector<std::string>{".pic.bmp.zelvar-1-abcdefgh.tmp", "pic.bmp"}));
}

}  // namespace
}  // namespace zelvar
