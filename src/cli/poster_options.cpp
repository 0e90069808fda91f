/*
 * Reads the sequence options' values from their texts and checks the rules that tie the options
 * together. Each reader stores through its pointer only when the text is valid and returns
 * nullopt; otherwise it returns a message quoting the text and leaves the target as it was.
 * CheckPosterOptions, run once every option is read, returns the message of the first rule that
 * fails.
 */
#include "cli/poster_options.h"

#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "core/strict_number.h"
#include "core/zoom_sequence.h"

namespace zelvar::cli {
ValueError ReadFrames(std::string_view text, int* frames) {
  // The bounds keep the value within int, so the cast below cannot overflow.
  const std::optional<long long> n = StrictIntegerInRange(text, 1, kMaxFrames);
  if (!n) {
    return "must be a whole number of frames from 1 to " + std::to_string(kMaxFrames) + ", got " +
           Quoted(text);
  }
  *frames = static_cast<int>(*n);
  return std::nullopt;
}

ValueError ReadZoomFactor(std::string_view text, double* factor) {
  const std::optional<double> v = StrictDouble(text);
  // Written as !(v > 0) so that a NaN, for which every comparison is false, is refused along with
  // 0 and negatives.
  if (!v || !(*v > 0)) {
    return "must be a number above 0 (below 1 zooms in), got " + Quoted(text);
  }
  *factor = *v;
  return std::nullopt;
}

ValueError ReadFrameRange(std::string_view text, int* first, int* last) {
  const std::vector<std::string_view> parts = SplitOn(text, ':');
  std::optional<long long> a, b;
  // Any other count of parts, as in "7" or "1:2:3", leaves a and b empty, which the check below
  // refuses; "5:2" is refused by A <= B.
  if (parts.size() == 2) {
    a = StrictIntegerInRange(parts[0], 0, kMaxFrames - 1);
    b = StrictIntegerInRange(parts[1], 0, kMaxFrames - 1);
  }
  if (!a || !b || *a > *b) {
    return "expected A:B, frame numbers from 0 with A <= B, got " + Quoted(text);
  }
  *first = static_cast<int>(*a);
  *last = static_cast<int>(*b);
  return std::nullopt;
}

ValueError CheckPosterOptions(const RenderOptions& options) {
  const SequenceOptions& sequence = options.sequence;
  if (!sequence.zoomTo) {
    if (sequence.frames != 0) return std::string("--frames: only with --zoom-to");
    if (sequence.factor != 0) return std::string("--zoom-factor: only with --zoom-to");
    if (sequence.lastFrame >= 0) return std::string("--frame-range: only with --zoom-to");
    if (sequence.resume) return std::string("--resume: only with --zoom-to");
    if (!options.outputFile.empty() && options.format == PictureFormat::kBmp &&
        (options.settings.width > kMaxCanvasSide || options.settings.height > kMaxCanvasSide)) {
      return "--size: a BMP picture is at most " + std::to_string(kMaxCanvasSide) +
             " pixels a side; larger pictures are written as PNG";
    }
    return std::nullopt;
  }
  if (sequence.frames == 0) return std::string("--frames: required with --zoom-to");
  if (sequence.factor == 0) return std::string("--zoom-factor: required with --zoom-to");
  // A negative lastFrame means no range was given and passes; with --frames 10, a range 5:10 is
  // refused because the frames run 0 to 9.
  if (sequence.lastFrame >= sequence.frames) {
    return "--frame-range: the sequence has frames 0 to " + std::to_string(sequence.frames - 1) +
           ", got frame " + std::to_string(sequence.lastFrame);
  }
  if (options.outputFile.empty()) {
    return std::string("-o/--output: the frame names are required with --zoom-to");
  }
  if (options.format != PictureFormat::kPng) {
    return std::string("-o/--output: the frames of a sequence are PNG pictures");
  }
  FrameNamePattern names;
  if (Status s = ParseFrameName(options.outputFile, &names); !s.ok()) {
    return "-o/--output: " + Quoted(options.outputFile) + " " + s.message();
  }
  return std::nullopt;
}

}  // namespace zelvar::cli
