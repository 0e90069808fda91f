// The work of zelvar-render after its options are read: the view, one render
// run with a terminal host, then the picture and the view file written.
#pragma once

#include <ostream>
#include <string>

#include "base/status.h"
#include "cli/options.h"

namespace zelvar::cli {

/// Renders the picture that the options describe (from the view of --from
/// with the given options over it, when there is one) and saves it as a PNG
/// with the view stored in it (band by band, WritePngPoster), as a BMP (with
/// the same RenderRun as the window), or as the frames of a zoom sequence
/// (RunZoomSequence), then writes the view file of --save-view. The colour
/// data file is read once, before the render. Failure messages go to
/// `errors`, the progress line to `progress` (nullptr: no progress display).
/// The picture's and the view file's names are checked (CheckOutputPath)
/// before the colours are read; the -o of a sequence is a pattern, whose
/// frames' names RunZoomSequence checks one by one. Returns the exit
/// status: kExitOk, kExitUsage for a sequence that cannot be drawn (see
/// RunZoomSequence), or kExitFailure after a message naming the file and
/// the reason. Every file takes its place atomically once
/// complete, so a failure never leaves a partial or destroyed file.
int RunRender(const RenderOptions& options, std::ostream& errors, std::ostream* progress);

/// Cheap checks that the output file can be written, made before a render
/// that may take long: CheckReplaceable (base/file_replace.h), which refuses
/// only what the save itself would refuse (a folder, a FIFO or a device, a
/// missing folder, a planted link, a file the user may not write, a new
/// file in a folder the user may not write). Saving itself still reports
/// anything these miss.
Status CheckOutputPath(const std::string& path);

}  // namespace zelvar::cli
