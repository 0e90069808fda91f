#include "cli/poster_render.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "base/regular_file.h"
#include "canvas/png_check.h"
#include "canvas/png_file.h"
#include "cli/row_progress.h"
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

}  // namespace

BandScanOptions BandOptionsOf(const ScanOptions& scan) {
  BandScanOptions band;
  band.fast = scan.fast;
  band.threads = scan.threads;
  return band;
}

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
    errors << kProgramName << ": " << options.outputFile << ": " << s.message() << '\n';
    return kExitFailure;
  }
  ZoomSequence sequence;
  sequence.start = start;
  sequence.pointReal = sequenceOptions.pointReal;
  sequence.pointImag = sequenceOptions.pointImag;
  sequence.frames = sequenceOptions.frames;
  sequence.factor = sequenceOptions.factor;
  const int first = sequenceOptions.firstFrame;
  const int last = sequenceOptions.lastFrame < 0 ? sequence.frames - 1 : sequenceOptions.lastFrame;

  // Every frame shares frame 0's palette; only the plane changes.
  RowProgress progress(progressStream);
  for (int frame = first; frame <= last; ++frame) {
    const View view = FrameView(sequence, frame);
    const std::string text = ViewText(view);
    const std::string name = FrameName(names, frame);
    if (sequenceOptions.resume && FrameComplete(name, text)) continue;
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
