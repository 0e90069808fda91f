// Walking a path to the file it names one component at a time, each looked
// up relative to the open descriptor of the folder before it, the way the
// kernel resolves a name for open(O_CREAT). Doing the walk here rather than
// in the kernel lets the rule for links planted in shared folders hold for
// every link on the way, whatever the system's settings, and leaves the
// caller holding the folder it reached, so that nothing can be swapped in
// between the walk and what the caller then does in that folder.
#pragma once

#include <sys/stat.h>

#include <string>

#include "base/status.h"
#include "base/unique_fd.h"

namespace zelvar {

/// Where a walk ended: the folder that holds the last component, and that
/// component.
struct WalkedPath {
  /// The folder, opened only as a path (O_PATH): enough to create, link,
  /// rename and look up names in it.
  UniqueFd folder;
  /// The last component's name in the folder: one name, never empty, "."
  /// or "..", and never a symbolic link.
  std::string name;
  /// Whether something of that name exists; `status` describes it then.
  bool exists = false;
  /// lstat of the last component.
  struct stat status {};
};

/// Walks `path` (absolute, or relative to the current folder) as the kernel
/// does for a file to be created or replaced:
/// - components are separated by runs of slashes; "." stays in the folder,
///   ".." goes to the parent of the folder reached (so "link/.." is the
///   parent of the link's target, as in the kernel);
/// - every symbolic link, in a folder part or as the last component, is
///   read and followed, a relative one from the folder that holds it, an
///   absolute one from the root, through at most 40 links in all;
/// - a link is followed only as Linux's protected-symlinks rule allows,
///   whatever the system's setting: a link in a sticky, world-writable
///   folder is followed only when it belongs to the effective user or to
///   the folder's owner (no exception for root, as in the kernel).
///   Otherwise "<path>: a link in a shared folder that belongs to another
///   user; not followed";
/// - the links of /proc (such as /proc/self/cwd) lead where the kernel
///   leads them, as their text does not always name their target.
/// A last component that does not exist is a success with `exists` false
/// (a dangling link thus leads to the file it names). A path that names a
/// folder by its form ("dir/", ".", "/") gives "<path>: Is a directory";
/// a path of PATH_MAX bytes or more "<path>: File name too long", as the
/// system gives for such a path; every other failure "<path>: <the
/// system's reason>".
Status WalkPath(const std::string& path, WalkedPath* walked);

/// The refusal text for a link that the rule above does not follow.
inline constexpr char kSharedFolderLinkRefusal[] =
    "a link in a shared folder that belongs to another user; not followed";

}  // namespace zelvar
