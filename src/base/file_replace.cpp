#include "base/file_replace.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <new>

#include "base/current_folder.h"
#include "base/regular_file.h"
#include "base/system_calls.h"
#include "base/temporary_files.h"

namespace zelvar {
namespace {

// Pieces handed to one writev call (the POSIX minimum of IOV_MAX is 16, but
// Linux and the BSDs allow 1024).
constexpr int kPiecesPerWrite = 1024;
// Attempts at an unused temporary name before giving up.
constexpr int kTemporaryNameAttempts = 100;
// Bytes moved per read when a finished new file is copied into the target.
constexpr std::size_t kCopyChunk = 1 << 20;

// An unnamed file gets its name by linking /proc/self/fd/N; without /proc
// (AT_EMPTY_PATH would need a privilege) saves use named files.
bool CanNameUnnamedFiles() {
  static const bool available = ::access("/proc/self/fd", X_OK) == 0;
  return available;
}

std::string DescriptorPath(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

// Writes every piece in order with as few system calls as the pieces allow,
// continuing after short writes and interruptions, and counts the bytes in
// `written`. Returns 0 or an errno value.
int WriteAll(int fd, std::span<const ByteRange> pieces, std::uint64_t& written) {
  std::size_t index = 0;   // first piece not yet fully written
  std::size_t offset = 0;  // bytes of pieces[index] already written
  iovec batch[kPiecesPerWrite];
  for (;;) {
    while (index < pieces.size() && offset == pieces[index].size) {
      ++index;
      offset = 0;
    }
    if (index == pieces.size()) return 0;

    int count = 0;
    for (std::size_t j = index; j < pieces.size() && count < kPiecesPerWrite; ++j) {
      const std::size_t skip = j == index ? offset : 0;
      if (pieces[j].size == skip) continue;
      batch[count].iov_base = const_cast<char*>(static_cast<const char*>(pieces[j].data) + skip);
      batch[count].iov_len = pieces[j].size - skip;
      ++count;
    }
    const ssize_t n = Sys().writeVector(fd, batch, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // A regular file reports a full disk as an error, never as 0 bytes; a
    // 0 here would otherwise loop for ever.
    if (n == 0) return EIO;
    written += static_cast<std::uint64_t>(n);

    std::size_t left = static_cast<std::size_t>(n);
    while (left > 0) {
      const std::size_t rest = pieces[index].size - offset;
      if (left < rest) {
        offset += left;
        left = 0;
      } else {
        left -= rest;
        ++index;
        offset = 0;
      }
    }
  }
}

// Gives the new file the old file's owner, group and permission bits, so a
// save changes the content and nothing else. Only the owner of a file may
// give it away, so a failed chown is not an error (the file then belongs to
// whoever saved it, as with any newly written file); the mode is set last
// because chown clears the set-user-ID bit.
int KeepAttributes(int fd, const struct stat& old) {
  struct stat now {};
  if (::fstat(fd, &now) != 0) return errno;
  if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
      ::fchown(fd, old.st_uid, old.st_gid) != 0) {
    // A member of the old group may still hand the file to that group;
    // when that fails too the file keeps the saver's group.
    if (::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
    }
  }
  if (::fchmod(fd, old.st_mode & 07777) != 0) return errno;
  return 0;
}

// Opens the existing target `name` in `folder` for writing in place, without
// following a link and without truncating it. Returns the descriptor or -1
// with errno set.
int OpenTargetForWriting(int folder, const std::string& name) {
  const int fd = Sys().openAt(folder, name.c_str(),
                              O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
  if (fd < 0) return -1;
  // The name was a regular file a moment ago; writing a FIFO or a device
  // that took its place is as wrong as renaming over one.
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    Sys().close(fd);
    errno = EINVAL;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Finds the target of a save of `path` and checks what Open checks before
// it makes anything.
Status FindTarget(const std::string& path, SaveTarget& target) {
  if (path.empty()) return Status::FileError("(no file name)", ENOENT);
  // A name with a NUL in it would save to a different, shorter name.
  if (path.find('\0') != std::string::npos) return Status::FileError(path, ENOENT);
  if (Status s = CheckCurrentFolderFor(path); !s.ok()) return s;
  if (Status s = ResolveSaveTarget(path, target); !s.ok()) return s;
  if (target.exists) {
    // A FIFO, device or socket is never opened (a FIFO would block, a
    // device would take the bytes) and never renamed over.
    if (Status s = CheckRegularFile(path, target.status); !s.ok()) return s;
    // The rename needs only the folder's permission, so a file the user may
    // not write would otherwise be replaced all the same.
    if (::faccessat(target.folder.get(), target.name.c_str(), W_OK, AT_EACCESS) != 0) {
      return Status::FileError(path, errno);
    }
  }
  return Status::Ok();
}

}  // namespace

Status CheckReplaceable(const std::string& path) {
  SaveTarget target;
  if (Status s = FindTarget(path, target); !s.ok()) return s;
  // An existing file the user may write can always be written in place; a
  // new file needs a folder the user may write into.
  if (!target.exists && ::faccessat(target.folder.get(), ".", W_OK | X_OK, AT_EACCESS) != 0) {
    return Status::FileError(path, errno);
  }
  return Status::Ok();
}

ReplacementFile::~ReplacementFile() {
  Abort();
}

Status ReplacementFile::Fail(int err) {
  return Fail(Status::FileError(path_, err));
}

Status ReplacementFile::Fail(Status failure) {
  Abort();
  failure_ = std::move(failure);
  return failure_;
}

Status ReplacementFile::Open(const std::string& path) {
  Abort();
  failure_ = Status::Ok();
  written_ = 0;
  path_ = path;
  if (Status s = FindTarget(path, target_); !s.ok()) return Fail(std::move(s));
  if (target_.folderReadable) RemoveStaleTemporaries(target_.folder.get(), target_.name);

  int err = CreateNewFile();
  // No new file beside a file the user may write: write that file itself.
  if ((err == EACCES || err == EPERM) && target_.exists) err = OpenInPlace();
  if (err == 0 && mode_ != Mode::kInPlace && target_.exists) {
    err = KeepAttributes(fd_, target_.status);
  }
  if (err != 0) return Fail(err);
  return Status::Ok();
}

int ReplacementFile::CreateNewFile() {
  if (CanNameUnnamedFiles()) {
    const int fd = Sys().openAt(target_.folder.get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd >= 0) {
      fd_ = fd;
      mode_ = Mode::kUnnamed;
      // Locked before it ever has a name, so that no other save can take it
      // for a stale one in the moment it has one.
      ::flock(fd_, LOCK_EX);
      return 0;
    }
    // EOPNOTSUPP: the file system has no unnamed files; EISDIR and EINVAL:
    // the kernel does not know the flag. Anything else is a real refusal.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
  }
  return CreateNamedFile();
}

int ReplacementFile::ClaimTemporaryName(const std::function<int(const std::string& name)>& take) {
  const int folder = target_.folder.get();
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    std::string name = TemporaryName(target_.name);
    // Registered first, so that no moment passes in which the file exists
    // but a signal would leave it behind.
    const int slot = RegisterForSignalRemoval(folder, name);
    if (take(name) == 0) {
      temporaryName_ = std::move(name);
      signalSlot_ = slot;
      return 0;
    }
    const int err = errno;
    UnregisterForSignalRemoval(slot);
    if (err != EEXIST) return err;
  }
  return EEXIST;
}

int ReplacementFile::CreateNamedFile() {
  const int folder = target_.folder.get();
  const int err = ClaimTemporaryName([this, folder](const std::string& name) {
    const int fd = Sys().openAt(folder, name.c_str(),
                                O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    fd_ = fd;
    return 0;
  });
  if (err != 0) return err;
  mode_ = Mode::kNamed;
  ::flock(fd_, LOCK_EX);
  return 0;
}

int ReplacementFile::OpenInPlace() {
  const int fd = OpenTargetForWriting(target_.folder.get(), target_.name);
  if (fd < 0) return errno;
  fd_ = fd;
  mode_ = Mode::kInPlace;
  return 0;
}

Status ReplacementFile::Write(const void* data, std::size_t size) {
  const ByteRange piece{data, size};
  return Write(std::span<const ByteRange>(&piece, 1));
}

Status ReplacementFile::Write(std::span<const ByteRange> pieces) {
  if (!failure_.ok()) return failure_;
  if (mode_ == Mode::kClosed) return Status::FileError(path_, EBADF);
  if (const int err = WriteAll(fd_, pieces, written_); err != 0) return Fail(err);
  return Status::Ok();
}

Status ReplacementFile::Commit() {
  if (!failure_.ok()) return failure_;
  if (mode_ == Mode::kClosed) return Status::FileError(path_, EBADF);
  int err = 0;
  if (mode_ == Mode::kInPlace) {
    // What is left of a longer old content goes; then the new content is
    // flushed like any other.
    if (Sys().truncate(fd_, static_cast<off_t>(written_)) != 0 || Sys().sync(fd_) != 0) err = errno;
  } else if (Sys().sync(fd_) != 0) {
    // The data must be on disk before it takes the target's name; otherwise
    // a crash could leave an empty or partial file under that name.
    err = errno;
  } else {
    err = PutInPlace();
  }
  if (err != 0) return Fail(err);

  // Flush the folder so the new name itself survives a crash. The new file
  // is already in place and complete, so a failure here (some file systems
  // refuse to sync a folder) does not make the save a failure.
  if (mode_ != Mode::kInPlace && target_.folderReadable) Sys().sync(target_.folder.get());
  Sys().close(fd_);
  fd_ = -1;
  target_ = SaveTarget{};
  mode_ = Mode::kClosed;
  return Status::Ok();
}

int ReplacementFile::PutInPlace() {
  const int folder = target_.folder.get();
  if (mode_ == Mode::kUnnamed) {
    if (!target_.exists) {
      // A new file takes its name at once, never showing under another.
      if (Sys().linkAt(AT_FDCWD, DescriptorPath(fd_).c_str(), folder, target_.name.c_str(),
                       AT_SYMLINK_FOLLOW) == 0) {
        return 0;
      }
      // Another program made the file in the meantime: it is replaced like
      // any existing file.
      if (errno != EEXIST) return errno;
    }
    // link() cannot replace a file, so the new file takes a temporary name
    // for the moment of the rename.
    if (const int err = LinkUnderTemporaryName(); err != 0) return err;
  }
  if (Sys().renameAt(folder, temporaryName_.c_str(), folder, target_.name.c_str()) == 0) {
    temporaryName_.clear();
    UnregisterForSignalRemoval(std::exchange(signalSlot_, -1));
    return 0;
  }
  const int err = errno;
  // A sticky folder lets only the owners of the folder and of the file
  // replace it; a user who may write the file writes it in place.
  if ((err == EPERM || err == EACCES) && target_.exists) {
    DropTemporaryName();
    return CopyIntoTarget();
  }
  return err;
}

int ReplacementFile::LinkUnderTemporaryName() {
  const int folder = target_.folder.get();
  const std::string from = DescriptorPath(fd_);
  return ClaimTemporaryName([folder, &from](const std::string& name) {
    return Sys().linkAt(AT_FDCWD, from.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW);
  });
}

int ReplacementFile::CopyIntoTarget() {
  const int target = OpenTargetForWriting(target_.folder.get(), target_.name);
  if (target < 0) return errno;
  const int source = std::exchange(fd_, target);
  mode_ = Mode::kInPlace;
  const std::unique_ptr<char[]> buffer(new (std::nothrow) char[kCopyChunk]);
  int err = buffer ? 0 : ENOMEM;
  std::uint64_t copied = 0;
  while (err == 0 && copied < written_) {
    const ssize_t n = Sys().readAt(source, buffer.get(), kCopyChunk, static_cast<off_t>(copied));
    if (n < 0) {
      if (errno != EINTR) err = errno;
      continue;
    }
    if (n == 0) {
      err = EIO;  // the new file is shorter than what was written to it
      break;
    }
    const ByteRange piece{buffer.get(), static_cast<std::size_t>(n)};
    std::uint64_t ignored = 0;
    err = WriteAll(target, std::span<const ByteRange>(&piece, 1), ignored);
    copied += static_cast<std::uint64_t>(n);
  }
  Sys().close(source);
  if (err == 0 &&
      (Sys().truncate(target, static_cast<off_t>(written_)) != 0 || Sys().sync(target) != 0)) {
    err = errno;
  }
  return err;
}

void ReplacementFile::DropTemporaryName() {
  if (!temporaryName_.empty()) {
    Sys().unlinkAt(target_.folder.get(), temporaryName_.c_str(), 0);
    temporaryName_.clear();
  }
  UnregisterForSignalRemoval(std::exchange(signalSlot_, -1));
}

void ReplacementFile::Abort() {
  // The name goes before the descriptor, so a temporary file is never
  // unlocked while it still has a name.
  DropTemporaryName();
  if (fd_ >= 0) Sys().close(fd_);
  fd_ = -1;
  target_ = SaveTarget{};
  mode_ = Mode::kClosed;
}

Status ReplaceFile(const std::string& path, std::span<const ByteRange> pieces) {
  ReplacementFile file;
  if (Status s = file.Open(path); !s.ok()) return s;
  if (Status s = file.Write(pieces); !s.ok()) return s;
  return file.Commit();
}

}  // namespace zelvar
