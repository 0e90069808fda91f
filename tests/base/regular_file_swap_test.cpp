// A file a user names that changes between the look and the open: a
// regular file when looked at, then a FIFO, a folder or a device by the
// time it is opened. The open file is checked again and refused by the
// kind it has now, and nothing stays open; a regular file put in its place
// is read, with the status of the file actually opened.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/regular_file.h"
#include "base/system_calls.h"
#include "support/scratch_dir.h"

namespace zelvar {
namespace {

using testing::ScratchDir;
using testing::WriteBytes;

// What the test does to the file right after the look, and the descriptors
// the open gave.
std::function<void()> afterLook;
std::vector<int> opened;

const SystemCalls kSwapAfterLook = {
    .openAt = [](int dirFd, const char* path, int flags, mode_t mode) -> int {
      const int fd = OperatingSystemCalls().openAt(dirFd, path, flags, mode);
      if (fd >= 0) opened.push_back(fd);
      return fd;
    },
    .statAt = [](int dirFd, const char* path, struct stat* status, int flags) -> int {
      const int result = OperatingSystemCalls().statAt(dirFd, path, status, flags);
      if (afterLook) std::exchange(afterLook, nullptr)();
      return result;
    },
};

TEST(OpenRegularFile, ChecksTheOpenFileAgainWhenTheNameChangedAfterTheLook) {
  ScratchDir dir;
  const std::string name = dir / "COLOR.DAT";
  struct Case {
    const char* what;
    std::function<void()> swap;  // replaces `name` by something else
    std::string error;           // empty: opens
  };
  const Case cases[] = {
      {"a FIFO",
       [&] {
         ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
         ASSERT_EQ(::rename((dir / "fifo").c_str(), name.c_str()), 0);
       },
       name + ": not a regular file"},
      {"a folder",
       [&] {
         ASSERT_EQ(::unlink(name.c_str()), 0);
         ASSERT_EQ(::mkdir(name.c_str(), 0755), 0);
       },
       name + ": Is a directory"},
      {"/dev/zero",
       [&] {
         ASSERT_EQ(::unlink(name.c_str()), 0);
         ASSERT_EQ(::symlink("/dev/zero", name.c_str()), 0);
       },
       name + ": not a regular file"},
      {"another regular file",
       [&] {
         ASSERT_TRUE(WriteBytes(dir / "other", "0001,0002,0003"));
         ASSERT_EQ(::rename((dir / "other").c_str(), name.c_str()), 0);
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(name.c_str());
    ::rmdir(name.c_str());
    ASSERT_TRUE(WriteBytes(name, "0006,0008"));
    opened.clear();
    afterLook = c.swap;
    UniqueFd file;
    struct stat info {};
    Status s;
    {
      const ScopedSystemCalls swapping(kSwapAfterLook);
      s = OpenRegularFile(name, &file, &info);
    }
    ASSERT_FALSE(afterLook) << "the name was never looked at";
    ASSERT_EQ(opened.size(), 1u) << "the name was not opened once";
    EXPECT_EQ(s.ok() ? "" : s.message(), c.error);
    EXPECT_EQ(file.valid(), c.error.empty());
    if (s.ok()) {
      // The status is the open file's, not the one looked at.
      EXPECT_EQ(file.get(), opened[0]);
      EXPECT_EQ(info.st_size, 14);
      char bytes[4] = {};
      EXPECT_EQ(::read(file.get(), bytes, 4), 4);
      EXPECT_EQ(std::string(bytes, 4), "0001");
    } else {
      // The refused file was closed again.
      errno = 0;
      EXPECT_EQ(::fcntl(opened[0], F_GETFD), -1);
      EXPECT_EQ(errno, EBADF);
    }
  }
}

}  // namespace
}  // namespace zelvar
