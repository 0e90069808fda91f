// Finding the file a save writes: the folder that holds it, opened, and the
// file's name in that folder, after following symbolic links the way the
// kernel lets a program follow them.
#pragma once

#include <sys/stat.h>

#include <string>

#include "base/status.h"
#include "base/unique_fd.h"

namespace zelvar {

/// The file a save writes.
struct SaveTarget {
  /// The folder that holds the file. Opened for reading when the folder
  /// allows it (then it can be listed and flushed), otherwise only as a
  /// path (O_PATH), which is enough to create, link and rename in it.
  UniqueFd folder;
  /// Whether `folder` was opened for reading.
  bool folderReadable = false;
  /// The file's name in the folder: one component, never a link.
  std::string name;
  /// Whether the file exists; `status` describes it only then.
  bool exists = false;
  /// lstat of the file.
  struct stat status {};
};

/// Resolves `path` (absolute, or relative to the current folder) to the file
/// a save must replace, so that a rename replaces the file and not a link
/// to it:
/// - every folder on the way is opened by the system, which follows the
///   links in it by its own rules;
/// - a symbolic link as the last component is read and followed, relative
///   links from the link's own folder, through at most 40 links;
/// - a link is followed only as Linux's protected-symlinks rule allows,
///   whatever the system's setting: a link in a sticky, world-writable
///   folder is followed only when it belongs to the user who saves or to
///   the folder's owner. Otherwise: "<path>: a link in a shared folder that
///   belongs to another user; not followed".
/// Every other failure is "<path>: <the system's reason>" (a path that ends
/// in a slash names a folder: "Is a directory").
Status ResolveSaveTarget(const std::string& path, SaveTarget& target);

/// The refusal text for a link that the rule above does not follow.
inline constexpr char kSharedFolderLinkRefusal[] =
    "a link in a shared folder that belongs to another user; not followed";

}  // namespace zelvar
