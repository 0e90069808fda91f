// Checking that a PNG file decodes: every chunk's check value, the image
// data inflated and unfiltered row by row, and the chunks after it up to
// the end chunk. For files that a run may keep instead of writing again,
// where a sound end and a sound header say nothing of the bytes between.
#pragma once

#include <string>

#include "base/status.h"

namespace zelvar {

/// Reads the PNG file `path` (a regular file) through libpng's decoder with
/// every check it can make: the CRC of each chunk, critical or not; the
/// image data's zlib stream, its Adler-32 check value and each row's filter;
/// no image data missing and none left over; the file ending with the end
/// chunk. Memory stays at a row of the picture and the decoder's own state,
/// whatever the picture's size; ancillary chunks are skipped unread (their
/// CRCs still checked). Errors: "<path>: not a PNG file", "<path>: damaged
/// PNG file (<the decoder's reason>)", or "<path>: <the system's reason>".
Status CheckPngFile(const std::string& path);

}  // namespace zelvar
