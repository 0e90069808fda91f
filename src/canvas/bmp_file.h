// The canvas as a 24-bit Windows BMP file, the format the window saves.
#pragma once

#include <string>

#include "base/status.h"
#include "canvas/canvas.h"

namespace zelvar {

/// Writes the canvas as a 24-bit Windows BMP. The path is used unchanged
/// (relative to the current directory); no extension is added. The file is
/// replaced as ReplaceFile (base/file_replace.h) replaces a file: written
/// beside the target, flushed to disk and then put in its place, so a
/// failed or interrupted save leaves an existing file as it was and no
/// temporary file behind. An existing file keeps its permission bits; a
/// symbolic link is followed and the file it names is replaced, except a
/// link another user planted in a shared folder such as /tmp. A name that
/// exists but is not a regular file (a directory, FIFO, device or socket)
/// is refused. A writable file in a folder the user may not write is
/// written in place. Every failure message names `path` and the reason.
/// Never throws.
Status SaveBmp(const Canvas& canvas, const std::string& path);

}  // namespace zelvar
