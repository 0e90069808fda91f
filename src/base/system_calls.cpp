/*
 * Fills a table of function pointers with thin wrappers around the system calls and keeps an
 * atomic pointer to the table in use, which Sys reads. ScopedSystemCalls copies a test's table,
 * fills its null entries from the operating system's table, installs the copy and puts back the
 * pointer it found when destroyed. Nested scopes must therefore end in the reverse order of their
 * creation, or a pointer to a destroyed copy is left installed.
 */
#include "base/system_calls.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>

namespace zelvar {
namespace {

// The operating system's calls as plain functions (openat takes its mode
// through varargs, so it cannot be taken by address as it is).
int OpenAt(int dirFd, const char* path, int flags, mode_t mode) {
  return ::openat(dirFd, path, flags, mode);
}
ssize_t WriteVector(int fd, const iovec* pieces, int count) {
  return ::writev(fd, pieces, count);
}
ssize_t ReadAt(int fd, void* buffer, size_t size, off_t offset) {
  return ::pread(fd, buffer, size, offset);
}
int Sync(int fd) {
  return ::fsync(fd);
}
int Truncate(int fd, off_t length) {
  return ::ftruncate(fd, length);
}
int LinkAt(int fromDirFd, const char* from, int toDirFd, const char* to, int flags) {
  return ::linkat(fromDirFd, from, toDirFd, to, flags);
}
int RenameAt(int fromDirFd, const char* from, int toDirFd, const char* to) {
  return ::renameat(fromDirFd, from, toDirFd, to);
}
int UnlinkAt(int dirFd, const char* path, int flags) {
  return ::unlinkat(dirFd, path, flags);
}
int Close(int fd) {
  return ::close(fd);
}
int StatAt(int dirFd, const char* path, struct stat* status, int flags) {
  return ::fstatat(dirFd, path, status, flags);
}
int FileStatus(int fd, struct stat* status) {
  return ::fstat(fd, status);
}

const SystemCalls kOperatingSystem = {
    .openAt = OpenAt,
    .writeVector = WriteVector,
    .readAt = ReadAt,
    .sync = Sync,
    .truncate = Truncate,
    .linkAt = LinkAt,
    .renameAt = RenameAt,
    .unlinkAt = UnlinkAt,
    .close = Close,
    .statAt = StatAt,
    .fileStatus = FileStatus,
};

// Starts at the operating system's table, so Sys works before any test installs one; the release
// stores pair with the acquire loads, so a reader sees a fully filled table.
std::atomic<const SystemCalls*> current{&kOperatingSystem};

}  // namespace

const SystemCalls& OperatingSystemCalls() {
  return kOperatingSystem;
}

const SystemCalls& Sys() {
  return *current.load(std::memory_order_acquire);
}

// The pointer in use is saved before this object replaces it, so the destructor can put it back.
ScopedSystemCalls::ScopedSystemCalls(const SystemCalls& calls)
    : calls_(calls), previous_(current.load(std::memory_order_acquire)) {
  const SystemCalls& os = kOperatingSystem;
  // A test that sets only renameAt thus keeps the real calls for everything else.
  if (!calls_.openAt) calls_.openAt = os.openAt;
  if (!calls_.writeVector) calls_.writeVector = os.writeVector;
  if (!calls_.readAt) calls_.readAt = os.readAt;
  if (!calls_.sync) calls_.sync = os.sync;
  if (!calls_.truncate) calls_.truncate = os.truncate;
  if (!calls_.linkAt) calls_.linkAt = os.linkAt;
  if (!calls_.renameAt) calls_.renameAt = os.renameAt;
  if (!calls_.unlinkAt) calls_.unlinkAt = os.unlinkAt;
  if (!calls_.close) calls_.close = os.close;
  if (!calls_.statAt) calls_.statAt = os.statAt;
  if (!calls_.fileStatus) calls_.fileStatus = os.fileStatus;
  // The copy in calls_ is installed, not the caller's table, so the caller's table need not live
  // on, but this object must outlive every use of Sys made while it is installed.
  current.store(&calls_, std::memory_order_release);
}

ScopedSystemCalls::~ScopedSystemCalls() {
  current.store(previous_, std::memory_order_release);
}

}  // namespace zelvar
