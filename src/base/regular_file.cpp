#include "base/regular_file.h"

#include <cerrno>

namespace zelvar {

Status CheckRegularFile(const std::string& path, const struct stat& info) {
  if (S_ISREG(info.st_mode)) return Status::Ok();
  if (S_ISDIR(info.st_mode)) return Status::Error(FileErrorText(path, EISDIR));
  return Status::Error(FileErrorText(path, "not a regular file"));
}

}  // namespace zelvar
