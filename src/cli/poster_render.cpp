#include "cli/poster_render.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstring>

#include "base/regular_file.h"
#include "canvas/png_check.h"
#include "canvas/png_file.h"
#include "cli/render_command.h"
#include "cli/row_progress.h"
#include "core/deep_view.h"
#include "core/option_values.h"
#include "core/png_poster.h"
#include "core/view_text.h"
#include "core/zoom_sequence.h"

namespace zelvar::cli {
namespace {

// The end chunk every complete PNG closes with: length 0, "IEND", its CRC.
constexpr std::uint8_t kEndChunk[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};

bool EndsWithEndChunk(const std::string& path) {
  UniqueFd file;
  struct stat info {};
  if (!OpenRegularFile(path, &file, &info).ok()) return false;
  std::uint8_t tail[sizeof kEndChunk];
  return info.st_size >= static_cast<off_t>(sizeof tail) &&
         ::pread(file.get(), tail, sizeof tail, info.st_size - static_cast<off_t>(sizeof tail)) ==
             static_cast<ssize_t>(sizeof tail) &&
         std::memcmp(tail, kEndChunk, sizeof tail) == 0;
}

// A coordinate with the digits that read back to the same bits ("-inf",
// "1.0000000000000002e-300").
std::string Exact(double value) {
  char buffer[64];
  const auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17);
  return std::string(buffer, ec == std::errc() ? end : buffer);
}

}  // namespace

bool FrameComplete(const std::string& path, std::string_view viewText) {
  std::string stored;
  // The cheap looks first, so a frame of another view costs no decoding.
  return EndsWithEndChunk(path) && ReadPngViewTextFile(path, &stored).ok() && stored == viewText &&
         CheckPngFile(path).ok();
}

int RunZoomSequence(const RenderOptions& options, const View& start, std::ostream& errors,
                    std::ostream* progressStream) {
  const SequenceOptions& sequenceOptions = options.sequence;
  FrameNamePattern names;
  if (Status s = ParseFrameName(options.outputFile, &names); !s.ok()) {
    errors << kProgramName << ": -o/--output: " << Quoted(options.outputFile) << ' ' << s.message()
           << '\n';
    return kExitUsage;
  }
  ZoomSequence sequence;
  sequence.start = start;
  sequence.pointReal = sequenceOptions.pointReal;
  sequence.pointImag = sequenceOptions.pointImag;
  // Texts that need more than a double (SetEdgeTexts's rule) keep their
  // digits.
  if (NeedsPreciseEdge(sequenceOptions.pointRealText) ||
      NeedsPreciseEdge(sequenceOptions.pointImagText)) {
    sequence.pointRealText = sequenceOptions.pointRealText;
    sequence.pointImagText = sequenceOptions.pointImagText;
  }
  sequence.frames = sequenceOptions.frames;
  sequence.factor = sequenceOptions.factor;
  const int first = sequenceOptions.firstFrame;
  const int last = sequenceOptions.lastFrame < 0 ? sequence.frames - 1 : sequenceOptions.lastFrame;

  // The whole sequence, not only the frames of this run, so that every part
  // of a sequence split over several runs is refused alike.
  if (const int bad = FirstUnusableFrame(sequence); bad >= 0) {
    const PlaneView p = FrameView(sequence, bad).plane;
    const std::string plane = "(real " + Exact(p.realStart) + "," + Exact(p.realEnd) + ", imag " +
                              Exact(p.imagStart) + "," + Exact(p.imagEnd) + " at " +
                              std::to_string(start.width) + "x" + std::to_string(start.height) +
                              " pixels)";
    if (bad == 0) {
      // No factor helps a starting view that is already beyond the arithmetic.
      errors << kProgramName << ": --zoom-to: frame 0, the starting view, " << plane
             << " has no width or height a scan can step across; start from a larger view\n";
    } else {
      errors << kProgramName << ": --zoom-factor: frame " << bad
             << " of the sequence leaves the range a picture can be drawn in " << plane
             << "; use fewer --frames or a --zoom-factor nearer 1\n";
    }
    return kExitUsage;
  }

  // Every frame shares frame 0's palette; only the plane changes. Each
  // frame's name is checked just before that frame is rendered: checking a
  // million names first would cost a walk of each path and still promise
  // nothing about a run of hours, and a frame refused here, as a full disk
  // would, leaves the frames before it whole.
  RowProgress progress(progressStream);
  for (int frame = first; frame <= last; ++frame) {
    const View view = FrameView(sequence, frame);
    const std::string text = ViewText(view);
    const std::string name = FrameName(names, frame);
    if (sequenceOptions.resume && FrameComplete(name, text)) continue;
    if (Status s = CheckOutputPath(name); !s.ok()) {
      errors << kProgramName << ": " << s.message() << '\n' << std::flush;
      return kExitFailure;
    }
    const std::string label = "frame " + std::to_string(frame) + " (" +
                              std::to_string(frame - first + 1) + "/" +
                              std::to_string(last - first + 1) + ")";
    progress.Begin(label, view.height);
    const Status s = WritePngPoster(name, view, BandOptionsOf(options.scan),
                                    [&progress](int rows) { progress.Update(rows); });
    progress.Finish();
    if (!s.ok()) {
      errors << kProgramName << ": " << s.message() << '\n' << std::flush;
      return kExitFailure;
    }
  }
  return kExitOk;
}

}  // namespace zelvar::cli
