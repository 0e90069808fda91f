#include "base/file_replace.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "base/regular_file.h"

namespace zelvar {
namespace {

// The kernel's own limit on symbolic links followed in one lookup.
constexpr int kMaxLinkHops = 40;
// Pieces handed to one writev call (the POSIX minimum of IOV_MAX is 16, but
// Linux and the BSDs allow 1024).
constexpr int kPiecesPerWrite = 1024;
// Attempts at an unused temporary name before giving up.
constexpr int kTempNameAttempts = 100;

// The file that a save writes, after following symbolic links.
struct Target {
  // Path of the file itself (never a link).
  std::string path;
  // Whether it exists; `status` is valid only then.
  bool exists = false;
  struct stat status {};
};

// "dir/" for "dir/name", "/" for "/name", "" for a bare name: the prefix
// that names a sibling of `path`.
std::string DirectoryPrefix(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The content of the symbolic link `path`; 0 or an errno value.
int ReadLink(const std::string& path, std::size_t sizeHint, std::string* out) {
  // st_size of a link is its length on ordinary file systems, but 0 on some
  // (procfs), so the buffer grows until the content fits with room to spare.
  std::vector<char> buffer(sizeHint + 1 < 256 ? 256 : sizeHint + 1);
  for (;;) {
    const ssize_t n = readlink(path.c_str(), buffer.data(), buffer.size());
    if (n < 0) return errno;
    if (static_cast<std::size_t>(n) < buffer.size()) {
      out->assign(buffer.data(), static_cast<std::size_t>(n));
      return 0;
    }
    buffer.resize(buffer.size() * 2);
  }
}

// Follows symbolic links from `path` to the file that opening it would
// reach, so that the link itself is not replaced by the rename. A relative
// link is resolved against the directory holding the link. Returns 0 or an
// errno value.
int ResolveTarget(const std::string& path, Target* out) {
  std::string current = path;
  for (int hops = 0;; ++hops) {
    struct stat st {};
    if (lstat(current.c_str(), &st) != 0) {
      if (errno != ENOENT) return errno;
      // A new file (or a dangling link's target). A missing directory on
      // the way shows up when the temporary file is created there.
      out->path = current;
      out->exists = false;
      return 0;
    }
    if (!S_ISLNK(st.st_mode)) {
      out->path = current;
      out->exists = true;
      out->status = st;
      return 0;
    }
    if (hops == kMaxLinkHops) return ELOOP;
    std::string link;
    if (int err = ReadLink(current, static_cast<std::size_t>(st.st_size), &link); err != 0) {
      return err;
    }
    if (link.empty()) return ENOENT;
    current = link.front() == '/' ? link : DirectoryPrefix(current) + link;
  }
}

// Twelve characters of [0-9a-z] for a temporary name. The name only has to
// be unlikely to collide: O_EXCL makes the creation itself safe.
std::string RandomTag(int attempt) {
  std::uint64_t bits = 0;
  if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    bits = static_cast<std::uint64_t>(now.tv_nsec) * 0x9E3779B97F4A7C15ull ^
           static_cast<std::uint64_t>(now.tv_sec) << 20 ^
           static_cast<std::uint64_t>(getpid()) << 40 ^ static_cast<std::uint64_t>(attempt);
  }
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string tag(12, '0');
  for (char& c : tag) {
    c = kDigits[bits % 36];
    bits /= 36;
  }
  return tag;
}

// Creates a new, empty temporary file beside the target, with the mode an
// ordinary create would give (0666 less the umask), and opens it for
// writing. Returns the descriptor, or -1 with errno set.
int CreateTemporary(const std::string& directoryPrefix, std::string* name) {
  for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
    *name = directoryPrefix + ".zelvar-" + RandomTag(attempt) + ".tmp";
    const int fd = open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Writes every piece in order with as few system calls as the pieces allow,
// continuing after short writes and interruptions. Returns 0 or an errno
// value.
int WriteAll(int fd, std::span<const ByteRange> pieces) {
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
    const ssize_t written = writev(fd, batch, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // A regular file reports a full disk as an error, never as 0 bytes; a
    // 0 here would otherwise loop for ever.
    if (written == 0) return EIO;

    std::size_t left = static_cast<std::size_t>(written);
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
  if (fstat(fd, &now) != 0) return errno;
  if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
      fchown(fd, old.st_uid, old.st_gid) != 0) {
    // A member of the old group may still hand the file to that group;
    // when that fails too the file keeps the saver's group.
    if (fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
    }
  }
  if (fchmod(fd, old.st_mode & 07777) != 0) return errno;
  return 0;
}

}  // namespace

Status ReplaceFile(const std::string& path, std::span<const ByteRange> pieces) {
  if (path.empty()) return Status::Error(FileErrorText("(no file name)", ENOENT));

  Target target;
  if (int err = ResolveTarget(path, &target); err != 0) {
    return Status::Error(FileErrorText(path, err));
  }
  if (target.exists) {
    // A FIFO, device or socket is never opened (a FIFO would block, a device
    // would take the bytes) and never renamed over.
    if (Status s = CheckRegularFile(path, target.status); !s.ok()) return s;
    // The rename needs only the directory's permission, so a file the user
    // may not write would otherwise be replaced all the same.
    if (faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0) {
      return Status::Error(FileErrorText(path, errno));
    }
  }

  std::string temporary;
  const int fd = CreateTemporary(DirectoryPrefix(target.path), &temporary);
  if (fd < 0) return Status::Error(FileErrorText(path, errno));

  int err = target.exists ? KeepAttributes(fd, target.status) : 0;
  if (err == 0) err = WriteAll(fd, pieces);
  // The data must be on disk before the rename makes it the file's content;
  // otherwise a crash could leave an empty or partial file under the name.
  if (err == 0 && fsync(fd) != 0) err = errno;
  if (close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && rename(temporary.c_str(), target.path.c_str()) != 0) err = errno;
  if (err != 0) {
    unlink(temporary.c_str());
    return Status::Error(FileErrorText(path, err));
  }

  // Flush the directory so the rename itself survives a crash. The new file
  // is already in place and complete, so a failure here (some file systems
  // refuse to sync a directory) does not make the save a failure.
  const std::string directory = DirectoryPrefix(target.path);
  const int dirFd =
      open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    fsync(dirFd);
    close(dirFd);
  }
  return Status::Ok();
}

}  // namespace zelvar
