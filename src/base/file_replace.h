// Replacing a file's content so that a failure never loses the old content:
// the new bytes go to a temporary file in the same directory, are flushed to
// disk, and the temporary file is then renamed over the target in one step.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "base/status.h"

namespace zelvar {

/// A run of bytes that the caller keeps alive during the call.
struct ByteRange {
  /// First byte; may be null when size is 0.
  const void* data = nullptr;
  /// Number of bytes.
  std::size_t size = 0;
};

/// Makes `pieces`, concatenated in order, the content of the file `path`
/// (absolute or relative to the current directory, used unchanged).
///
/// - A symbolic link is followed (through any number of links, relative
///   links resolved against the link's own directory) and the file it names
///   is written; the link stays a link.
/// - An existing file must be a regular file that the caller may write; a
///   directory gives "<path>: Is a directory", any other kind of file (FIFO,
///   device, socket) "<path>: not a regular file", and neither is opened.
/// - An existing file keeps its permission bits (and, where the process may
///   set them, its owner and group); a new file is created with mode 0666 as
///   limited by the umask and the directory's default ACL, like any create.
/// - On failure the old file is untouched, no temporary file is left, and
///   the message is "<path>: <reason>" with the operating system's reason.
Status ReplaceFile(const std::string& path, std::span<const ByteRange> pieces);

}  // namespace zelvar
