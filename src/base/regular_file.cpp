/*
 * Opens a file a user names for reading only after two looks at its kind, one at the name through
 * the current system-call table and one at the opened descriptor. ReadRegularFileHead and
 * ReadRegularFile both open through OpenRegularFile, so they refuse the same kinds of file with
 * the same messages, then read with plain read calls.
 */
#include "base/regular_file.h"

#include <fcntl.h>
#include <unistd.h>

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
  // Flags 0 follows symbolic links, so a link to a regular file passes this look.
  if (sys.statAt(AT_FDCWD, path.c_str(), &status, 0) != 0) return Status::FileError(path, errno);
  if (Status s = CheckRegularFile(path, status); !s.ok()) return s;
  // O_NONBLOCK: a FIFO put in the file's place since the look is refused
  // below, never waited on; it changes nothing for a regular file.
  UniqueFd opened(sys.openAt(AT_FDCWD, path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0));
  if (!opened.valid()) return Status::FileError(path, errno);
  // The descriptor's own status: if another file took the name after the first look, this catches
  // the directory or FIFO actually opened.
  if (sys.fileStatus(opened.get(), &status) != 0) return Status::FileError(path, errno);
  if (Status s = CheckRegularFile(path, status); !s.ok()) return s;
  if (info != nullptr) *info = status;
  *file = std::move(opened);
  return Status::Ok();
}

Status ReadRegularFileHead(const std::string& path, std::size_t count, std::string* head) {
  UniqueFd file;
  if (Status s = OpenRegularFile(path, &file); !s.ok()) return s;
  std::string data(count, '\0');
  std::size_t got = 0;
  // A read may return fewer bytes than asked, so the loop keeps reading; at end of file it stops
  // early, so asking 16 bytes of a 10-byte file gives 10.
  while (got < count) {
    const ssize_t n = ::read(file.get(), data.data() + got, count - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Status::FileError(path, errno);
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  data.resize(got);
  *head = std::move(data);
  return Status::Ok();
}

Status ReadRegularFile(const std::string& path, std::size_t limit, std::string_view tooLarge,
                       std::string* bytes) {
  UniqueFd file;
  if (Status s = OpenRegularFile(path, &file); !s.ok()) return s;
  std::string data;
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Status::FileError(path, errno);
    if (n == 0) break;
    // Checked before appending, so `data` never exceeds `limit`: with a limit of 8192, a file of
    // exactly 8192 bytes passes and one of 8193 is refused.
    if (data.size() + static_cast<std::size_t>(n) > limit) return Status::Damaged(path, tooLarge);
    data.append(buffer, static_cast<std::size_t>(n));
  }
  *bytes = std::move(data);
  return Status::Ok();
}

}  // namespace zelvar
