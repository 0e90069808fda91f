// The values of zelvar-render's settings, read strictly from text. The
// command line and the view text share these readers, so a value means the
// same and is refused with the same words in both. Each reader returns
// std::nullopt and sets its outputs when the text is accepted; otherwise it
// returns the reason, without the option's name ("must be 2, 3, 4 or 6, got
// '5'"), and leaves the outputs alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "canvas/png_file.h"
#include "core/limits.h"

namespace zelvar {

/// Why a value was refused.
using ValueError = std::optional<std::string>;

/// The largest width and height of a picture (a PNG's; a BMP's are smaller).
inline constexpr int kMaxPictureSide = kMaxPngSide;
/// The most worker threads.
inline constexpr int kMaxThreads = 1024;

/// "A,B": two decimal numbers (StrictDouble each).
ValueError ReadNumberPair(std::string_view text, double* first, double* second);

/// The exponent: 2, 3, 4 or 6.
ValueError ReadExponent(std::string_view text, int* exponent);

/// The maximum repetition count, 1 to kDeepestLimit.
ValueError ReadMaxRepeat(std::string_view text, int* maxRepeat);

/// "WxH" (or "WXH"), each 1 to kMaxPictureSide.
ValueError ReadSize(std::string_view text, int* width, int* height);

/// "R,G,B", each a whole number 0 to 255.
ValueError ReadBackground(std::string_view text, double* red, double* green, double* blue);

/// Samples per pixel along each axis: a whole number, 1 to kMaxSupersample.
ValueError ReadSupersample(std::string_view text, int* samples);

/// A whole number of threads, 1 to kMaxThreads.
ValueError ReadThreads(std::string_view text, int* threads);

/// "plain" (false) or "fast" (true).
ValueError ReadKernel(std::string_view text, bool* fast);

/// A file name: anything but empty.
ValueError ReadFileName(std::string_view text, std::string* name);

/// The text between single quotes, as the messages quote a value.
std::string Quoted(std::string_view text);

}  // namespace zelvar
