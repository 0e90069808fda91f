// The options of posters and zoom sequences: --zoom-to, --frames,
// --zoom-factor, --frame-range and --resume, and the checks that tie them
// to the output file (a sequence needs a PNG name with one frame number; a
// BMP keeps the canvas's size limit).
#pragma once

#include <string_view>

#include "cli/options.h"
#include "core/option_values.h"

namespace zelvar::cli {

/// The most frames of a sequence.
inline constexpr int kMaxFrames = 1000000;

/// A whole number of frames, 1 to kMaxFrames.
ValueError ReadFrames(std::string_view text, int* frames);

/// A zoom factor: a number above 0 (below 1 zooms in).
ValueError ReadZoomFactor(std::string_view text, double* factor);

/// "A:B": frame numbers 0 <= A <= B < kMaxFrames.
ValueError ReadFrameRange(std::string_view text, int* first, int* last);

/// The checks that need several options, made once all are read: the
/// message (starting with the option it is about) of the first that fails.
ValueError CheckPosterOptions(const RenderOptions& options);

}  // namespace zelvar::cli
