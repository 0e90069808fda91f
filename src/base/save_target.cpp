#include "base/save_target.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace zelvar {
namespace {

// The kernel's own limit on symbolic links followed in one lookup.
constexpr int kMaxLinkHops = 40;

// Opens the folder `path` relative to `base` for reading, or only as a path
// when it may be searched but not read.
int OpenFolder(int base, const std::string& path, bool* readable) {
  int fd = ::openat(base, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  *readable = fd >= 0;
  if (fd < 0 && errno == EACCES)
    fd = ::openat(base, path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  return fd;
}

// The content of the link `name` in `folder`; 0 or an errno value.
int ReadLinkAt(int folder, const std::string& name, std::size_t sizeHint, std::string* out) {
  // st_size of a link is its length on ordinary file systems but 0 on some
  // (procfs), so the buffer grows until the content fits with room to spare.
  std::vector<char> buffer(sizeHint + 1 < 256 ? 256 : sizeHint + 1);
  for (;;) {
    const ssize_t n = ::readlinkat(folder, name.c_str(), buffer.data(), buffer.size());
    if (n < 0) return errno;
    if (static_cast<std::size_t>(n) < buffer.size()) {
      out->assign(buffer.data(), static_cast<std::size_t>(n));
      return 0;
    }
    buffer.resize(buffer.size() * 2);
  }
}

// Linux's rule for following a link (fs.protected_symlinks): allowed when
// the follower owns the link, when the folder is not both sticky and
// world-writable, or when the folder's owner owns the link. The kernel
// grants no exception to root, and neither does this.
bool MayFollow(int folder, const struct stat& link) {
  if (link.st_uid == ::geteuid()) return true;
  struct stat dir {};
  if (::fstat(folder, &dir) != 0) return false;
  if ((dir.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH)) return true;
  return dir.st_uid == link.st_uid;
}

}  // namespace

Status ResolveSaveTarget(const std::string& path, SaveTarget& target) {
  // Each lookup starts from the folder of the link that led to it, so a
  // long chain never builds a path longer than the ones it was given.
  UniqueFd base;
  std::string current = path;
  for (int hops = 0;; ++hops) {
    const std::size_t slash = current.rfind('/');
    std::string folderPath = ".";
    std::string name = current;
    if (slash != std::string::npos) {
      folderPath = slash == 0 ? std::string("/") : current.substr(0, slash);
      name = current.substr(slash + 1);
    }
    bool readable = false;
    UniqueFd folder(OpenFolder(base.valid() ? base.get() : AT_FDCWD, folderPath, &readable));
    if (!folder.valid()) return Status::FileError(path, errno);
    // "dir/" and "/" name the folder itself.
    if (name.empty()) return Status::FileError(path, EISDIR);

    struct stat status {};
    if (::fstatat(folder.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) return Status::FileError(path, errno);
      // A new file, or the missing file a dangling link names.
      target.exists = false;
    } else if (!S_ISLNK(status.st_mode)) {
      target.exists = true;
      target.status = status;
    } else {
      if (hops == kMaxLinkHops) return Status::FileError(path, ELOOP);
      if (!MayFollow(folder.get(), status)) {
        return Status::FileError(path, kSharedFolderLinkRefusal);
      }
      std::string link;
      if (const int err =
              ReadLinkAt(folder.get(), name, static_cast<std::size_t>(status.st_size), &link);
          err != 0) {
        return Status::FileError(path, err);
      }
      if (link.empty()) return Status::FileError(path, ENOENT);
      base = std::move(folder);
      current = std::move(link);
      continue;
    }
    target.folder = std::move(folder);
    target.folderReadable = readable;
    target.name = std::move(name);
    return Status::Ok();
  }
}

}  // namespace zelvar
