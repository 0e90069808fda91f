// PNG pictures rendered a band of rows at a time, so that memory stays
// bounded whatever the size (a poster of 100000 x 100000 pixels needs one
// band and the encoder), and zoom sequences of such pictures, one file per
// frame, each carrying its own view.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "base/status.h"
#include "cli/options.h"
#include "cli/row_progress.h"
#include "cli/view_text.h"
#include "core/band_scan.h"
#include "core/color_table.h"

namespace zelvar::cli {

/// Renders the picture of `settings` with the colours of `table` in bands
/// (BandScanner, pixels exactly the whole scan's) and writes it to `path`
/// as a PNG with `viewText` in its view chunk, each band encoded as soon as
/// it is done. The file is replaced atomically: on any failure (disk full,
/// memory) the old file, if any, stays as it was and nothing is left
/// behind; the message names `path`. `progress` (may be null) is begun with
/// `label` and advanced after every band. A band holds as many rows as fit
/// into `bandBudget` bytes (BandRows).
Status WritePngPoster(const std::string& path, const RenderSettings& settings,
                      const ColorTable& table, std::string_view viewText,
                      const BandScanOptions& scan, RowProgress* progress, const std::string& label,
                      std::size_t bandBudget = kBandBudgetBytes);

/// True when `path` is a complete PNG (its last chunk is the end chunk)
/// whose view chunk is exactly `viewText` and whose image data decodes
/// (CheckPngFile): the frame a sequence would write there. Any doubt
/// (missing, unreadable, another view, damaged) is false.
bool FrameComplete(const std::string& path, std::string_view viewText);

/// The zoom sequence of --zoom-to from `start` (the resolved view of frame
/// 0): frames options.sequence.firstFrame .. lastFrame, frame k written to
/// the -o name with k in it, with its own view stored. With --resume a
/// frame already complete (FrameComplete) is skipped. The first failure
/// ends the run with its message on `errors` and kExitFailure; frames
/// written before it stay. `progress` as RunRender's.
int RunZoomSequence(const RenderOptions& options, const View& start, std::ostream& errors,
                    std::ostream* progress);

}  // namespace zelvar::cli
