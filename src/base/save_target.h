// Finding the file a save writes: the folder that holds it, opened, and the
// file's name in that folder, after following symbolic links the way the
// kernel lets a program follow them (WalkPath).
#pragma once

#include <sys/stat.h>

#include <string>

#include "base/path_walk.h"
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
/// to it: WalkPath, with its rules and messages, follows every link on the
/// way (in the folder parts and as the last component) one component at a
/// time from open folders, and refuses a link that another user planted in
/// a sticky, world-writable folder. Everything the save then does happens
/// relative to `target.folder`, the folder the walk reached.
Status ResolveSaveTarget(const std::string& path, SaveTarget& target);

}  // namespace zelvar
