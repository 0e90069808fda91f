// Zoom sequences of PNG pictures rendered in bands (core/png_poster.h), one
// file per frame, each carrying its own view.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "base/status.h"
#include "cli/options.h"
#include "core/band_scan.h"
#include "core/view.h"

namespace zelvar::cli {

/// True when `path` is a complete PNG (its last chunk is the end chunk)
/// whose view chunk is exactly `viewText` and whose image data decodes
/// (CheckPngFile): the frame a sequence would write there. Any doubt
/// (missing, unreadable, another view, damaged) is false.
bool FrameComplete(const std::string& path, std::string_view viewText);

/// The zoom sequence of --zoom-to from `start` (the resolved view of frame
/// 0): frames options.sequence.firstFrame .. lastFrame, frame k written to
/// the -o name with k in it, with its own view stored. With --resume a
/// frame already complete (FrameComplete) is skipped. A sequence of which
/// any frame, rendered in this run or not, has a view no scan can use
/// (FirstUnusableFrame) is refused before anything is written, with
/// kExitUsage and a message naming the first such frame; so is a pattern
/// that is not one. Each frame's name is checked (CheckOutputPath) just
/// before that frame is rendered. The first failure ends the run with its
/// message on `errors` and kExitFailure; frames written before it stay.
/// `progress` as RunRender's.
int RunZoomSequence(const RenderOptions& options, const View& start, std::ostream& errors,
                    std::ostream* progress);

}  // namespace zelvar::cli
