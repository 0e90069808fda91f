#include "base/save_target.h"

#include <fcntl.h>

namespace zelvar {

Status ResolveSaveTarget(const std::string& path, SaveTarget& target) {
  WalkedPath walked;
  if (Status s = WalkPath(path, &walked); !s.ok()) return s;
  // The same folder opened for reading, through its descriptor: "." from
  // it is that folder, whatever happened to the names on the way since.
  UniqueFd readable(::openat(walked.folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  target.folderReadable = readable.valid();
  target.folder = readable.valid() ? std::move(readable) : std::move(walked.folder);
  target.name = std::move(walked.name);
  target.exists = walked.exists;
  target.status = walked.status;
  return Status::Ok();
}

}  // namespace zelvar
