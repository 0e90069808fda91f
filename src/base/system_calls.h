// The system calls through which the file helpers look at, open, create,
// fill, flush and move files, gathered in one table. The program always
// uses the operating system's own; a test installs a table of its own to
// watch the order of the calls of one save, to make one of them fail or to
// change a file between two of them.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>

namespace zelvar {

/// One entry per system call, with the system call's arguments, result and
/// errno convention.
struct SystemCalls {
  /// openat(2); `mode` is used only with O_CREAT or O_TMPFILE.
  int (*openAt)(int dirFd, const char* path, int flags, mode_t mode) = nullptr;
  /// writev(2).
  ssize_t (*writeVector)(int fd, const iovec* pieces, int count) = nullptr;
  /// pread(2) (to copy a finished temporary file into the target).
  ssize_t (*readAt)(int fd, void* buffer, size_t size, off_t offset) = nullptr;
  /// fsync(2).
  int (*sync)(int fd) = nullptr;
  /// ftruncate(2).
  int (*truncate)(int fd, off_t length) = nullptr;
  /// linkat(2).
  int (*linkAt)(int fromDirFd, const char* from, int toDirFd, const char* to, int flags) = nullptr;
  /// renameat(2).
  int (*renameAt)(int fromDirFd, const char* from, int toDirFd, const char* to) = nullptr;
  /// unlinkat(2).
  int (*unlinkAt)(int dirFd, const char* path, int flags) = nullptr;
  /// close(2).
  int (*close)(int fd) = nullptr;
  /// fstatat(2) (a look at a file by name before opening it).
  int (*statAt)(int dirFd, const char* path, struct stat* status, int flags) = nullptr;
  /// fstat(2).
  int (*fileStatus)(int fd, struct stat* status) = nullptr;
};

/// The operating system's own calls.
const SystemCalls& OperatingSystemCalls();

/// The table in use (the operating system's unless a test replaced it).
const SystemCalls& Sys();

/// For tests: `calls` is the table in use while this object lives (entries
/// left null use the operating system's own). Not for concurrent saves.
class ScopedSystemCalls {
 public:
  explicit ScopedSystemCalls(const SystemCalls& calls);
  ~ScopedSystemCalls();
  ScopedSystemCalls(const ScopedSystemCalls&) = delete;
  ScopedSystemCalls& operator=(const ScopedSystemCalls&) = delete;

 private:
  SystemCalls calls_;
  const SystemCalls* previous_;
};

}  // namespace zelvar
