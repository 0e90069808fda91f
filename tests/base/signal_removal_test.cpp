// The signal removal of a temporary file on its own, without a save around
// it: a process that registers a file and is then ended by SIGINT, SIGTERM
// or SIGHUP removes that file, and only that file, and still ends by the
// signal; a file whose registration ended stays.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/temporary_files.h"
#include "support/scratch_dir.h"

namespace zelvar {
namespace {

using testing::ListDir;
using testing::ScratchDir;
using testing::WriteBytes;

constexpr int kSignalIgnored = 77;

// In a child: registers `registered` in `folder` (and ends that
// registration again when `unregister`), then sends itself `signal`. The
// status the child ended with.
int RegisterAndSignal(const std::string& folder, const char* registered, bool unregister,
                      int signal) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) {
      _exit(kSignalIgnored);
    }
    const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) _exit(3);
    const int slot = RegisterForSignalRemoval(folderFd, registered);
    if (slot < 0) _exit(4);
    if (unregister) UnregisterForSignalRemoval(slot);
    raise(signal);
    _exit(5);  // the signal did not end the process
  }
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

TEST(SignalRemoval, TheRegisteredFileGoesAndTheSignalStillEndsTheProcess) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    ScratchDir dir;
    ASSERT_TRUE(WriteBytes(dir / ".pic.bmp.tmp", "half a picture"));
    ASSERT_TRUE(WriteBytes(dir / "pic.bmp", "the old picture"));
    const int status = RegisterAndSignal(dir.path(), ".pic.bmp.tmp", false, signal);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kSignalIgnored) {
      GTEST_SKIP() << "the signal is ignored in this test run";
    }
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"pic.bmp"});
  }
}

TEST(SignalRemoval, AFileNoLongerRegisteredStays) {
  ScratchDir dir;
  ASSERT_TRUE(WriteBytes(dir / ".pic.bmp.tmp", "a finished picture"));
  const int status = RegisterAndSignal(dir.path(), ".pic.bmp.tmp", true, SIGTERM);
  if (WIFEXITED(status) && WEXITSTATUS(status) == kSignalIgnored) {
    GTEST_SKIP() << "SIGTERM is ignored in this test run";
  }
  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{".pic.bmp.tmp"});
}

}  // namespace
}  // namespace zelvar
