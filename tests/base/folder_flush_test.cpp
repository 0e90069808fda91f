// A save flushes the target's folder once the new file has taken the
// target's name, so that the name survives a crash as well as the data; a
// folder that refuses to be flushed does not fail the save. Watched by the
// kind of descriptor flushed and the moment the name was taken, for a file
// system with unnamed files and one without.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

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

struct Watch {
  bool withoutUnnamedFiles = false;
  int folderSyncErrno = 0;  // 0: folders are flushed
  bool nameTaken = false;   // "pic.bmp" names the new file
  int folderSyncsAfterName = 0;
  int folderSyncsBeforeName = 0;
};
Watch watch;

bool IsFolder(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

const SystemCalls kWatchingCalls = {
    .openAt = [](int dirFd, const char* path, int flags, mode_t mode) -> int {
      if (watch.withoutUnnamedFiles && (flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
      }
      return OperatingSystemCalls().openAt(dirFd, path, flags, mode);
    },
    .sync = [](int fd) -> int {
      if (IsFolder(fd)) {
        ++(watch.nameTaken ? watch.folderSyncsAfterName : watch.folderSyncsBeforeName);
        if (watch.folderSyncErrno != 0) {
          errno = watch.folderSyncErrno;
          return -1;
        }
      }
      return OperatingSystemCalls().sync(fd);
    },
    .linkAt = [](int fromDirFd, const char* from, int toDirFd, const char* to, int flags) -> int {
      const int result = OperatingSystemCalls().linkAt(fromDirFd, from, toDirFd, to, flags);
      if (result == 0 && std::string(to) == "pic.bmp") watch.nameTaken = true;
      return result;
    },
    .renameAt = [](int fromDirFd, const char* from, int toDirFd, const char* to) -> int {
      const int result = OperatingSystemCalls().renameAt(fromDirFd, from, toDirFd, to);
      if (result == 0 && std::string(to) == "pic.bmp") watch.nameTaken = true;
      return result;
    },
};

TEST(SaveFolderFlush, TheFolderIsFlushedAfterTheNewFileTakesTheName) {
  for (const bool withoutUnnamedFiles : {false, true}) {
    for (const int folderSyncErrno : {0, EIO, EINVAL}) {
      SCOPED_TRACE(::testing::Message() << "without unnamed files " << withoutUnnamedFiles
                                        << ", folder flush errno " << folderSyncErrno);
      ScratchDir dir;
      ASSERT_TRUE(WriteBytes(dir / "pic.bmp", "the old picture"));
      watch = Watch{withoutUnnamedFiles, folderSyncErrno};
      Status s;
      {
        const ScopedSystemCalls watching(kWatchingCalls);
        ReplacementFile file;
        s = file.Open(dir / "pic.bmp");
        if (s.ok()) s = file.Write("the new picture", 15);
        if (s.ok()) s = file.Commit();
      }
      EXPECT_EQ(s.message(), "");
      EXPECT_TRUE(watch.nameTaken);
      EXPECT_GE(watch.folderSyncsAfterName, 1);
      EXPECT_EQ(ReadBytes(dir / "pic.bmp"), "the new picture");
      EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"pic.bmp"});
    }
  }
}

}  // namespace
}  // namespace zelvar
