#include "base/path_walk.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace zelvar {
namespace {

// The kernel's own limit on symbolic links followed in one lookup.
constexpr int kMaxLinkHops = 40;

// The folder a walk starts from: the root or the current folder.
int OpenStart(bool absolute) {
  return ::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// Linux's rule for following a link (fs.protected_symlinks): allowed when
// the follower owns the link, when the folder is not both sticky and
// world-writable, or when the folder's owner owns the link.
bool MayFollow(int folder, const struct stat& link) {
  if (link.st_uid == ::geteuid()) return true;
  struct stat dir {};
  if (::fstat(folder, &dir) != 0) return false;
  if ((dir.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH)) return true;
  return dir.st_uid == link.st_uid;
}

// The content of the link open (O_PATH | O_NOFOLLOW) as `link`; 0 or an
// errno value. Reading the open link rather than its name again means the
// content belongs to the link whose owner was checked.
int ReadLink(int link, std::size_t sizeHint, std::string* out) {
  // st_size of a link is its length on ordinary file systems but 0 on some
  // (procfs), so the buffer grows until the content fits with room to spare.
  std::vector<char> buffer(sizeHint + 1 < 256 ? 256 : sizeHint + 1);
  for (;;) {
    const ssize_t n = ::readlinkat(link, "", buffer.data(), buffer.size());
    if (n < 0) return errno;
    if (static_cast<std::size_t>(n) < buffer.size()) {
      out->assign(buffer.data(), static_cast<std::size_t>(n));
      return 0;
    }
    buffer.resize(buffer.size() * 2);
  }
}

bool InProcFileSystem(int fd) {
  struct statfs fs {};
  return ::fstatfs(fd, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

}  // namespace

Status WalkPath(const std::string& path, WalkedPath* walked) {
  const auto fail = [&path](int err) { return Status::FileError(path, err); };
  if (path.empty()) return fail(ENOENT);
  if (path.size() >= PATH_MAX) return fail(ENAMETOOLONG);

  UniqueFd folder(OpenStart(path[0] == '/'));
  if (!folder.valid()) return fail(errno);
  // What is left to walk: the path, and after a link the link's content
  // followed by what came after the link.
  std::string rest = path;
  std::size_t at = 0;
  int hops = 0;
  for (;;) {
    while (at < rest.size() && rest[at] == '/') ++at;
    if (at == rest.size()) return fail(EISDIR);
    const std::size_t end = std::min(rest.find('/', at), rest.size());
    const std::string name = rest.substr(at, end - at);
    // Only a last component without a slash after it may be a file; "."
    // and ".." always name folders.
    const bool mustBeFolder = end < rest.size() || name == "." || name == "..";

    UniqueFd entry(::openat(folder.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!entry.valid()) {
      if (errno != ENOENT || mustBeFolder) return fail(errno);
      walked->folder = std::move(folder);
      walked->name = name;
      walked->exists = false;
      walked->status = {};
      return Status::Ok();
    }
    struct stat status {};
    if (::fstat(entry.get(), &status) != 0) return fail(errno);

    if (S_ISLNK(status.st_mode)) {
      if (++hops > kMaxLinkHops) return fail(ELOOP);
      if (!MayFollow(folder.get(), status)) {
        return Status::FileError(path, kSharedFolderLinkRefusal);
      }
      if (mustBeFolder && InProcFileSystem(entry.get())) {
        // The kernel's own step through the link (/proc/self/cwd is the
        // folder itself, even once its path no longer leads there). A link
        // of /proc leads within /proc or straight to its object, so the step
        // passes through no other folder.
        UniqueFd target(::openat(folder.get(), name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!target.valid()) return fail(errno);
        folder = std::move(target);
        at = end;
        continue;
      }
      std::string content;
      if (const int err = ReadLink(entry.get(), static_cast<std::size_t>(status.st_size), &content);
          err != 0) {
        return fail(err);
      }
      if (content.empty()) return fail(ENOENT);
      if (content[0] == '/') {
        folder.Reset(OpenStart(true));
        if (!folder.valid()) return fail(errno);
      }
      rest = content + rest.substr(end);
      at = 0;
      continue;
    }

    if (mustBeFolder) {
      if (!S_ISDIR(status.st_mode)) return fail(ENOTDIR);
      folder = std::move(entry);
      at = end;
      continue;
    }
    // The last component, something other than a link (a folder here is
    // for the caller to refuse, as it would any other file it cannot use).
    walked->folder = std::move(folder);
    walked->name = name;
    walked->exists = true;
    walked->status = status;
    return Status::Ok();
  }
}

}  // namespace zelvar
