// The one check that a file a user names is a regular file before the
// program reads or replaces it. A FIFO would block, a device would take or
// give bytes of its own, and neither is ever opened.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "base/status.h"
#include "base/unique_fd.h"

namespace zelvar {

/// Ok for a regular file. A directory gives "<path>: Is a directory"; any
/// other kind of file (FIFO, device, socket) "<path>: not a regular file".
[[nodiscard]] Status CheckRegularFile(const std::string& path, const struct stat& info);

/// Opens a file a user names, for reading, only when it is a regular file.
/// The name is looked at before opening, so that a device or FIFO is never
/// opened (opening some devices does something, and a FIFO would wait for a
/// writer), and the open file is checked again in case the name changed in
/// between. Errors are CheckRegularFile's or "<path>: <the system's
/// reason>". `info`, when given, receives the open file's status.
[[nodiscard]] Status OpenRegularFile(const std::string& path, UniqueFd* file,
                                     struct stat* info = nullptr);

/// The first `count` bytes (fewer when the file is shorter) of a regular
/// file a user names, opened as OpenRegularFile opens it: what a reader
/// looks at to tell one kind of file from another before reading on.
[[nodiscard]] Status ReadRegularFileHead(const std::string& path, std::size_t count,
                                         std::string* head);

/// Reads a small regular file a user names whole into `bytes` (opened as
/// OpenRegularFile opens it). A file of more than `limit` bytes is refused
/// as kDamaged "<path>: <tooLarge>" without reading on; `bytes` is only
/// written on success.
[[nodiscard]] Status ReadRegularFile(const std::string& path, std::size_t limit,
                                     std::string_view tooLarge, std::string* bytes);

}  // namespace zelvar
