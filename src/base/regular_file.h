// The one check that a file a user names is a regular file before the
// program reads or replaces it. A FIFO would block, a device would take or
// give bytes of its own, and neither is ever opened.
#pragma once

#include <sys/stat.h>

#include <string>

#include "base/status.h"

namespace zelvar {

/// Ok for a regular file. A directory gives "<path>: Is a directory"; any
/// other kind of file (FIFO, device, socket) "<path>: not a regular file".
[[nodiscard]] Status CheckRegularFile(const std::string& path, const struct stat& info);

}  // namespace zelvar
