#include "base/regular_file.h"

#include <fcntl.h>

#include <cerrno>
#include <utility>

#include "base/system_calls.h"

namespace zelvar {

Status CheckRegularFile(const std::string& path, const struct stat& info) {
  if (S_ISREG(info.st_mode)) return Status::Ok();
  if (S_ISDIR(info.st_mode)) return Status::FileError(path, EISDIR);
  return Status::FileError(path, "not a regular file");
}

Status OpenRegularFile(const std::string& path, UniqueFd* file, struct stat* info) {
  const SystemCalls& sys = Sys();
  struct stat status {};
  if (sys.statAt(AT_FDCWD, path.c_str(), &status, 0) != 0) return Status::FileError(path, errno);
  if (Status s = CheckRegularFile(path, status); !s.ok()) return s;
  // O_NONBLOCK: a FIFO put in the file's place since the look is refused
  // below, never waited on; it changes nothing for a regular file.
  UniqueFd opened(sys.openAt(AT_FDCWD, path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0));
  if (!opened.valid()) return Status::FileError(path, errno);
  if (sys.fileStatus(opened.get(), &status) != 0) return Status::FileError(path, errno);
  if (Status s = CheckRegularFile(path, status); !s.ok()) return s;
  if (info != nullptr) *info = status;
  *file = std::move(opened);
  return Status::Ok();
}

}  // namespace zelvar
