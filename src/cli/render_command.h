// The work of zelvar-render after its options are read: one render run with
// a terminal host, then the picture written to the output file.
#pragma once

#include <ostream>
#include <string>

#include "cli/options.h"
#include "base/status.h"

namespace zelvar::cli {

/// Renders the picture that the options describe, with the same RenderRun as
/// the window, and saves it. Failure messages go to `errors`, the progress
/// line to `progress` (nullptr: no progress display). Returns the exit
/// status: kExitOk, or kExitFailure after a message naming the file and the
/// reason. The output file is written only after the whole picture is
/// rendered, and atomically, so a failure never leaves a partial or
/// destroyed file.
int RunRender(const RenderOptions& options, std::ostream& errors, std::ostream* progress);

/// Cheap checks that the output file can be written, made before a render
/// that may take long: the name is not a directory, and its directory exists
/// and is writable. Saving itself still reports anything these miss.
Status CheckOutputPath(const std::string& path);

}  // namespace zelvar::cli
