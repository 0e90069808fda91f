/*
 * Tells whether the current folder has been deleted (a link count of zero), reads its former path
 * from /proc/self/cwd, and makes a file error of it for relative names only.
 */
#include "base/current_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace zelvar {

std::optional<std::string> DeletedCurrentFolder() {
  // A deleted folder stays usable as the current one, with no links left.
  struct stat current {};
  if (::stat(".", &current) != 0 || current.st_nlink != 0) return std::nullopt;
  // Linux shows the former path with " (deleted)" appended.
  constexpr std::string_view kDeleted = " (deleted)";
  std::vector<char> buffer(4096);
  const ssize_t n = ::readlink("/proc/self/cwd", buffer.data(), buffer.size());
  // A failed read, or one that fills the buffer and so may be cut, still means a deleted folder,
  // only with no path: the text then leaves the path out.
  if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) return std::string();
  std::string path(buffer.data(), static_cast<std::size_t>(n));
  if (path.ends_with(kDeleted)) path.resize(path.size() - kDeleted.size());
  return path;
}

std::string DeletedCurrentFolderText(const std::string& formerPath) {
  if (formerPath.empty()) return "the current folder has been deleted";
  return "the current folder " + PrintableName(formerPath) + " has been deleted";
}

Status CheckCurrentFolderFor(std::string_view name) {
  // An absolute name does not depend on the current folder.
  if (name.starts_with('/')) return Status::Ok();
  const std::optional<std::string> deleted = DeletedCurrentFolder();
  if (!deleted) return Status::Ok();
  return Status::FileError(name, DeletedCurrentFolderText(*deleted));
}

}  // namespace zelvar
